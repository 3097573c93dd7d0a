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
      if (performance.getEntriesByName('tupix-first-picture').length === 0)
        performance.mark('tupix-first-picture');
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
    ended(kind, statusCode, module, report) {
      if (restartAfterStop) {
        restartAfterStop = false;
        run.then(start);
        return;
      }
      if (test) test.ended = { kind, status: statusCode, module, report };
      let text;
      if (kind === 'handover') {
        text = 'The menu started the module ' + module +
            '. Modules are programs of their own, and they do not run in a browser.';
      } else if (kind === 'fatal') {
        text = 'The program stopped: ' + report + '.';
      } else {
        text = 'The courseware has ended.';
      }
      endedText.textContent = text;
      endedBox.hidden = false;
      say(kind === 'fatal' ? 'The program ended with an error.' : 'The program ended.');
      document.getElementById('again').focus();
    },
  };

  function timeStamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds());
  }

  // ---- The canvas ----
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
      canvas.width = width;
      canvas.height = height;
    }
    if (page.host) Module._tupix_resized(page.host, width, height);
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
    if (!page.host) return;
    // Keys typed into the page's own controls stay theirs.
    if (event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement)
      return;
    // The audio context is made once the program has had the key: making one takes a while.
    if (down) {
      setTimeout(() => {
        startAudio();
        if (audio.context && audio.context.state === 'suspended') audio.context.resume();
      });
    }
    // Called directly, not through ccall: the program is asleep in the middle of its run, and
    // ccall would take this call for the end of that run.
    if (!keyText.code) {
      keyText.code = Module._malloc(kKeyTextBytes);
      keyText.key = Module._malloc(kKeyTextBytes);
    }
    Module.stringToUTF8(event.code || '', keyText.code, kKeyTextBytes);
    Module.stringToUTF8(event.key || '', keyText.key, kKeyTextBytes);
    if (test && down) test.keyAt = event.timeStamp;
    const took = Module._tupix_key_event(page.host, down ? 1 : 0, keyText.code, keyText.key,
        modifierBits(event), event.repeat ? 1 : 0);
    if (took) event.preventDefault();
  }
  document.addEventListener('keydown', (event) => keyEvent(event, true));
  document.addEventListener('keyup', (event) => keyEvent(event, false));
  stage.addEventListener('pointerdown', () => {
    startAudio();
    canvas.focus();
  });

  // ---- Buttons ----
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  soundButton.addEventListener('click', () => {
    startAudio();
    if (page.host) {
      Module._tupix_toggle_mute(page.host);
    } else {
      page.setMuted(!muted);
    }
    canvas.focus();
  });
  document.getElementById('screenshot').addEventListener('click', () => {
    if (page.host) Module._tupix_screenshot(page.host);
    canvas.focus();
  });
  document.getElementById('again').addEventListener('click', () => run.then(start));

  // ---- The courseware: the demo built in, or the user's own folder ----
  async function useFiles(files) {
    const chosen = files.filter((entry) => entry.file.size <= 16 * 1024 * 1024);
    if (chosen.length === 0) return;
    const target = '/courseware' + (++folderCount);
    Module.FS.mkdirTree(target);
    for (const { name, file } of chosen) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile(target + '/' + name, bytes);
    }
    folder = target;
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
    for (const file of event.target.files) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      const name = parts.length <= 2 ? parts[parts.length - 1] : '';
      if (topLevel(name)) files.push({ name, file });
    }
    event.target.value = '';
    useFiles(files);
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
    useFiles(files);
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
    run = Module.ccall('tupix_run', 'number', ['string', 'number'], [folder, flags], { async: true })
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
        start();
      })
      .catch((error) => say('The program could not be loaded: ' + error));
})();
