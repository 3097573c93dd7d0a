// The page around the program: the canvas, the keyboard, the sound, the buttons, the
// courseware folder. The program (tupix.js) calls `page` below through its page bridge; the
// page calls the program's exported functions.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  // ?test: the run's events are kept in window.tupixTest for a test driver.
  const testMode = params.has('test');
  // ?size=WxH: the canvas at exactly this many device pixels (tests compare pixels).
  const fixedSize = /^(\d+)x(\d+)$/.exec(params.get('size') || '');
  const kAudioBlock = 512;
  const kMutedKey = 'tupix.muted';

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const endedBox = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const endedAdvice = document.getElementById('ended-advice');
  const soundButton = document.getElementById('sound');

  // Timings for measurements: when the first picture was drawn, and from each key to the draw
  // that follows it (milliseconds since the page was opened).
  const test = testMode ? { runs: 0, events: [], shots: {}, ended: null, audio: [], warnings: [],
                            firstDraw: null, keyAt: null, keyToDraw: [], waits: 0 } : null;
  if (testMode) window.tupixTest = test;

  let Module = null;
  // What the program and the page must agree on (sample rate, modifier bits, run flags), asked
  // of the program once it is loaded.
  let constants = null;
  let folder = '/demo';
  let folderCount = 0;
  let running = false;
  let run = Promise.resolve();  // the run under way, settled when it has returned
  let restartAfterStop = false;
  let muted = localStorage.getItem(kMutedKey) === '1';
  // The courseware's name for the files its modules change ("demo", or the folder's name).
  let coursewareName = 'demo';
  // The chosen folder's name as the user knows it, for what the program says about it.
  let folderShown = 'demo';
  // The DOS module under way: its session and its view (the program's scaler and key rules).
  const dos = { session: null, view: 0, name: '', keysDown: new Set(), audio: null };

  function say(text) {
    status.textContent = text;
  }

  // ---- What the program calls ----
  const page = {
    host: 0,
    wakeUp: null,

    wait(milliseconds) {
      if (test) test.waits += 1;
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
      if (canvas.width !== width || canvas.height !== height) return; // resized meanwhile
      const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, pitch * height * 4);
      const image = new ImageData(bytes, pitch, height);
      const r = new Int32Array(Module.HEAPU8.buffer, rects, count * 4);
      for (let i = 0; i < count; ++i)
        context.putImageData(image, 0, 0, r[4 * i], r[4 * i + 1], r[4 * i + 2], r[4 * i + 3]);
      // For measurements from outside, test mode or not: the browser's own timeline.
      if (performance.getEntriesByName('tupix-first-picture').length === 0) {
        performance.mark('tupix-first-picture');
        prepareDosSoon();
      }
      if (test) {
        const now = performance.now();
        if (test.firstDraw === null) test.firstDraw = now;
        if (test.keyAt !== null) test.keyToDraw.push(now - test.keyAt);
        test.keyAt = null;
      }
    },

    event(tick, line) {
      if (!test) return;
      test.events.push(tick + ' ' + line);
      // The screen of a wait, as the canvas shows it now: the program may go on drawing.
      const shown = /^shown (\d+)$/.exec(line);
      if (shown) test.shots[shown[1]] = context.getImageData(0, 0, canvas.width, canvas.height);
    },

    warn(text) {
      console.warn('tupix: ' + text);
      if (test) test.warnings.push(text);
    },

    // A suspended audio context still costs the browser's audio processes as much as a
    // running one: silence closes it, and sound makes a new one (the page has had its gesture).
    resumeAudio() {
      if (audio.started) openAudio();
    },

    toggleFullscreen,

    setMuted(value) {
      muted = value;
      localStorage.setItem(kMutedKey, muted ? '1' : '0');
      showMuted();
    },

    saveScreenshot(pixels, width, height, pitch) {
      const shot = document.createElement('canvas');
      shot.width = width;
      shot.height = height;
      const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, pitch * height * 4);
      shot.getContext('2d').putImageData(new ImageData(bytes.slice(), pitch, height), 0, 0);
      shot.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = 'tupix-' + timeStamp() + '.png';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      }, 'image/png');
    },

    attach(host) {
      page.host = host;
      sizeCanvas();
    },

    detach() {
      page.host = 0;
      page.wakeUp = null;
      closeAudio();
    },

    // Called from inside the run, which is still on the stack: a new run starts only once
    // this one has returned.
    ended(kind, statusCode, module, route, report, advice) {
      if (restartAfterStop) {
        restartAfterStop = false;
        run.then(start);
        return;
      }
      if (test) test.ended = { kind, status: statusCode, module, route, report, advice };
      // TUPIX.EXE is this program: it starts again, as the DOS courseware's menu program did.
      if (kind === 'handover' && route === 'program') {
        run.then(start);
        return;
      }
      if (kind === 'handover' && route === 'dos') {
        run.then(() => startModule(module));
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
      showEnd(text, kind === 'fatal' ? 'The program ended with an error.' : 'The program ended.',
              advice);
    },
  };

  // What the page says at the end, under the picture; `advice` names the file at fault.
  function showEnd(text, line, advice) {
    endedText.textContent = text;
    endedAdvice.textContent = advice ? advice[0].toUpperCase() + advice.slice(1) + '.' : '';
    endedAdvice.hidden = !advice;
    endedBox.hidden = false;
    say(line);
    document.getElementById('again').focus();
  }

  function timeStamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds());
  }

  // ---- The canvas ----
  function copyOfCanvas() {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext('2d').drawImage(canvas, 0, 0);
    return copy;
  }

  function sizeCanvas() {
    let width, height;
    if (fixedSize) {
      width = Number(fixedSize[1]);
      height = Number(fixedSize[2]);
      canvas.style.width = width / devicePixelRatio + 'px';
      canvas.style.height = height / devicePixelRatio + 'px';
    } else {
      const box = stage.getBoundingClientRect();
      width = Math.max(1, Math.round(box.width * devicePixelRatio));
      height = Math.max(1, Math.round(box.height * devicePixelRatio));
    }
    if (canvas.width !== width || canvas.height !== height) {
      // Once the run is over nobody draws again: the last screen (the program's own report)
      // is kept, scaled into the new size.
      const kept = !page.host && !dos.view ? copyOfCanvas() : null;
      canvas.width = width;
      canvas.height = height;
      if (kept) {
        const scale = Math.min(width / kept.width, height / kept.height);
        const w = Math.round(kept.width * scale);
        const h = Math.round(kept.height * scale);
        context.imageSmoothingEnabled = false;
        context.drawImage(kept, Math.floor((width - w) / 2), Math.floor((height - h) / 2), w, h);
      }
    }
    if (page.host) Module._tupix_resized(page.host, width, height);
    if (dos.view) Module._tupix_module_resized(dos.view, width, height);
  }
  new ResizeObserver(sizeCanvas).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  // ---- Sound: the speaker's samples come from the program, a block at a time ----
  const audio = { context: null, processor: null, buffer: 0, first: 0, started: false };
  if (test) test.audioState = () => (audio.context ? audio.context.state : 'none');

  // Browsers allow sound only after a gesture: the first key or click starts it.
  function startAudio() {
    if (audio.started || !Module) return;
    audio.started = true;
    audio.buffer = Module._malloc(kAudioBlock * 2);
    audio.first = Module._malloc(8);
    openAudio();
  }

  function openAudio() {
    if (audio.context) {
      audio.context.resume();
      return;
    }
    try {
      audio.context =
          new AudioContext({ sampleRate: constants.sampleRate, latencyHint: 'interactive' });
    } catch (error) {
      page.warn('no sound: ' + error.message);
      audio.context = null;
      return;
    }
    const context = audio.context;
    audio.processor = context.createScriptProcessor(kAudioBlock, 0, 1);
    audio.processor.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      if (!page.host || audio.context !== context) {
        out.fill(0);
        return;
      }
      // When this block will be heard, on the page's clock.
      const stamp = context.getOutputTimestamp();
      const now = performance.now();
      const lead = stamp.performanceTime > 0
          ? stamp.performanceTime + (event.playbackTime - stamp.contextTime) * 1000 - now
          : (context.baseLatency + (context.outputLatency || 0)) * 1000;
      const keep = Module._tupix_audio_fill(page.host, audio.buffer, out.length, lead,
                                            audio.first);
      const samples = new Int16Array(Module.HEAPU8.buffer, audio.buffer, out.length);
      for (let i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
      if (test && keep) {
        const first = new Float64Array(Module.HEAPU8.buffer, audio.first, 1)[0];
        test.audio.push({ first, lead, samples: Array.from(samples) });
      }
      if (!keep) closeAudio();
    };
    audio.processor.connect(context.destination);
  }

  function closeAudio() {
    if (!audio.context) return;
    audio.processor.disconnect();
    audio.context.close();
    audio.context = null;
    audio.processor = null;
  }

  function showMuted() {
    soundButton.textContent = muted ? 'Sound: off' : 'Sound: on';
    soundButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }

  // ---- Keys ----
  function modifierBits(event) {
    const bits = constants.modifiers;
    return (event.shiftKey ? bits.shift : 0) | (event.ctrlKey ? bits.ctrl : 0) |
        (event.altKey ? bits.alt : 0) | (event.metaKey ? bits.meta : 0) |
        (event.getModifierState('AltGraph') ? bits.altGraph : 0) |
        (event.getModifierState('NumLock') ? bits.numLock : 0);
  }

  const kKeyTextBytes = 64;
  const keyText = { code: 0, key: 0 };

  function keyEvent(event, down) {
    // Keys typed into the page's own controls stay theirs.
    if (event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement)
      return;
    if (dos.view) {
      moduleKey(event, down);
      return;
    }
    if (!page.host) return;
    // The audio context is made once the program has had the key: making one takes a while.
    if (down) {
      setTimeout(() => {
        startAudio();
        if (audio.context && audio.context.state === 'suspended') audio.context.resume();
      });
    }
    // Called directly, not through ccall: the program is asleep in the middle of its run, and
    // ccall would take this call for the end of that run.
    putKeyText(event);
    if (test && down) test.keyAt = test.lastKeyAt = event.timeStamp;
    const took = Module._tupix_key_event(page.host, down ? 1 : 0, keyText.code, keyText.key,
        modifierBits(event), event.repeat ? 1 : 0);
    if (took) event.preventDefault();
  }

  function putKeyText(event) {
    if (!keyText.code) {
      keyText.code = Module._malloc(kKeyTextBytes);
      keyText.key = Module._malloc(kKeyTextBytes);
    }
    Module.stringToUTF8(event.code || '', keyText.code, kKeyTextBytes);
    Module.stringToUTF8(event.key || '', keyText.key, kKeyTextBytes);
  }

  // While a module runs: the PC's keys go to its machine as pressed and released; the page's
  // own keys (full screen, screenshot, sound) stay the page's, as in the courseware.
  const kModuleActions = { '-1': () => toggleFullscreen(), '-2': () => moduleScreenshot(),
                           '-3': () => toggleMuted() };
  function moduleKey(event, down) {
    putKeyText(event);
    const meaning = Module._tupix_module_key(dos.view, down ? 1 : 0, keyText.code, keyText.key,
        modifierBits(event), event.repeat ? 1 : 0);
    if (meaning < 0) {
      if (down && !event.repeat) kModuleActions[meaning]();
      event.preventDefault();
    } else if (meaning > 0 && (down || dos.keysDown.has(meaning))) {
      if (down) dos.keysDown.add(meaning);
      else dos.keysDown.delete(meaning);
      if (dos.session) dos.session.key(meaning, down);
      if (test && down) test.module.keys += 1;
      event.preventDefault();
    }
  }
  document.addEventListener('keydown', (event) => keyEvent(event, true));
  document.addEventListener('keyup', (event) => keyEvent(event, false));
  stage.addEventListener('pointerdown', () => {
    startAudio();
    canvas.focus();
  });

  // ---- Buttons ----
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  function toggleMuted() {
    if (page.host) {
      Module._tupix_toggle_mute(page.host);
    } else {
      page.setMuted(!muted);
    }
  }
  soundButton.addEventListener('click', () => {
    startAudio();
    toggleMuted();
    canvas.focus();
  });
  function moduleScreenshot() {
    if (dos.view) Module._tupix_module_screenshot(dos.view);
  }
  document.getElementById('screenshot').addEventListener('click', () => {
    if (page.host) Module._tupix_screenshot(page.host);
    else moduleScreenshot();
    canvas.focus();
  });
  document.getElementById('again').addEventListener('click', () => run.then(start));
  document.getElementById('back').addEventListener('click', () => {
    if (!dos.session) return;
    if (confirm('End ' + dos.name + ' and go back to the courseware? ' +
                'What the module has not saved is lost.')) {
      dos.session.stop();
    }
    canvas.focus();
  });

  // ---- The courseware: the demo built in, or the user's own folder ----
  async function useFiles(files, name) {
    // A folder without files runs too: the program reports, and says what a folder holds.
    const chosen = files.filter((entry) => entry.file.size <= 16 * 1024 * 1024);
    if (dos.session) dos.session.stop();
    const target = '/courseware' + (++folderCount);
    Module.FS.mkdirTree(target);
    for (const { name, file } of chosen) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile(target + '/' + name, bytes);
    }
    folder = target;
    coursewareName = name || 'courseware';
    folderShown = name;
    await Changes.applyTo(coursewareName, folder);
    say('Courseware loaded: ' + chosen.length + ' files.');
    if (running) {
      restartAfterStop = true;
      Module._tupix_stop(page.host);
    } else {
      start();
    }
  }

  // Only the files of the folder itself: DATA, the pictures and the modules are side by side.
  function topLevel(name) {
    return name && !name.includes('/') && name !== '.' && name !== '..';
  }

  document.getElementById('folder').addEventListener('change', (event) => {
    const files = [];
    let folderName = '';
    for (const file of event.target.files) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      const name = parts.length <= 2 ? parts[parts.length - 1] : '';
      if (parts.length === 2) folderName = parts[0];
      if (topLevel(name)) files.push({ name, file });
    }
    event.target.value = '';
    useFiles(files, folderName);
  });

  function readEntries(directory) {
    return new Promise((resolve) => {
      const reader = directory.createReader();
      const all = [];
      const more = () => reader.readEntries((entries) => {
        if (entries.length === 0) resolve(all);
        else {
          all.push(...entries);
          more();
        }
      }, () => resolve(all));
      more();
    });
  }

  function fileOf(entry) {
    return new Promise((resolve) => entry.file(resolve, () => resolve(null)));
  }

  stage.addEventListener('dragover', (event) => {
    event.preventDefault();
    stage.classList.add('dropping');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', async (event) => {
    event.preventDefault();
    stage.classList.remove('dropping');
    const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
        .filter(Boolean);
    const files = [];
    // A dropped folder stands for its files; dropped files for themselves.
    const folderEntry = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
    for (const entry of folderEntry ? await readEntries(folderEntry) : entries) {
      if (!entry.isFile || !topLevel(entry.name)) continue;
      const file = await fileOf(entry);
      if (file) files.push({ name: entry.name, file });
    }
    useFiles(files, folderEntry ? folderEntry.name : '');
  });

  // ---- DOS modules: run by the emulator in dos/, fetched only for a courseware that has them ----
  function folderFiles(path, prefix, into) {
    for (const name of Module.FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = path + '/' + name;
      if (Module.FS.isDir(Module.FS.stat(full).mode)) folderFiles(full, prefix + name + '/', into);
      else into.set(prefix + name, Module.FS.readFile(full));
    }
    return into;
  }

  // A DOS program other than TUPIX.EXE among the courseware's files: its modules need the
  // emulator. Only the first two bytes of each file are read.
  function hasDosModules() {
    const head = new Uint8Array(2);
    for (const name of Module.FS.readdir(folder)) {
      const path = folder + '/' + name;
      if (name.toUpperCase() === 'TUPIX.EXE' || !Module.FS.isFile(Module.FS.stat(path).mode))
        continue;
      const stream = Module.FS.open(path, 'r');
      const got = Module.FS.read(stream, head, 0, 2, 0);
      Module.FS.close(stream);
      if (got === 2 && head[0] === 0x4D && head[1] === 0x5A) return true;
    }
    return false;
  }

  // The page's side of the DOS part (tupix_dos.js), fetched with the emulator: the first picture
  // does not wait for it.
  let dosScript = null;
  function needDos() {
    if (!dosScript) {
      dosScript = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'tupix_dos.js';
        script.onload = () => resolve(window.TupixDos);
        script.onerror = () => reject(new Error('cannot load tupix_dos.js'));
        document.head.appendChild(script);
      });
      dosScript.catch(() => { dosScript = null; });
    }
    return dosScript;
  }

  // After the first picture, when the page is idle: the emulator is ready when a module is chosen.
  function prepareDosSoon() {
    if (params.has('nodosprefetch')) return;
    setTimeout(() => {
      const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
      idle(() => {
        if (hasDosModules()) needDos().then((dos) => dos.prepare()).catch(() => {});
      });
    }, 1000);
  }

  function randomMarker() {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    return 'TUPIX' + Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function moduleSound(samples, rate) {
    if (test) {
      test.module.soundSamples += samples.length;
      for (const v of samples) test.module.soundPeak = Math.max(test.module.soundPeak, Math.abs(v));
    }
    if (muted) return;
    if (!dos.audio) dos.audio = new ModuleAudio(rate);
    dos.audio.push(samples);
    if (test) test.module.played += samples.length;
  }

  // The module's speaker: the emulator pushes blocks of samples, played in turn.
  class ModuleAudio {
    constructor(rate) {
      this.queue = [];
      this.offset = 0;
      try {
        this.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
      } catch (error) {
        page.warn('no sound: ' + error.message);
        this.context = null;
        return;
      }
      this.node = this.context.createScriptProcessor(1024, 0, 1);
      this.node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        let at = 0;
        while (at < out.length && this.queue.length) {
          const block = this.queue[0];
          const n = Math.min(out.length - at, block.length - this.offset);
          out.set(block.subarray(this.offset, this.offset + n), at);
          at += n;
          this.offset += n;
          if (this.offset === block.length) {
            this.queue.shift();
            this.offset = 0;
          }
        }
        out.fill(0, at);
      };
      this.node.connect(this.context.destination);
    }
    push(samples) {
      if (!this.context) return;
      this.queue.push(samples);
      // Never more than half a second behind the module.
      let queued = this.queue.reduce((sum, block) => sum + block.length, -this.offset);
      while (queued > this.context.sampleRate / 2 && this.queue.length > 1) {
        queued -= this.queue.shift().length - this.offset;
        this.offset = 0;
      }
    }
    close() {
      if (!this.context) return;
      this.node.disconnect();
      this.context.close();
      this.context = null;
    }
  }

  const backButton = document.getElementById('back');

  async function startModule(name) {
    // Another courseware may be opened meanwhile: the module's changes belong to its own.
    const moduleFolder = folder;
    const moduleCourseware = coursewareName;
    dos.name = name;
    say('Starting ' + name + '…');
    if (test) {
      test.module = { name, chosenAt: test.lastKeyAt, handedAt: performance.now(), started: false,
                      frames: 0, keys: 0, ended: null, soundSamples: 0, soundPeak: 0, played: 0 };
    }
    let TupixDos;
    try {
      TupixDos = await needDos();
      await TupixDos.prepare();
    } catch (error) {
      const missing = error.reason === 'missing';
      moduleEnded(missing
          ? 'The menu started ' + name + ', a DOS program. This page was built without its ' +
            'DOS part, so modules do not run here.'
          : 'The menu started ' + name + ', a DOS program, but the page could not load its ' +
            'DOS part (' + error.message + '). Check the connection and start again.',
      { kind: missing ? 'missing' : 'unreachable', status: null });
      return;
    }
    const files = folderFiles(moduleFolder, '', new Map());
    const marker = randomMarker();
    const markerText = allocText(marker);
    const batchText = Module._tupix_dos_batch(markerText);
    const batch = Module.UTF8ToString(batchText);
    Module._free(batchText);
    Module._free(markerText);
    const sizeAt = Module._malloc(4);
    const guardAt = Module._tupix_dos_guard(sizeAt);
    const guard = Module.HEAPU8.slice(guardAt, guardAt + new Int32Array(Module.HEAPU8.buffer, sizeAt, 1)[0]);
    Module._free(sizeAt);
    dos.view = Module._tupix_module_open();
    sizeCanvas();
    backButton.hidden = false;
    let session;
    try {
      session = await TupixDos.start({
        files, module: name, batch, marker, guard, names: constants.dos,
        onFrame(pixels, width, height, bytesPerPixel) {
          if (!dos.view) return;
          const at = Module._malloc(pixels.length);
          Module.HEAPU8.set(pixels, at);
          Module._tupix_module_frame(dos.view, at, width, height, bytesPerPixel);
          Module._free(at);
          if (test) {
            test.module.frames += 1;
            if (test.module.firstFrame === undefined) test.module.firstFrame = performance.now();
          }
        },
        onSound: moduleSound,
      });
    } catch (error) {
      closeModuleView();
      moduleEnded('The module ' + name + ' could not be started: ' + error.message + '.',
                  { kind: 'failed', status: null });
      return;
    }
    dos.session = session;
    session.setPaused(document.hidden);
    if (test) test.moduleSession = session;
    if (test) {
      test.module.started = true;
      test.module.startedAt = performance.now();
    }
    say(name + ' is running. "Back to the courseware" ends it.');
    let outcome;
    try {
      outcome = await session.done;
    } catch (error) {
      outcome = { kind: 'unfinished', status: 1, changed: new Map(), removed: [] };
    }
    dos.session = null;
    closeModuleView();
    await Changes.keep(moduleCourseware, moduleFolder, outcome.changed, outcome.removed);
    if (test) test.module.ended = { kind: outcome.kind, status: outcome.status };
    if (folder !== moduleFolder) return;
    if (outcome.kind === 'handedBack' || outcome.kind === 'stopped') {
      start();
    } else if (outcome.kind === 'returned') {
      moduleEnded(name + ' has finished' +
                  (outcome.status ? ' (it returned ' + outcome.status + ')' : '') + '.', outcome);
    } else {
      moduleEnded(name + ' stopped before it had finished.', outcome);
    }
  }

  function allocText(text) {
    const size = text.length * 4 + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(text, at, size);
    return at;
  }

  function closeModuleView() {
    backButton.hidden = true;
    if (dos.audio) dos.audio.close();
    dos.audio = null;
    dos.keysDown.clear();
    if (dos.view) Module._tupix_module_close(dos.view);
    dos.view = 0;
  }

  function moduleEnded(text, outcome) {
    if (test && test.module) test.module.ended = { kind: outcome.kind, status: outcome.status };
    showEnd(text, 'The module ended.');
  }

  document.addEventListener('visibilitychange', () => {
    if (dos.session) dos.session.setPaused(document.hidden);
  });

  // ---- The files the modules changed: in the courseware's folder, kept, and offered back ----
  const filesButton = document.getElementById('files-button');
  const filesDialog = document.getElementById('files');
  const filesList = document.getElementById('files-list');
  const saveButton = document.getElementById('files-save');

  function writeInto(target, path, bytes) {
    const full = target + '/' + path;
    if (bytes === null) {
      try { Module.FS.unlink(full); } catch (error) { /* already gone */ }
      return;
    }
    const slash = full.lastIndexOf('/');
    Module.FS.mkdirTree(full.slice(0, slash));
    Module.FS.writeFile(full, bytes);
  }

  const Changes = {
    // The changes kept for `name` from earlier modules and visits, into the folder.
    async applyTo(name, target) {
      let kept = [];
      try {
        kept = await TupixChanges.list(name);
      } catch (error) {
        page.warn('the files the modules changed cannot be read: ' + error.message);
      }
      for (const { path, bytes } of kept) writeInto(target, path, bytes);
      showChanges(kept);
    },

    // What a module changed: into the folder for the next run, and kept for the next visit.
    async keep(name, target, changed, removed) {
      for (const [path, bytes] of changed) writeInto(target, path, bytes);
      for (const path of removed) writeInto(target, path, null);
      try {
        await TupixChanges.keep(name, changed, removed);
        showChanges(await TupixChanges.list(name));
      } catch (error) {
        page.warn('the files the modules changed cannot be kept: ' + error.message);
        const now = [...changed].map(([path, bytes]) => ({ path, bytes }))
            .concat(removed.map((path) => ({ path, bytes: null })));
        showChanges(now);
      }
    },
  };

  let shownChanges = [];
  function showChanges(kept) {
    shownChanges = kept;
    if (test) test.changes = kept.map(({ path, bytes }) => ({ path, size: bytes ? bytes.length : null }));
    filesButton.hidden = kept.length === 0;
    filesButton.textContent = 'Changed files (' + kept.length + ')';
    filesList.replaceChildren(...kept.map(({ path, bytes }) => {
      const item = document.createElement('li');
      if (bytes === null) {
        item.textContent = path + ': removed';
        return item;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes]));
      link.download = path.replace(/\//g, '_');
      link.textContent = 'Download';
      item.append(path + ': ' + bytes.length + ' bytes ', link);
      return item;
    }));
    saveButton.hidden = !window.showDirectoryPicker;
  }

  filesButton.addEventListener('click', () => filesDialog.showModal());
  document.getElementById('files-close').addEventListener('click', () => filesDialog.close());
  document.getElementById('files-forget').addEventListener('click', async () => {
    if (!confirm('Forget what the modules changed, and start this courseware as it was?')) return;
    await TupixChanges.forget(coursewareName).catch(() => {});
    location.reload();
  });
  // Chromium's File System Access: the changed files into a folder the user chooses and allows.
  saveButton.addEventListener('click', async () => {
    let directory;
    try {
      directory = await window.showDirectoryPicker({ id: 'tupix-courseware', mode: 'readwrite' });
    } catch (error) {
      return; // the user chose no folder
    }
    try {
      for (const { path, bytes } of shownChanges) {
        const parts = path.split('/');
        let at = directory;
        for (const part of parts.slice(0, -1)) at = await at.getDirectoryHandle(part, { create: bytes !== null });
        const name = parts[parts.length - 1];
        if (bytes === null) {
          await at.removeEntry(name).catch(() => {});
          continue;
        }
        const writable = await (await at.getFileHandle(name, { create: true })).createWritable();
        await writable.write(bytes);
        await writable.close();
      }
      say('The changed files are saved in ' + directory.name + '.');
    } catch (error) {
      say('The files could not all be saved: ' + error.message);
    }
  });

  // ---- Running ----
  function start() {
    if (running) return;
    endedBox.hidden = true;
    running = true;
    if (test) {
      test.runs += 1;
      test.ended = null;
      test.events.length = 0;
      test.shots = {};
      test.audio.length = 0;
    }
    say(folder === '/demo' ? 'The demo courseware. Type on the keyboard; "+" turns the page.'
                           : 'Your courseware.');
    canvas.focus();
    const flags = (muted ? constants.run.muted : 0) | (testMode ? constants.run.reportEvents : 0);
    run = Module.ccall('tupix_run', 'number', ['string', 'string', 'number'],
                       [folder, folderShown, flags], { async: true })
        .then(() => { running = false; }, (error) => {
          running = false;
          say('The program failed: ' + error);
        });
  }

  showMuted();
  createTupix({ tupixPage: page, print: (text) => console.log(text),
                printErr: (text) => console.warn(text) })
      .then((instance) => {
        Module = instance;
        constants = JSON.parse(instance.ccall('tupix_page_constants', 'string', [], []));
        instance.tupixPage = page;
        if (test) test.ready = performance.now();
        return Changes.applyTo(coursewareName, folder);
      })
      .then(() => {
        if (Module) start();
      })
      .catch((error) => say('The program could not be loaded: ' + error));
})();
