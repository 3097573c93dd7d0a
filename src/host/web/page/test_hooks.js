// Loaded only with ?test: what the run did, kept in window.tupixTest for a test driver or a
// measurement, and the page's calls that fill it in.

export function createProbe(app) {
  const test = { runs: 0, events: [], shots: {}, ended: null, audio: [], warnings: [],
                 firstDraw: null, keyAt: null, lastKeyAt: null, keyToDraw: [], waits: 0,
                 audioReports: [], audioRests: 0,
                 module: null, moduleSession: null, changes: [],
                 screenText: '', announcements: [], copied: [],
                 audioState: () => app.audio.state() };
  window.tupixTest = test;

  return {
    loaded() {
      test.ready = performance.now();
    },
    runStarted() {
      test.runs += 1;
      test.ended = null;
      test.events.length = 0;
      test.shots = {};
      test.audio.length = 0;
      test.audioReports.length = 0;
    },
    waited() {
      test.waits += 1;
    },
    // Timings for measurements: when the first picture was drawn, and from each key to the
    // draw that follows it (milliseconds since the page was opened).
    drawn() {
      const now = performance.now();
      if (test.firstDraw === null) test.firstDraw = now;
      if (test.keyAt !== null) test.keyToDraw.push(now - test.keyAt);
      test.keyAt = null;
    },
    keyDown(timeStamp) {
      test.keyAt = test.lastKeyAt = timeStamp;
    },
    event(tick, line) {
      test.events.push(tick + ' ' + line);
      // The screen of a wait, as the canvas shows it now: the program may go on drawing.
      const shown = /^shown (\d+)$/.exec(line);
      if (shown) test.shots[shown[1]] = app.screen.image();
    },
    screenText(text, announcement) {
      test.screenText = text;
      if (announcement) test.announcements.push(announcement);
    },
    copied(text) {
      test.copied.push(text);
    },
    warned(text) {
      test.warnings.push(text);
    },
    ended(end) {
      test.ended = end;
    },
    // The program's samples as given to the audio worklet (`lead`: how far behind the program's
    // clock they play, in milliseconds, besides the output's latency; `offset`: where they play
    // from this block on, when it moves: sample i at the context's frame i + offset), when they
    // were given, and what the worklet said it did with them, with the context's clocks then.
    audioBlock(first, lead, samples, offset) {
      test.audio.push({ first, lead, samples: Array.from(samples), offset, at: performance.now() });
    },
    audioReport(report, context) {
      const stamp = context.getOutputTimestamp();
      test.audioReports.push(Object.assign({
        at: performance.now(), currentTime: context.currentTime, contextTime: stamp.contextTime,
        performanceTime: stamp.performanceTime, baseLatency: context.baseLatency,
        outputLatency: context.outputLatency || 0, sampleRate: context.sampleRate }, report));
    },
    audioRested() {
      test.audioRests += 1;
    },
    changes(kept) {
      test.changes = kept.map(({ path, bytes }) => ({ path, size: bytes ? bytes.length : null }));
    },
    moduleChosen(name) {
      test.module = { name, chosenAt: test.lastKeyAt, handedAt: performance.now(), started: false,
                      frames: 0, keys: 0, ended: null, soundSamples: 0, soundPeak: 0, played: 0 };
    },
    moduleStarted(session) {
      test.moduleSession = session;
      test.module.started = true;
      test.module.startedAt = performance.now();
    },
    moduleFrame() {
      test.module.frames += 1;
      if (test.module.firstFrame === undefined) test.module.firstFrame = performance.now();
    },
    moduleKey() {
      test.module.keys += 1;
    },
    moduleSound(samples, played) {
      test.module.soundSamples += samples.length;
      for (const v of samples) test.module.soundPeak = Math.max(test.module.soundPeak, Math.abs(v));
      if (played) test.module.played += samples.length;
    },
    moduleEnded(outcome) {
      if (test.module) test.module.ended = { kind: outcome.kind, status: outcome.status };
    },
  };
}
