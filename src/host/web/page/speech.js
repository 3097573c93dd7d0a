// The courseware's words for people who cannot see the picture: what the screen says, in the
// page's accessibility tree and, as it changes, spoken by a screen reader through a live region.
// The program reads them off its screen (the text, a picture's labels, the menu's chosen entry).
// The words are not the focused canvas's description: a screen reader speaks a change of that
// too, and so said each page twice (Orca did).

const kCanvasLabel = 'The courseware\'s screen';

export function createSpeech(canvas) {
  const live = document.getElementById('spoken');
  const shown = document.getElementById('screen-words');

  function announce(text) {
    if (!text) return;
    // The same words again are a new announcement only once the region was emptied.
    if (live.textContent === text) live.textContent = '';
    live.textContent = text;
  }

  return {
    // A settled screen: what it says in words (without its frames and art), the picture's
    // labels, and what is new on it to say (nothing when it reads as before).
    screen(spoken, labels, announcement) {
      shown.textContent = spoken;
      canvas.setAttribute('aria-label', labels ? kCanvasLabel + ': ' + labels : kCanvasLabel);
      announce(announcement);
    },
  };
}
