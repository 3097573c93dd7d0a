"""Measures the page for web browsers in headless Chromium: its size (and its DOS part's), how soon
the first picture is there (on a first visit, and on a second from the service worker's cache),
the processor time of all the browser's processes while the page waits, the tune's onsets against
the native program's, and the time from a key to the canvas.

    /usr/bin/python3 bench/web/measure_page.py build

Needs the built page (build/web), the native program and the demo (build/tupix, build/demo)."""

import gzip
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import browser  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
WEB = os.path.join(BUILD, "web")
os.environ.setdefault("TUPIX_WEB_DIR", WEB)
os.environ.setdefault("TUPIX_BINARY", os.path.join(BUILD, "tupix"))
os.environ.setdefault("TUPIX_DEMO_DIR", os.path.join(BUILD, "demo"))
import web_test  # noqa: E402

TICKS_TO_SAMPLES = 2048 * 48000 / 1193180


def sizes():
    """The page's first download (its own folder) and the DOS part (dos/), fetched only for
    modules."""
    for folder, what in ((WEB, "the page"), (os.path.join(WEB, "dos"), "the DOS part")):
        if not os.path.isdir(folder):
            continue
        total_raw = total_gz = 0
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            data = open(path, "rb").read()
            packed = len(gzip.compress(data, 9))
            total_raw += len(data)
            total_gz += packed
            print("  %-16s %8d bytes, gzip -9 %7d" % (name, len(data), packed))
        print("  %-16s %8d bytes, gzip -9 %7d" % ("all of " + what, total_raw, total_gz))


def process_tree_cpu(root):
    """Seconds of processor time of `root` and all its descendants."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    stats = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(pid))
        stats[int(pid)] = (int(fields[11]) + int(fields[12])) / ticks
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += stats.get(pid, 0.0)
        todo.extend(children.get(pid, []))
    return total


def cpu_over(b, seconds=10):
    before = process_tree_cpu(b.pid)
    time.sleep(seconds)
    return (process_tree_cpu(b.pid) - before) / seconds * 100


def cpu_windows(b, count=3):
    """Per cent of one core over `count` windows of 10 s: the browser's own background work
    makes single windows noisy."""
    return "/".join("%.1f" % cpu_over(b) for _ in range(count))


FIRST_PICTURE = "performance.getEntriesByName('tupix-first-picture')[0]?.startTime"
# Settled after a visit: the DOS part fetched (the demo has DOS modules) and, where the page has a
# service worker, the worker serving the page with every file kept.
SETTLED = """(async () => {
  if (!performance.getEntriesByType('resource').some((r) => r.name.endsWith('/dos/wdosbox.wasm')))
    return false;
  if (!%s) return true;
  if (!navigator.serviceWorker.controller) return false;
  let kept = 0;
  for (const name of await caches.keys()) kept += (await (await caches.open(name)).keys()).length;
  return kept >= %d;
})()"""


def first_picture(server, runs=7):
    """The first picture after navigation on a first visit (a fresh browser) and on the second
    visit of the same browser, once the first has settled; medians of `runs` browsers."""
    worker = os.path.exists(os.path.join(WEB, "service_worker.js"))
    # The worker keeps every file of the page but itself and the source maps.
    files = sum(1 for _, _, names in os.walk(WEB) for name in names
                if not name.endswith(".map")) - (1 if worker else 0)
    settled = SETTLED % ("true" if worker else "false", files)
    firsts, seconds = [], []
    for _ in range(runs):
        b = browser.Browser()
        try:
            b.navigate(server.url("index.html"))
            firsts.append(b.wait_for(FIRST_PICTURE, "the first picture"))
            b.wait_for(settled, "the first visit settled", await_promise=True)
            b.navigate("about:blank")
            b.wait_for("location.href === 'about:blank'", "the blank page")
            b.navigate(server.url("index.html"))
            seconds.append(b.wait_for(FIRST_PICTURE, "the first picture of the second visit"))
        finally:
            b.close()
    for what, values in (("first visit", firsts), ("second visit", seconds)):
        print("First picture after navigation, %s%s: median %.0f ms of %s" %
              (what, " (from the service worker's cache)" if worker and values is seconds else "",
               statistics.median(values), ["%.0f" % v for v in values]))


def main():
    print("Sizes:")
    sizes()
    server = browser.StaticServer(WEB)
    url = server.url("index.html?test")
    try:
        first_picture(server)

        b = browser.Browser()
        try:
            b.navigate("about:blank")
            time.sleep(2)
            blank = cpu_windows(b)
            b.navigate(url)
            b.wait_for("window.tupixTest && tupixTest.events.some(e => e.endsWith(' shown 1'))",
                       "the first page")
            b.key("+")
            b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 2'))", "a page")
            time.sleep(3)  # the audio context closes after a second of silence
            waits = b.evaluate("tupixTest.waits")
            at_page = cpu_windows(b)
            woke = b.evaluate("tupixTest.waits") - waits
            for key in ("Escape",):
                b.key(key)
            b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 3'))", "the menu")
            time.sleep(3)
            at_menu = cpu_windows(b)
            print("CPU of all browser processes, %% of a core in windows of 10 s: blank page %s, "
                  "waiting at a page %s (the program woke %d times), at the menu %s"
                  % (blank, at_page, woke, at_menu))
            lat = b.evaluate("tupixTest.keyToDraw")
            print("Key to canvas (keydown event to the draw it causes): %s ms" %
                  ", ".join("%.1f" % v for v in lat))
        finally:
            b.close()

        # The tune: each onset against the sample its tone's tick says, page and native.
        out, _, trace = web_test.run_native(os.environ["TUPIX_DEMO_DIR"], "+ + + + +")
        native = web_test.native_onsets(os.path.join(out, "speaker.wav"))
        native_ticks = [int(t.split()[0]) for t in trace if " tone " in t and t.split()[2] != "0"]
        b = browser.Browser()
        try:
            b.navigate(url)
            for n in range(1, 6):
                b.wait_for("window.tupixTest && tupixTest.events.some(e => e.endsWith(' shown %d'))"
                           % n, "page %d" % n)
                b.key("+")
            b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 6'))", "the animation")
            b.key("+")
            b.wait_for("tupixTest.events.some(e => e.endsWith(' shown 7'))", "the next page")
            time.sleep(1)
            blocks = b.evaluate("tupixTest.audio")
            tones = [e.split() for e in b.evaluate("tupixTest.events") if " tone " in e]
            page_ticks = [int(t[0]) for t in tones if t[2] != "0"]
            page = web_test.page_onsets(blocks)
            leads = [blk["lead"] for blk in blocks]
        finally:
            b.close()
        page_err = [o - round(t * TICKS_TO_SAMPLES) for o, t in zip(page, page_ticks)]
        native_err = [o - round(t * TICKS_TO_SAMPLES) for o, t in zip(native, native_ticks)]
        print("Tune onsets, samples after their tick's sample: page %s, native %s" %
              (page_err, native_err))
        print("Audio output lead (block asked for to block heard): median %.1f ms, max %.1f ms"
              % (statistics.median(leads), max(leads)))
    finally:
        server.close()


if __name__ == "__main__":
    main()
