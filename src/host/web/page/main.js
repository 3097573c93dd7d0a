// The page around the program: it loads the program (tupix.js), answers the calls the program
// makes through its page bridge (`page` below), and puts together the page's parts, one file
// each: the canvas, the sound, the keys (and their row for a touch screen), the controls, the
// courseware's folders and changes, and the DOS modules.
import createTupix from './tupix.js';
import { createProgramAudio } from './audio.js';
import { createChanges } from './changes.js';
import { createControls } from './controls.js';
import { createFolders, listenForFolders } from './courseware.js';
import { createDosModules } from './dos_modules.js';
import { listenToKeys } from './keys.js';
import { createScreen } from './screen.js';
import { createSpeech } from './speech.js';
import { createTouchKeys } from './touch_keys.js';

const params = new URLSearchParams(location.search);
// What the parts share: the program and its constants (sample rate, modifier bits, run flags),
// the run's host while a run is under way, a DOS module's view while one runs.
const app = {
  params, Module: null, constants: null, host: 0, view: 0,
  probe: null,  // the test driver's record, with ?test only
  say: (text) => controls.say(text),
  warn(text) {
    console.warn('tupix: ' + text);
    if (app.probe) app.probe.warned(text);
  },
};

let folders = null;
let changes = null;
// The courseware the program runs: its folder in the program's file system, its name for the
// files its modules change ("demo", or the folder's name), and that name as the user knows it.
const courseware = { folder: '/demo', name: 'demo', shown: 'demo' };
let running = false;
let run = Promise.resolve();  // the run under way, settled when it has returned
let restartAfterStop = false;

const screen = createScreen(app);
const audio = createProgramAudio(app);
const speech = createSpeech(screen.canvas);
app.screen = screen;
app.audio = audio;

function toggleMuted() {
  if (app.host) app.Module._tupix_toggle_mute(app.host);
  else page.setMuted(!controls.muted);
}

function screenshot() {
  if (app.host) app.Module._tupix_screenshot(app.host);
  else if (app.view) app.Module._tupix_module_screenshot(app.view);
}

const controls = createControls({
  fullscreen: screen.toggleFullscreen,
  toggleMuted() {
    audio.start();
    toggleMuted();
    screen.focus();
  },
  screenshot() {
    screenshot();
    screen.focus();
  },
  again: () => run.then(start),
  back() {
    modules.askToEnd();
    screen.focus();
  },
});

const keys = listenToKeys(app, {
  programKey: () => audio.keyPressed(),
  moduleKey: (code, down) => modules.key(code, down),
  moduleAction: (meaning) => ({ '-1': screen.toggleFullscreen, '-2': screenshot,
                                '-3': toggleMuted })[meaning](),
});

const modules = createDosModules(app, {
  get folders() { return folders; },
  get changes() { return changes; },
  controls, screen, keys,
  current: () => ({ folder: courseware.folder, courseware: courseware.name }),
  restart: start,
});

createTouchKeys(screen.focus);

screen.stage.addEventListener('pointerdown', () => {
  audio.start();
  screen.focus();
});

