"""Measures the page's DOS modules in headless Chromium: the time from the menu's Enter to the
module's first frame (the emulator prepared after the first picture, and not), and the processor
time of all the browser's processes while a module waits for a key, paused as in a hidden tab,
and after it ended; and the same module in the desktop's DOSBox for comparison.

    /usr/bin/python3 bench/web/measure_modules.py build

Needs the built page with its DOS part (build/web), the native program, the demo and nasm."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import measure_page  # noqa: E402  (finds the build and the page, as it does for itself)
import browser  # noqa: E402
import web_test  # noqa: E402

WEB = measure_page.WEB


def courseware(scratch):
    """The demo with a NUMO.EXE that shows a line and waits for a key."""
    folder = os.path.join(scratch, "course")
    shutil.copytree(os.environ["TUPIX_DEMO_DIR"], folder)
    subprocess.run(["nasm", "-f", "bin", "-I", web_test.DOS_INCLUDE + "/", "-o",
                    os.path.join(folder, "NUMO.EXE"),
                    os.path.join(web_test.WEB_MODULES, "key_status.asm")], check=True)
    return folder


def choose_module(b, server, folder, query=""):
    b.navigate(server.url("index.html?test" + query))
    b.wait_for("window.tupixTest && tupixTest.events.some(e => e.endsWith(' shown 1'))", "run")
    document = b.call("DOM.getDocument")["root"]["nodeId"]
    node = b.call("DOM.querySelector", nodeId=document, selector="#folder")["nodeId"]
    b.call("DOM.setFileInputFiles", nodeId=node, files=[folder])
    b.wait_for("tupixTest.runs > 1 && tupixTest.events.some(e => e.endsWith(' shown 1'))", "own")
    if "nodosprefetch" not in query:
        # The emulator is prepared a moment after the first picture, when the page is idle.
        b.wait_for("performance.getEntriesByType('resource').some(r => r.name.endsWith("
                   "'wdosbox.wasm') && r.responseEnd > 0)", "the DOS part")
        time.sleep(1.5)
    for key in ("Escape", " ", "Enter"):
        b.key(key)
    b.wait_for("tupixTest.module && tupixTest.module.frames > 0", "the module's frame")
    return b.evaluate("tupixTest.module.firstFrame - tupixTest.module.chosenAt")


def main():
    scratch = tempfile.mkdtemp(prefix="tupix-measure-")
    server = browser.StaticServer(WEB)
    try:
        folder = courseware(scratch)
        for query, what in (("", "prepared after the first picture"),
                            ("&nodosprefetch", "fetched and compiled on Enter")):
            times = []
            for _ in range(5):
                b = browser.Browser()
                try:
                    times.append(choose_module(b, server, folder, query))
                finally:
                    b.close()
            print("Menu Enter to the module's first frame, emulator %s: median %.0f ms of %s"
                  % (what, statistics.median(times), ["%.0f" % t for t in times]))

        b = browser.Browser()
        try:
            choose_module(b, server, folder)
            time.sleep(2)
            waiting = measure_page.cpu_windows(b)
            b.evaluate("tupixTest.moduleSession.setPaused(true)")
            time.sleep(1)
            paused = measure_page.cpu_windows(b)
            b.evaluate("tupixTest.moduleSession.setPaused(false)")
            b.key("x")
            b.wait_for("tupixTest.module.ended", "the module's end")
            time.sleep(2)
            after = measure_page.cpu_windows(b)
            print("CPU of all browser processes, %% of a core in windows of 10 s: module waiting "
                  "for a key %s, paused %s, after it ended %s" % (waiting, paused, after))
        finally:
            b.close()

        dosbox = shutil.which("dosbox")
        if dosbox:
            # The desktop: tupix hands over to DOSBox, which waits for the key (no display).
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
            child = subprocess.Popen([os.environ["TUPIX_BINARY"], "--video=none",
                                      "--keys=esc space enter"], cwd=folder, env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(5)
            before = measure_page.process_tree_cpu(child.pid)
            time.sleep(10)
            used = (measure_page.process_tree_cpu(child.pid) - before) * 100 / 10
            child.terminate()
            child.wait(30)
            print("Desktop: tupix and DOSBox while the module waits for a key: %.1f%% of a core"
                  % used)
    finally:
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
