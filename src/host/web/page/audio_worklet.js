// The page's speaker on the audio thread (loaded by audio.js with addModule): it plays the
// blocks of samples the page posts, each sample at the frame its index gives, and silence where
// none has come. Two feeds, told by the node's options:
// - timed (the program's speaker): blocks { first, samples, start, offset }. Sample `index`
//   plays at frame `index + offset`; the page gives the offset soon after a stream's first block
//   (`start`), which the stream waits for, and moves it when the output's clock moves against
//   the page's. A sample that comes after its frame is not played, so a late block never moves
//   the tones after it.
// - queued (a DOS module's speaker, pushed as the emulator makes it): blocks { samples } play one
//   after another. After running dry the next block starts `lead` frames after it arrives; with
//   more than `most` frames waiting, the oldest are dropped.
// What it did goes back to the page on the port, for a test or a measurement: { placed: offset }
// when a timed stream's offset is set, { late: from, to } for samples that came after their
// frame, { dry: index } when the samples run out before `index`.

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { queued, lead, most } = options.processorOptions;
    this.queued = queued;
    this.lead = lead;
    this.most = most;
    this.blocks = [];    // each { first, samples, at: the index of its next sample to play }
    this.offset = null;  // a sample's frame less its index; null while there is no stream
    this.tail = 0;       // queued: the index after the last sample queued
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(block) {
    if (this.queued) {
      block.first = this.tail;
      this.tail += block.samples.length;
    } else {
      if (block.start) {
        this.blocks.length = 0;
        this.offset = null;
      }
      if (block.offset !== undefined) {
        this.offset = block.offset;
        this.port.postMessage({ placed: block.offset });
      }
    }
    block.at = block.first;
    this.blocks.push(block);
    if (this.queued) this.dropOverMost();
  }

  dropOverMost() {
    const waiting = () => this.tail - this.blocks[0].at;
    if (waiting() <= this.most) return;
    while (this.blocks.length > 1 && waiting() > this.most) this.blocks.shift();
    this.offset = null;  // what is left starts afresh, a lead from now
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    out.fill(0);
    if (!this.blocks.length) return true;
    if (this.offset === null) {
      if (!this.queued) return true;
      this.offset = currentFrame + this.lead - this.blocks[0].at;
    }
    const from = currentFrame - this.offset;  // the index that out[0] plays
    const to = from + out.length;
    while (this.blocks.length) {
      const block = this.blocks[0];
      const end = block.first + block.samples.length;
      if (block.at < from) {
        const missed = Math.min(end, from);
        if (!this.queued && missed > block.at) {
          this.port.postMessage({ late: block.at, to: missed });
        }
        block.at = missed;
      }
      if (block.at >= to) break;
      const stop = Math.min(end, to);
      if (stop > block.at) {
        const part = block.samples.subarray(block.at - block.first, stop - block.first);
        out.set(part, block.at - from);
      }
      block.at = stop;
      if (stop < end) break;
      this.blocks.shift();
      if (this.blocks.length) continue;
      if (this.queued) this.offset = null;
      else this.port.postMessage({ dry: end });
    }
    return true;
  }
}

registerProcessor('tupix-speaker', SpeakerProcessor);
