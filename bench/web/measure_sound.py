"""Measures the page's speaker in headless Chromium while the demo's animation plays its tune:
how far behind the program's clock each tone is heard, whether any tone is heard off its place,
and the processor time of all the browser's processes during the tune and at rest after it.

    /usr/bin/python3 bench/web/measure_sound.py [--runs N] [--busy] [--web DIR] [build]

--runs: how many times the tune is played, each in a fresh browser (default 20); --busy: one
process spins on a core all the while; --web: the page to measure (default BUILD/web), so that
an older build of the page can be measured the same way. Needs the native program and the demo
(BUILD/tupix, BUILD/demo) for the tune's reference.

Latency: the program's clock is found from the page's events (each traced at its tick or
later: the earliest time less tick is tick 0 on the page's clock). A tone that starts at tick T
is due then; it is heard when its first sample leaves the output, as the output's timestamp
(AudioContext.getOutputTimestamp, which counts baseLatency and outputLatency) maps that sample's
frame to the page's clock. For the page before the worklet (a ScriptProcessor), a block is heard
`lead` after it was filled, `lead` being what the page computed from the same timestamp.

Off its place: what the output played, rebuilt from the blocks (by the frame each sample was
given, less the samples the worklet reported late; or, for a ScriptProcessor, one block after
another), and each tone's onset in it against the tone before: a gap that differs from the
native sound file's by more than a sample, or a tone missing, counts."""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
sys.path.insert(0, HERE)
import browser  # noqa: E402

TICK_MS = 2048 * 1000 / 1193180
RATE = 48000
THRESHOLD = 2000  # as the browser tests find onsets

# The page's test record, with the page's time of each event and block added: the page keeps the
# tick alone.
RECORD_TIMES = """Object.defineProperty(window, 'tupixTest', { configurable: true,
  get() { return this.tupixTestRecord; },
  set(test) {
    test.eventTimes = [];
    const push = test.events.push;
    test.events.push = function (...lines) {
      test.eventTimes.push(performance.now());
      return push.apply(this, lines);
    };
    const pushBlock = test.audio.push;
    test.audio.push = function (...blocks) {
      for (const block of blocks) if (block.at === undefined) block.at = performance.now();
      return pushBlock.apply(this, blocks);
    };
    this.tupixTestRecord = test;
  } });"""


def sample_at(tick):
    return (tick * 2048 * RATE + 1193179) // 1193180


def onsets(samples, first=0):
    found, quiet = [], 10 ** 9
    for i, value in enumerate(samples):
        if abs(value) >= THRESHOLD:
            if quiet >= 240:
                found.append(first + i)
            quiet = 0
        else:
            quiet += 1
    return found


def play_tune(b, url):
    """Pages to the animation, plays its tune once, and waits for the sound to end; the page's
    record and the processor time the browser took from the key to the next page."""
    b.navigate(url)
    for n in range(1, 6):
        b.wait_for("window.tupixTest && tupixTest.events.some(e => e.endsWith(' shown %d'))" % n,
                   "page %d" % n)
        b.key("+")
    b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 6'))", "the animation")
    cpu_before, wall_before = process_tree_cpu(b.pid), time.monotonic()
    b.key("+")
    b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 7'))", "the page after it")
    cpu = (process_tree_cpu(b.pid) - cpu_before) / (time.monotonic() - wall_before) * 100
    worklet = b.evaluate("tupixTest.audioReports !== undefined")
    if worklet:
        b.wait_for("tupixTest.audioRests > 0", "the sound's end")
    else:
        time.sleep(1.5)  # the ScriptProcessor's page closed its context after a second
    record = b.evaluate("({ events: tupixTest.events, times: tupixTest.eventTimes,"
                        " blocks: tupixTest.audio, reports: tupixTest.audioReports || null })")
    return record, cpu


def clock_start(record):
    return min(t - int(e.split()[0]) * TICK_MS for e, t in zip(record["events"], record["times"]))


def tone_ticks(record):
    return [int(e.split()[0]) for e in record["events"]
            if e.split()[1] == "tone" and e.split()[2] != "0"]


def heard_worklet(record):
    """The samples the worklet played, by frame; when each frame left the output; its
    latency figures."""
    # Each block plays by the offset last given, or, while a stream waits for its place, by
    # the one that places it.
    offsets, offset = [], None
    for block in record["blocks"]:
        if block.get("offset") is not None:
            offset = block["offset"]
            offsets = [offset if o is None else o for o in offsets]
        offsets.append(offset)

    def frame_of(index):
        frame = None
        for block, offset in zip(record["blocks"], offsets):
            if block["first"] > index:
                break
            if offset is not None:
                frame = index + offset
        return frame

    heard = {}
    for block, offset in zip(record["blocks"], offsets):
        for i, value in enumerate(block["samples"]):
            heard[block["first"] + i + offset] = value
    # What came too late was not played; the page had set the offsets before.
    for report in record["reports"]:
        if "late" in report:
            moved = frame_of(report["late"]) - report["late"]
            for index in range(report["late"], report["to"]):
                heard.pop(index + moved, None)
    stamps = [r for r in record["reports"] if r["performanceTime"] > 0]
    stamp = stamps[-1]

    def leaves(frame):
        # By the output's timestamp taken nearest that frame: the output's clock may move.
        stamp = min(stamps, key=lambda r: abs(r["contextTime"] - frame / RATE))
        return stamp["performanceTime"] + (frame / RATE - stamp["contextTime"]) * 1000

    device = (stamp["baseLatency"] + stamp["outputLatency"]) * 1000
    return heard, lambda index: frame_of(index) is not None and leaves(frame_of(index)) or None, \
        device


