// The page's own controls around the picture: the buttons, the status line, and what the page
// says under the picture when a run or a module has ended.

const kMutedKey = 'tupix.muted';

// `actions`: fullscreen(), toggleMuted(), screenshot(), again(), back(); each button's work.
export function createControls(actions) {
  const status = document.getElementById('status');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const endedAdvice = document.getElementById('ended-advice');
  const soundButton = document.getElementById('sound');
  const backButton = document.getElementById('back');
  let muted = localStorage.getItem(kMutedKey) === '1';

  function say(text) {
    status.textContent = text;
  }

  function showMuted() {
    soundButton.textContent = muted ? 'Sound: off' : 'Sound: on';
    soundButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }

  const buttons = {
    fullscreen: actions.fullscreen, sound: actions.toggleMuted, screenshot: actions.screenshot,
    again: actions.again, back: actions.back,
  };
  for (const [id, action] of Object.entries(buttons))
    document.getElementById(id).addEventListener('click', action);
  showMuted();

  return {
    say,
    get muted() {
      return muted;
    },
    setMuted(value) {
      muted = value;
      localStorage.setItem(kMutedKey, muted ? '1' : '0');
      showMuted();
    },
    // What the page says at the end, under the picture; `advice` names the file at fault.
    showEnd(text, line, advice) {
      endedText.textContent = text;
      endedAdvice.textContent = advice ? advice[0].toUpperCase() + advice.slice(1) + '.' : '';
      endedAdvice.hidden = !advice;
      endedBox.hidden = false;
      say(line);
      document.getElementById('again').focus();
    },
    hideEnd() {
      endedBox.hidden = true;
    },
    showBack(shown) {
      backButton.hidden = !shown;
    },
  };
}
