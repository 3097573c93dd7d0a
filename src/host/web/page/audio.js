// The page's sound, played on the audio thread by audio_worklet.js: the program's speaker,
// whose samples the program renders by index as far as they are final and the page passes on
// as they come, and a DOS module's speaker, whose samples the emulator pushes.

// How far behind the program's clock the program's samples are played, besides the output's
// own latency (baseLatency + outputLatency): the time a block has to come, late timers of a busy
// page included.
const kLeadMs = 35;
// While a stream is under way, the page takes what has become final this often, so that blocks
// keep coming while the program sleeps through a long tone.
const kPumpMs = 10;
// The output's clock moved against the page's by more than this (an output that skipped ahead as
// it started, or stalled): the stream is placed again. Its timestamps are steadier than that.
const kMoveMs = 3;
// A timestamp older than this is not the output's latest.
const kStampMs = 50;
// A module's samples come in the emulator's own blocks, played one after another.
const kModuleLeadMs = 50;
const kModuleMostMs = 500;  // never further behind the module than this

const workletUrl = new URL('./audio_worklet.js', import.meta.url);

// An audio context with the speaker's node on it, or an error (a browser without AudioWorklet,
// a page not served from a secure origin).
async function openSpeaker(rate, latencyHint, options) {
  const context = new AudioContext({ sampleRate: rate, latencyHint });
  try {
    if (!context.audioWorklet) {
      throw new Error('the browser plays sound only for a page served over https or from ' +
                      'this computer');
    }
    await context.audioWorklet.addModule(workletUrl);
    const node = new AudioWorkletNode(context, 'tupix-speaker', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: options });
    node.connect(context.destination);
    return { context, node };
  } catch (error) {
    context.close();
    throw error;
  }
}

export function createProgramAudio(app) {
  const audio = { opening: null, context: null, node: null, timer: 0, stream: null };

  // A stream: `zero` and `started`, the page's times (milliseconds) of the program's sample 0
  // and of the stream's first; `latency`, behind the program's clock; `from`, the context's time
  // when it started; `offset`, the frame of sample 0 as the worklet has it (null: none yet).

  // The frame of sample 0 by the output's timestamp (what it plays when, on the page's clock):
  // every sample `latency` behind the program's clock. Null until the output has played since
  // the stream started: an output that was resumed may skip ahead as it starts.
  function measuredOffset(stream) {
    const context = audio.context;
    const { contextTime, performanceTime } = context.getOutputTimestamp();
    if (context.state !== 'running' || !(contextTime > stream.from) ||
        !(performance.now() - performanceTime < kStampMs)) {
      return null;
    }
    return offsetFrom(stream, contextTime, performanceTime);
  }

  // The same by the context's clock and the latency the output says it has.
  function estimatedOffset(stream) {
    const context = audio.context;
    const latency = (context.baseLatency + (context.outputLatency || 0)) * 1000;
    return offsetFrom(stream, context.currentTime, performance.now() + latency);
  }

  // The stream's offset when it is to be given to the worklet with the next block: the worklet
  // holds a stream until it has its place, and moves it when the output's clock moves. An
  // output that has said nothing of itself by the time the stream's first sample is half its
  // lead behind is taken at its word.
  function placing(stream) {
    let offset = measuredOffset(stream);
    if (offset === null && stream.offset === null &&
        performance.now() - stream.started > kLeadMs / 2) {
      offset = estimatedOffset(stream);
    }
    if (offset === null) return undefined;
    const moved = kMoveMs * audio.context.sampleRate / 1000;
    if (stream.offset !== null && Math.abs(offset - stream.offset) <= moved) return undefined;
    stream.offset = offset;
    return offset;
  }

  function offsetFrom(stream, contextTime, performanceTime) {
    return Math.round((contextTime + (stream.zero + stream.latency - performanceTime) / 1000) *
                      audio.context.sampleRate);
  }

  // Browsers allow sound only after a gesture: the first key or click opens the output.
  function start() {
    if (audio.opening || !app.Module) return;
    const rate = app.constants.sampleRate;
    // The shortest buffer the browser has: its latency is the listener's.
    audio.opening = openSpeaker(rate, 0, { queued: false })
        .then(({ context, node }) => {
          audio.context = context;
          audio.node = node;
          node.port.onmessage = (event) => {
            if (app.probe) app.probe.audioReport(event.data, context);
          };
          // A sound under way starts now; none, and the output rests until one does.
          pump();
          if (!audio.timer) context.suspend();
        }, (error) => app.warn('no sound: ' + error.message));
  }

  function pump() {
    if (app.host && app.Module._tupix_sound_pump(app.host)) return;
    rest();
  }

  // No stream: no timer, and the audio thread stops.
  function rest() {
    if (!audio.timer) return;
    clearInterval(audio.timer);
    audio.timer = 0;
    audio.context.suspend();
    if (app.probe) app.probe.audioRested();
  }

  return {
    start,
    // Samples of the program's speaker: `count` 16-bit samples at `pointer` in the program's
    // memory, the first of them at sample index `first`, due on the program's clock `age`
    // milliseconds ago; `start` begins a stream. False when there is no output to take them.
    play(first, pointer, count, age, start) {
      if (!audio.node) return false;
      const given = new Int16Array(app.Module.HEAPU8.buffer, pointer, count);
      const samples = new Float32Array(count);
      for (let i = 0; i < count; ++i) samples[i] = given[i] / 32768;
      const context = audio.context;
      if (start || !audio.stream) {
        context.resume();
        const zero = performance.now() - age - first * 1000 / context.sampleRate;
        audio.stream = {
          zero,
          started: zero + first * 1000 / context.sampleRate,
          latency: kLeadMs + (context.baseLatency + (context.outputLatency || 0)) * 1000,
          from: context.currentTime,
          offset: null,
        };
      }
      const block = { first, samples, start, offset: placing(audio.stream) };
      if (app.probe) app.probe.audioBlock(first, kLeadMs, given, block.offset);
      audio.node.port.postMessage(block, [samples.buffer]);
      if (!audio.timer) audio.timer = setInterval(pump, kPumpMs);
      return true;
    },
    keyPressed: start,
    // The run is over: its stream with it.
    stop: rest,
    state: () => (audio.context ? audio.context.state : 'none'),
  };
}

// A DOS module's speaker: the emulator pushes blocks of samples, played in turn on a context of
// the emulator's rate, closed with the module.
export class ModuleAudio {
  constructor(rate, warn) {
    this.open = null;
    this.waiting = [];  // blocks pushed while the output opens
    this.closed = false;
    const options = { lead: Math.round(rate * kModuleLeadMs / 1000),
                      most: Math.round(rate * kModuleMostMs / 1000), queued: true };
    openSpeaker(rate, 'interactive', options).then((speaker) => {
      if (this.closed) {
        speaker.context.close();
        return;
      }
      this.open = speaker;
      for (const samples of this.waiting) this.push(samples);
      this.waiting = null;
    }, (error) => {
      warn('no sound: ' + error.message);
      this.waiting = null;
    });
  }

  push(samples) {
    // A copy goes to the audio thread: the emulator's array stays its own.
    if (this.open) this.open.node.port.postMessage({ samples });
    else if (this.waiting && !this.closed) this.waiting.push(samples);
  }

  close() {
    this.closed = true;
    if (this.open) this.open.context.close();
    this.open = null;
  }
}