// ---- What the program calls ----
const page = {
  wakeUp: null,

  wait(milliseconds) {
    if (app.probe) app.probe.waited();
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        if (timer) clearTimeout(timer);
        page.wakeUp = null;
        resolve();
      };
      page.wakeUp = done;
      if (milliseconds >= 0) timer = setTimeout(done, milliseconds);
    });
  },

  wake() {
    if (page.wakeUp) page.wakeUp();
  },

  draw(pixels, width, height, pitch, rects, count) {
    if (!screen.draw(pixels, width, height, pitch, rects, count)) return;
    // For measurements from outside, test mode or not: the browser's own timeline.
    if (performance.getEntriesByName('tupix-first-picture').length === 0) {
      performance.mark('tupix-first-picture');
      // Then the page kept for offline use, and then the DOS part, which the worker keeps too.
      import('./offline.js').then((offline) => offline.keepOffline())
          .catch(() => {}).then(() => modules.prepareSoon());
    }
    if (app.probe) app.probe.drawn();
  },

  event(tick, line) {
    if (app.probe) app.probe.event(tick, line);
  },

  // A settled screen's text, its words, its picture's labels, and what is new on it to say.
  screenText(text, spoken, labels, announcement) {
    speech.screen(spoken, labels, announcement);
    if (app.probe) app.probe.screenText(text, announcement);
  },

  // Ctrl+C: the screen's text to the clipboard (the key's event allows it).
  copyText(text) {
    if (app.probe) app.probe.copied(text);
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch((error) => {
      app.warn('the screen\'s text cannot be copied: ' + error.message);
    });
  },

  warn: app.warn,
  playSamples: (first, samples, count, age, start) => audio.play(first, samples, count, age, start),
  toggleFullscreen: screen.toggleFullscreen,
  setMuted: (value) => controls.setMuted(value),
  saveScreenshot: screen.saveScreenshot,

  attach(host) {
    app.host = host;
    screen.resize();
  },

  detach() {
    app.host = 0;
    page.wakeUp = null;
    audio.stop();
  },

  // Called from inside the run, which is still on the stack: a new run starts only once
  // this one has returned.
  ended(kind, statusCode, module, route, report, advice) {
    if (restartAfterStop) {
      restartAfterStop = false;
      run.then(start);
      return;
    }
    if (app.probe) app.probe.ended({ kind, status: statusCode, module, route, report, advice });
    // TUPIX.EXE is this program: it starts again, as the DOS courseware's menu program did.
    if (kind === 'handover' && route === 'program') {
      run.then(start);
      return;
    }
    if (kind === 'handover' && route === 'dos') {
      run.then(() => modules.start(module));
      return;
    }
    let text;
    if (kind === 'handover') {
      text = 'The menu started ' + module +
          ', which is not a DOS program: the page runs only DOS programs.';
    } else if (kind === 'fatal') {
      text = 'The program stopped: ' + report + '.';
    } else {
      text = 'The courseware has ended.';
    }
    controls.showEnd(text,
                     kind === 'fatal' ? 'The program ended with an error.' : 'The program ended.',
                     advice);
  },
};

// ---- The courseware: the demo built in, or the user's own folder ----
listenForFolders(screen.stage, async (files, name) => {
  modules.stop();
  const added = await folders.add(files);
  courseware.folder = added.path;
  courseware.name = name || 'courseware';
  courseware.shown = name;
  await changes.applyTo(courseware.name, courseware.folder);
  controls.say('Courseware loaded: ' + added.taken + ' files.');
  if (running) {
    restartAfterStop = true;
    app.Module._tupix_stop(app.host);
  } else {
    start();
  }
});

// ---- Running ----
function start() {
  if (running) return;
  controls.hideEnd();
  running = true;
  if (app.probe) app.probe.runStarted();
  controls.say(courseware.folder === '/demo'
      ? 'The demo courseware. Type on the keyboard; "+" turns the page.' : 'Your courseware.');
  screen.focus();
  const flags = (controls.muted ? app.constants.run.muted : 0) |
      (app.probe ? app.constants.run.reportEvents : 0);
  run = app.Module.ccall('tupix_run', 'number', ['string', 'string', 'number'],
                         [courseware.folder, courseware.shown, flags], { async: true })
      .then(() => { running = false; }, (error) => {
        running = false;
        controls.say('The program failed: ' + error);
      });
}

// ?test: the run's events are kept in window.tupixTest for a test driver.
const probe = params.has('test')
    ? import('./test_hooks.js').then((hooks) => hooks.createProbe(app)) : null;
Promise.all([createTupix({ tupixPage: page, print: (text) => console.log(text),
                           printErr: (text) => console.warn(text) }), probe])
    .then(([instance, probe]) => {
      app.Module = instance;
      app.probe = probe;
      app.constants = JSON.parse(instance.ccall('tupix_page_constants', 'string', [], []));
      folders = createFolders(instance.FS);
      changes = createChanges(app, folders);
      if (probe) probe.loaded();
      return changes.applyTo(courseware.name, courseware.folder);
    })
    .then(() => start())
    .catch((error) => controls.say('The program could not be loaded: ' + error));
