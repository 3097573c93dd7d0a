// The page's sound: the program's speaker, whose samples the program renders a block at a time,
// and a DOS module's speaker, whose samples the emulator pushes.

const kAudioBlock = 512;

export function createProgramAudio(app) {
  const audio = { context: null, processor: null, buffer: 0, first: 0, started: false };

  // Browsers allow sound only after a gesture: the first key or click starts it.
  function start() {
    if (audio.started || !app.Module) return;
    audio.started = true;
    audio.buffer = app.Module._malloc(kAudioBlock * 2);
    audio.first = app.Module._malloc(8);
    open();
  }

  function open() {
    if (audio.context) {
      audio.context.resume();
      return;
    }
    try {
      audio.context =
          new AudioContext({ sampleRate: app.constants.sampleRate, latencyHint: 'interactive' });
    } catch (error) {
      app.warn('no sound: ' + error.message);
      audio.context = null;
      return;
    }
    const context = audio.context;
    const Module = app.Module;
    audio.processor = context.createScriptProcessor(kAudioBlock, 0, 1);
    audio.processor.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      if (!app.host || audio.context !== context) {
        out.fill(0);
        return;
      }
      // When this block will be heard, on the page's clock.
      const stamp = context.getOutputTimestamp();
      const now = performance.now();
      const lead = stamp.performanceTime > 0
          ? stamp.performanceTime + (event.playbackTime - stamp.contextTime) * 1000 - now
          : (context.baseLatency + (context.outputLatency || 0)) * 1000;
      const keep = Module._tupix_audio_fill(app.host, audio.buffer, out.length, lead, audio.first);
      const samples = new Int16Array(Module.HEAPU8.buffer, audio.buffer, out.length);
      for (let i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
      if (keep && app.probe) {
        app.probe.audioBlock(new Float64Array(Module.HEAPU8.buffer, audio.first, 1)[0], lead,
                             samples);
      }
      if (!keep) close();
    };
    audio.processor.connect(context.destination);
  }

  function close() {
    if (!audio.context) return;
    audio.processor.disconnect();
    audio.context.close();
    audio.context = null;
    audio.processor = null;
  }

  return {
    start,
    // A suspended audio context still costs the browser's audio processes as much as a
    // running one: silence closes it, and sound makes a new one (the page has had its gesture).
    resume() {
      if (audio.started) open();
    },
    // After a key: a context the browser made wait for a gesture may start now.
    keyPressed() {
      start();
      if (audio.context && audio.context.state === 'suspended') audio.context.resume();
    },
    close,
    state: () => (audio.context ? audio.context.state : 'none'),
  };
}

// A DOS module's speaker: the emulator pushes blocks of samples, played in turn.
export class ModuleAudio {
  constructor(rate, warn) {
    this.queue = [];
    this.offset = 0;
    try {
      this.context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (error) {
      warn('no sound: ' + error.message);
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