def heard_script_processor(record):
    """The ScriptProcessor's blocks, one after another as it played them."""
    heard, frame, starts = {}, 0, []
    for block in record["blocks"]:
        for i, value in enumerate(block["samples"]):
            heard[frame + i] = value
        starts.append((block["first"], len(block["samples"]), block["at"] + block["lead"]))
        frame += len(block["samples"])

    def leaves(index):
        for first, count, at in starts:
            if first <= index < first + count:
                return at + (index - first) * 1000 / RATE
        return None

    return heard, leaves, None


def measure_run(record, native_gaps):
    start = clock_start(record)
    ticks = tone_ticks(record)[:8]
    if record["reports"] is not None:
        heard, leaves, device = heard_worklet(record)
    else:
        heard, leaves, device = heard_script_processor(record)
    latencies = [leaves(sample_at(t)) - (start + t * TICK_MS) for t in ticks
                 if leaves(sample_at(t)) is not None]
    frames = sorted(heard)
    samples = [0] * (frames[-1] - frames[0] + 1)
    for frame, value in heard.items():
        samples[frame - frames[0]] = value
    found = onsets(samples, frames[0])[:8]
    gaps = [b - a for a, b in zip(found, found[1:])]
    off = sum(1 for gap, native in zip(gaps, native_gaps) if abs(gap - native) > 1)
    off += max(0, 8 - len(found))
    late = sum(r["to"] - r["late"] for r in record["reports"] or [] if "late" in r)
    return latencies, off, late, device


def process_tree_cpu(root):
    from measure_page import process_tree_cpu as cpu
    return cpu(root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--busy", action="store_true")
    parser.add_argument("--web")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.setdefault("TUPIX_WEB_DIR", args.web or os.path.join(build, "web"))
    os.environ.setdefault("TUPIX_BINARY", os.path.join(build, "tupix"))
    os.environ.setdefault("TUPIX_DEMO_DIR", os.path.join(build, "demo"))
    import web_test

    out, _, _ = web_test.run_native(os.environ["TUPIX_DEMO_DIR"], "+ + + + +")
    native = web_test.native_onsets(os.path.join(out, "speaker.wav"))
    native_gaps = [b - a for a, b in zip(native, native[1:])]

    busy = None
    if args.busy:
        busy = subprocess.Popen([sys.executable, "-c", "while True: pass"])
    server = browser.StaticServer(os.environ["TUPIX_WEB_DIR"])
    url = server.url("index.html?test")
    latencies, offs, lates, cpus, devices = [], [], [], [], []
    rest = None
    try:
        for run in range(args.runs):
            b = browser.Browser()
            try:
                b.call("Page.addScriptToEvaluateOnNewDocument", source=RECORD_TIMES)
                record, cpu = play_tune(b, url)
                if run == 0:
                    time.sleep(2)
                    rest = []
                    for _ in range(3):
                        before = process_tree_cpu(b.pid)
                        time.sleep(10)
                        rest.append((process_tree_cpu(b.pid) - before) / 10 * 100)
            finally:
                b.close()
            run_latencies, off, late, device = measure_run(record, native_gaps)
            latencies += run_latencies
            offs.append(off)
            lates.append(late)
            cpus.append(cpu)
            if device is not None:
                devices.append(device)
            print("run %2d: latency %s ms, %d tones off, %d samples late, CPU %.0f%%"
                  % (run + 1, "/".join("%.1f" % v for v in run_latencies), off, late, cpu),
                  flush=True)
    finally:
        server.close()
        if busy:
            busy.terminate()
            busy.wait()
    print("Page: %s%s; load average before the end %s" % (
        os.environ["TUPIX_WEB_DIR"], ", one core busy" if args.busy else "",
        " ".join("%.1f" % v for v in os.getloadavg())))
    print("Program to ear, every tone of %d runs: median %.1f ms, min %.1f, max %.1f%s" % (
        args.runs, statistics.median(latencies), min(latencies), max(latencies),
        "; the output's own latency (base + output) %.1f ms" % statistics.median(devices)
        if devices else ""))
    print("Tones off their place: %d in %d runs (%d runs with any); samples late: %d"
          % (sum(offs), args.runs, sum(1 for o in offs if o), sum(lates)))
    print("CPU of all browser processes, %% of a core: during the tune median %.0f%% (%.0f-%.0f), "
          "at rest after it %s%% (windows of 10 s)"
          % (statistics.median(cpus), min(cpus), max(cpus), "/".join("%.1f" % v for v in rest)))


if __name__ == "__main__":
    main()
