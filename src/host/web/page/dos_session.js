// The DOS modules that the courseware's menu hands over to, run in the page by the DOS emulator
// in dos/ (DOSBox in WebAssembly, a separate work under its own licence: dos/README.txt). It is
// fetched only when a courseware has DOS modules, after the first picture, and runs only while a
// module does. The page draws the module's frames and gives it the page's keys; this file starts
// the session, watches for its end, and hands back what the module left on drive C:.
const kFolder = 'dos/';
let engine = null; // the promise of the emulator, fetched and compiled

// Why the emulator is not there: 'missing' (the page was built without it) or 'unreachable'.
export class LoadError extends Error {
  constructor(reason, detail) {
    super(detail || reason);
    this.reason = reason;
  }
}

function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + url));
    document.head.appendChild(script);
  });
}

async function whyNotLoaded(url) {
  try {
    const response = await fetch(url, { method: 'HEAD', cache: 'no-store' });
    if (response.status === 404) return new LoadError('missing');
    return new LoadError('unreachable', 'the server answered ' + response.status);
  } catch (error) {
    return new LoadError('unreachable', error.message);
  }
}

// Fetches the emulator and compiles its engine, once; a failure is tried again next time.
export function prepare() {
  if (!engine) {
    engine = (async () => {
      const url = kFolder + 'emulators.js';
      if (!window.emulators) {
        try {
          await loadScript(url);
        } catch (error) {
          throw await whyNotLoaded(url);
        }
      }
      emulators.pathPrefix = kFolder;
      try {
        await (await emulators.wasmModules()).dosbox();
      } catch (error) {
        throw new LoadError('unreachable', String(error && error.message || error));
      }
      // The page now holds the emulator's code: its licence and source are named on the page.
      const licence = document.getElementById('licence');
      if (licence) licence.hidden = false;
      return emulators;
    })();
    engine.catch(() => { engine = null; });
  }
  return engine;
}

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The files under `node` (the emulator's folder tree) as paths below `prefix`.
function filesOf(node, prefix, into) {
  for (const child of node.nodes || []) {
    const path = prefix + child.name;
    if (child.nodes) filesOf(child, path + '/', into);
    else into.push(path);
  }
  return into;
}

function childNamed(node, name) {
  return (node.nodes || []).find((child) => child.name === name) || null;
}

const kDriveC = 'C';
const kDriveY = 'Y';

// One module's session. `options`: files (a Map of the courseware's paths to their bytes),
// module (its file name), batch (the batch file's text, ending with `marker` and the status),
// marker, guard (GUARD.COM's bytes), names (the batch, guard and hand-back file names), and
// the callbacks onFrame(pixels, width, height, bytesPerPixel) and onSound(samples, rate).
class Session {
  constructor(options) {
    this.options = options;
    this.ci = null;
    this.output = '';
    this.over = false;
    this.paused = false;
    this.done = new Promise((resolve, reject) => {
      this.resolve = resolve;
      this.reject = reject;
    });
  }

  async start() {
    const { files, module, batch, guard, names } = this.options;
    const conf = '[dosbox]\nmachine=cga\n\n[cpu]\ncycles=auto\n\n[autoexec]\n' +
        'mount c ' + kDriveC + '\nmount y ' + kDriveY + '\nc:\n' +
        'y:\\' + names.batch + ' ' + module + '\n';
    // The emulator takes the buffers it is given: copies, so the page keeps its own.
    const init = [{ dosboxConf: conf, jsdosConf: { version: emulators.version } },
      { path: kDriveY + '/' + names.batch, contents: new TextEncoder().encode(batch) },
      { path: kDriveY + '/' + names.guard, contents: guard.slice() }];
    for (const [path, bytes] of files) init.push({ path: kDriveC + '/' + path, contents: bytes.slice() });
    this.ci = await emulators.dosboxWorker(init);
    const events = this.ci.events();
    events.onFrame((rgb, rgba) => {
      if (this.over) return;
      const pixels = rgb || rgba;
      if (pixels) this.options.onFrame(pixels, this.ci.width(), this.ci.height(), rgb ? 3 : 4);
    });
    events.onSoundPush((samples) => {
      if (!this.over) this.options.onSound(samples, this.ci.soundFrequency());
    });
    events.onStdout((text) => this.heard(text));
    events.onExit(() => {
      if (!this.over) this.finish('unfinished', 1);
    });
    if (this.paused) this.ci.pause();
  }

  // The batch's last line: the marker, which nothing the module prints can know, and the status.
  heard(text) {
    if (this.over) return;
    this.output = (this.output + text).slice(-256);
    const found = new RegExp(this.options.marker + ' (\\d+)').exec(this.output);
    if (found) this.finish('returned', Number(found[1]));
  }

  key(code, down) {
    if (this.ci && !this.over) this.ci.sendKeyEvent(code, down);
  }

  setPaused(paused) {
    this.paused = paused;
    if (!this.ci || this.over) return;
    if (paused) this.ci.pause();
    else this.ci.resume();
  }

  // The user ends the module: what it has written so far is kept all the same.
  stop() {
    if (!this.over) this.finish('stopped', 0);
  }

  async finish(kind, status) {
    this.over = true;
    const ci = this.ci;
    try {
      const result = { kind, status, changed: new Map(), removed: [] };
      if (ci) {
        const tree = await ci.fsTree();
        const y = childNamed(tree, kDriveY);
        if (kind === 'returned' && y && childNamed(y, this.options.names.handBack))
          result.kind = 'handedBack';
        const c = childNamed(tree, kDriveC);
        const now = new Set(c ? filesOf(c, '', []) : []);
        for (const path of now) {
          const bytes = await ci.fsReadFile(kDriveC + '/' + path);
          if (!sameBytes(bytes, this.options.files.get(path))) result.changed.set(path, bytes);
        }
        for (const path of this.options.files.keys())
          if (!now.has(path)) result.removed.push(path);
      }
      this.resolve(result);
    } catch (error) {
      this.reject(error);
    } finally {
      if (ci) ci.exit().catch(() => {});
    }
  }
}

// Starts a session once the emulator is there; rejects with a LoadError when it cannot be.
export async function start(options) {
  await prepare();
  const session = new Session(options);
  await session.start();
  return session;
}

