// Large keys under the picture for a touch screen, where there is no keyboard: the courseware's
// own keys, typed into the page as a US keyboard types them, so the program (or a DOS module)
// cannot tell them from real ones. Shown while touch is the way in; a real key hides them.

// Each key with the events a keyboard gives for it: its `code` and `key`, and the Shift the
// keyboard needs for it ("+" is Shift and "=").
const kKeys = [
  { label: '\u2212', name: 'Minus', code: 'Minus', key: '-' },
  { label: '+', name: 'Plus', code: 'Equal', key: '+', shift: true },
  { label: 'Esc', name: 'Escape', code: 'Escape', key: 'Escape' },
  { label: 'Space', name: 'Space', code: 'Space', key: ' ' },
  { label: 'Enter', name: 'Enter', code: 'Enter', key: 'Enter' },
];
const kShift = { code: 'ShiftLeft', key: 'Shift' };

// Dispatched on the document, where the page's keyboard listens for real keys.
function send(type, { code, key }, shiftKey) {
  document.dispatchEvent(
      new KeyboardEvent(type, { code, key, shiftKey, bubbles: true, cancelable: true }));
}

function typeKey(entry) {
  const shift = !!entry.shift;
  if (shift) send('keydown', kShift, true);
  send('keydown', entry, shift);
  send('keyup', entry, shift);
  if (shift) send('keyup', kShift, false);
}

// `focusPicture()` gives the keyboard's focus back to the picture after a tap.
export function createTouchKeys(focusPicture) {
  const row = document.getElementById('touch-keys');
  for (const entry of kKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = entry.label;
    button.setAttribute('aria-label', entry.name);
    // No focus for the button: keys typed into a button are the button's, not the program's.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      typeKey(entry);
      if (row.contains(document.activeElement)) focusPicture();
    });
    row.append(button);
  }

  // A touch screen is the primary pointer (a tablet, a Chromebook folded over), or touch was
  // the last way in (a touch screen beside a keyboard); a real key since says there is a
  // keyboard after all. A mouse alone never shows the keys.
  const coarse = matchMedia('(pointer: coarse)');
  let lastInput = null;  // 'touch' or 'keyboard', since the primary pointer last changed

  function update() {
    row.hidden = !(lastInput ? lastInput === 'touch' : coarse.matches);
  }

  coarse.addEventListener('change', () => {
    lastInput = null;
    update();
  });
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || lastInput === 'touch') return;
    lastInput = 'touch';
    update();
  }, true);
  // Real keys only: the taps above dispatch untrusted events, and an on-screen keyboard's keys
  // come without a code.
  document.addEventListener('keydown', (event) => {
    if (!event.isTrusted || !event.code || lastInput === 'keyboard') return;
    lastInput = 'keyboard';
    update();
  }, true);
  update();
}
