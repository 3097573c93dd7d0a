// The page's keyboard: each key event goes to the program (which knows the PC's keys and the
// host's own), or, while a DOS module runs, to the module's machine through the same rules.

const kKeyTextBytes = 64;

// `handlers`: programKey(down) after the program had a key; moduleKey(code, down) for a key
// of the module's machine; moduleAction(meaning) for the page's own keys during a module.
export function listenToKeys(app, handlers) {
  const keyText = { code: 0, key: 0 };

  function modifierBits(event) {
    const bits = app.constants.modifiers;
    return (event.shiftKey ? bits.shift : 0) | (event.ctrlKey ? bits.ctrl : 0) |
        (event.altKey ? bits.alt : 0) | (event.metaKey ? bits.meta : 0) |
        (event.getModifierState('AltGraph') ? bits.altGraph : 0) |
        (event.getModifierState('NumLock') ? bits.numLock : 0);
  }

  function putKeyText(event) {
    const Module = app.Module;
    if (!keyText.code) {
      keyText.code = Module._malloc(kKeyTextBytes);
      keyText.key = Module._malloc(kKeyTextBytes);
    }
    Module.stringToUTF8(event.code || '', keyText.code, kKeyTextBytes);
    Module.stringToUTF8(event.key || '', keyText.key, kKeyTextBytes);
  }

  // Called directly, not through ccall: the program is asleep in the middle of its run, and
  // ccall would take this call for the end of that run.
  function programKey(event, down) {
    putKeyText(event);
    if (down && app.probe) app.probe.keyDown(event.timeStamp);
    const took = app.Module._tupix_key_event(app.host, down ? 1 : 0, keyText.code, keyText.key,
                                             modifierBits(event), event.repeat ? 1 : 0);
    if (took) event.preventDefault();
    // The audio context is made once the program has had the key: making one takes a while.
    if (down) setTimeout(() => handlers.programKey());
  }

  // While a module runs: the PC's keys go to its machine as pressed and released; the page's
  // own keys (full screen, screenshot, sound) stay the page's, as in the courseware.
  const down = new Set();
  function moduleKey(event, isDown) {
    putKeyText(event);
    const meaning = app.Module._tupix_module_key(app.view, isDown ? 1 : 0, keyText.code,
                                                 keyText.key, modifierBits(event),
                                                 event.repeat ? 1 : 0);
    if (meaning < 0) {
      if (isDown && !event.repeat) handlers.moduleAction(meaning);
      event.preventDefault();
    } else if (meaning > 0 && (isDown || down.has(meaning))) {
      if (isDown) down.add(meaning);
      else down.delete(meaning);
      handlers.moduleKey(meaning, isDown);
      event.preventDefault();
    }
  }

  function keyEvent(event, isDown) {
    // Keys typed into the page's own controls stay theirs.
    if (event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement)
      return;
    if (app.view) moduleKey(event, isDown);
    else if (app.host) programKey(event, isDown);
  }

  document.addEventListener('keydown', (event) => keyEvent(event, true));
  document.addEventListener('keyup', (event) => keyEvent(event, false));
  return {
    // A module's end: keys held then are not released into the next one.
    forgetModuleKeys: () => down.clear(),
  };
}
