// The courseware's DOS modules, run by the emulator in dos/ (dos_session.js talks to it): fetched
// after the first picture and only for a courseware that has them. While a module runs, the
// page shows its frames through the program's scaler and gives it the page's keys.
import { ModuleAudio } from './audio.js';

function randomMarker() {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return 'TUPIX' + Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// `page`: the page's parts a module uses: folders, changes, controls, screen, keys, and
// current() ({ folder, courseware }) and restart() (the program from its start).
export function createDosModules(app, page) {
  const dos = { session: null, name: '', audio: null };
  let sessionCode = null;

  // The page's side of the DOS part, fetched with the emulator: the first picture does not wait
  // for it.
  function needDos() {
    if (!sessionCode) {
      sessionCode = import('./dos_session.js');
      sessionCode.catch(() => { sessionCode = null; });
    }
    return sessionCode;
  }

  function allocText(text) {
    const size = text.length * 4 + 1;
    const at = app.Module._malloc(size);
    app.Module.stringToUTF8(text, at, size);
    return at;
  }

  // The batch file that runs the module and ends by printing `marker` and its status.
  function batchText(marker) {
    const Module = app.Module;
    const markerText = allocText(marker);
    const batch = Module._tupix_dos_batch(markerText);
    const text = Module.UTF8ToString(batch);
    Module._free(batch);
    Module._free(markerText);
    return text;
  }

  function guardBytes() {
    const Module = app.Module;
    const sizeAt = Module._malloc(4);
    const at = Module._tupix_dos_guard(sizeAt);
    const size = new Int32Array(Module.HEAPU8.buffer, sizeAt, 1)[0];
    Module._free(sizeAt);
    return Module.HEAPU8.slice(at, at + size);
  }

  function sound(samples, rate) {
    if (app.probe) app.probe.moduleSound(samples, !page.controls.muted);
    if (page.controls.muted) return;
    if (!dos.audio) dos.audio = new ModuleAudio(rate, app.warn);
    dos.audio.push(samples);
  }

  function frame(pixels, width, height, bytesPerPixel) {
    if (!app.view) return;
    const Module = app.Module;
    const at = Module._malloc(pixels.length);
    Module.HEAPU8.set(pixels, at);
    Module._tupix_module_frame(app.view, at, width, height, bytesPerPixel);
    Module._free(at);
    if (app.probe) app.probe.moduleFrame();
  }

  function closeView() {
    page.controls.showBack(false);
    if (dos.audio) dos.audio.close();
    dos.audio = null;
    page.keys.forgetModuleKeys();
    if (app.view) app.Module._tupix_module_close(app.view);
    app.view = 0;
  }

  function ended(text, outcome) {
    if (app.probe) app.probe.moduleEnded(outcome);
    page.controls.showEnd(text, 'The module ended.');
  }

  async function start(name) {
    // Another courseware may be opened meanwhile: the module's changes belong to its own.
    const { folder, courseware } = page.current();
    dos.name = name;
    page.controls.say('Starting ' + name + '…');
    if (app.probe) app.probe.moduleChosen(name);
    let session;
    try {
      session = await needDos();
      await session.prepare();
    } catch (error) {
      const missing = error.reason === 'missing';
      ended(missing
          ? 'The menu started ' + name + ', a DOS program. This page was built without its ' +
            'DOS part, so modules do not run here.'
          : 'The menu started ' + name + ', a DOS program, but the page could not load its ' +
            'DOS part (' + error.message + '). Check the connection and start again.',
            { kind: missing ? 'missing' : 'unreachable', status: null });
      return;
    }
    const files = page.folders.files(folder);
    const marker = randomMarker();
    const options = { files, module: name, batch: batchText(marker), marker, guard: guardBytes(),
                      names: app.constants.dos, onFrame: frame, onSound: sound };
    app.view = app.Module._tupix_module_open();
    page.screen.resize();
    page.controls.showBack(true);
    try {
      dos.session = await session.start(options);
    } catch (error) {
      closeView();
      ended('The module ' + name + ' could not be started: ' + error.message + '.',
            { kind: 'failed', status: null });
      return;
    }
    dos.session.setPaused(document.hidden);
    if (app.probe) app.probe.moduleStarted(dos.session);
    page.controls.say(name + ' is running. "Back to the courseware" ends it.');
    let outcome;
    try {
      outcome = await dos.session.done;
    } catch (error) {
      outcome = { kind: 'unfinished', status: 1, changed: new Map(), removed: [] };
    }
    dos.session = null;
    closeView();
    await page.changes.keep(courseware, folder, outcome.changed, outcome.removed);
    if (app.probe) app.probe.moduleEnded(outcome);
    if (page.current().folder !== folder) return;
    if (outcome.kind === 'handedBack' || outcome.kind === 'stopped') {
      page.restart();
    } else if (outcome.kind === 'returned') {
      ended(name + ' has finished' +
            (outcome.status ? ' (it returned ' + outcome.status + ')' : '') + '.', outcome);
    } else {
      ended(name + ' stopped before it had finished.', outcome);
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (dos.session) dos.session.setPaused(document.hidden);
  });

  return {
    start,
    // After the first picture, when the page is idle: the emulator is ready when a module is
    // chosen.
    prepareSoon() {
      if (app.params.has('nodosprefetch')) return;
      setTimeout(() => {
        const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
        idle(() => {
          if (page.folders.hasDosModules(page.current().folder))
            needDos().then((session) => session.prepare()).catch(() => {});
        });
      }, 1000);
    },
    key(code, down) {
      if (dos.session) dos.session.key(code, down);
      if (down && app.probe) app.probe.moduleKey();
    },
    // "Back to the courseware": the user ends the module, after being asked.
    askToEnd() {
      if (!dos.session) return;
      if (confirm('End ' + dos.name + ' and go back to the courseware? ' +
                  'What the module has not saved is lost.')) {
        dos.session.stop();
      }
    },
    stop() {
      if (dos.session) dos.session.stop();
    },
  };
}
