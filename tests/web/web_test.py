"""The browser build in headless Chromium, against the native program run headless on the same
keys: the same screens pixel for pixel, the same events, the same tune.

Run by CTest with TUPIX_WEB_DIR (the built page), TUPIX_BINARY (the native program) and
TUPIX_DEMO_DIR (the laid-out demo courseware) in the environment."""

import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

WEB_DIR = os.environ.get("TUPIX_WEB_DIR", "")
TUPIX = os.environ.get("TUPIX_BINARY", "")
DEMO = os.environ.get("TUPIX_DEMO_DIR", "")
# The canvas of the tests: whole multiples of both native widths across, so that the centre
# of every native pixel's area on the canvas shows that pixel unblended.
CANVAS = (1280, 960)
# Events of the page that a trace file does not have, and trace events the page does not make.
PAGE_ONLY = ("shown", "screen")
TRACE_ONLY = ("dump",)


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of 0xRRGGBB."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, (path, header)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 255
        rows.append([line[x] << 16 | line[x + 1] << 8 | line[x + 2]
                     for x in range(0, stride, channels)])
        previous = line
    return rows


def dump_cursor(text_path):
    """The cursor cell (row, column, columns) of a text-mode dump when it is visible."""
    first = open(text_path, encoding="utf-8").readline().split()
    if first[1] == "4" or first[-1] != "visible":
        return None
    row, column = (int(v) - 1 for v in first[4].split(","))  # counted from 1
    return row, column, int(first[2].split("x")[0])


def run_native(folder, keys, extra=()):
    """Runs the native program headless in a copy of `folder`; its dumps, trace and WAV."""
    out = tempfile.mkdtemp(prefix="tupix-native-")
    work = os.path.join(out, "courseware")
    shutil.copytree(folder, work)
    for module in ("TUPIX.EXE", "NUMO.EXE", "RIV.EXE"):
        # Modules that end at once: a hand-over leaves the screen and the events as they were.
        path = os.path.join(work, module)
        if os.path.exists(path):
            with open(path, "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(path, 0o755)
    subprocess.run([TUPIX, "--video=none", "--keys=" + keys, "--dump=" + out + "/dumps",
                    "--trace=" + out + "/trace", "--wav=" + out + "/speaker.wav",
                    "--idle-limit=3000", "--native-modules", *extra], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=browser.PATIENCE)
    dumps = sorted(f[:-4] for f in os.listdir(out + "/dumps") if f.endswith(".png"))
    trace = open(out + "/trace").read().splitlines()
    return out, [os.path.join(out, "dumps", d) for d in dumps], trace


def event_words(lines, skip):
    """Event lines without their ticks, leaving out the words in `skip`."""
    words = [line.split(" ", 1)[1] for line in lines]
    return [w for w in words if w.split(" ")[0] not in skip]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.StaticServer(WEB_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = browser.Browser()
        self.addCleanup(self.browser.close)
        self.scratch = tempfile.mkdtemp(prefix="tupix-web-test-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def watch_audio_nodes(self):
        """From the next page on, window.tupixAudioNodes counts the page's ScriptProcessor nodes
        and names its AudioWorklet nodes."""
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.tupixAudioNodes = { scriptProcessors: 0, worklets: [] };
            const createScriptProcessor = BaseAudioContext.prototype.createScriptProcessor;
            BaseAudioContext.prototype.createScriptProcessor = function (...args) {
              tupixAudioNodes.scriptProcessors += 1;
              return createScriptProcessor.apply(this, args);
            };
            window.AudioWorkletNode = class extends AudioWorkletNode {
              constructor(context, name, options) {
                super(context, name, options);
                tupixAudioNodes.worklets.push(name);
              }
            };""")

    def audio_nodes(self):
        return self.browser.evaluate("tupixAudioNodes")

    def open_page(self):
        self.browser.navigate(self.server.url("index.html?test&size=%dx%d" % CANVAS))
        self.browser.wait_for("window.tupixTest && tupixTest.events.length > 0", "the program")

    def wait_shown(self, n):
        self.browser.wait_for("tupixTest.events.some(e => e.endsWith(' shown %d'))" % n,
                              "screen %d on the canvas" % n)

    def wait_ended(self):
        return self.browser.wait_for("tupixTest.ended", "the end of the run")

    def events(self):
        return self.browser.evaluate("tupixTest.events")

    def canvas_native(self, width, height, shot):
        """The canvas with its scaling undone: the centre of each native pixel's area. `shot`:
        the canvas as the page kept it at that wait; None: as it is now."""
        return self.browser.evaluate("""(() => {
            const c = document.querySelector('#screen');
            const shot = %s;
            const d = (shot || c.getContext('2d').getImageData(0, 0, c.width, c.height)).data;
            let pw = c.width, ph = c.height;
            if (c.width * 3 > c.height * 4) pw = Math.round(c.height * 4 / 3);
            else ph = Math.round(c.width * 3 / 4);
            const px = Math.floor((c.width - pw) / 2), py = Math.floor((c.height - ph) / 2);
            const rows = [];
            for (let y = 0; y < %d; ++y) {
              const row = [];
              const cy = py + Math.floor((y + 0.5) * ph / %d);
              for (let x = 0; x < %d; ++x) {
                const cx = px + Math.floor((x + 0.5) * pw / %d);
                const i = (cy * c.width + cx) * 4;
                row.push(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);
              }
              rows.push(row);
            }
            return rows;
          })()""" % ("tupixTest.shots[%d]" % shot if shot else "null", height, height, width,
                      width))

    def assert_canvas_shows(self, dump, what, shot=None):
        expected = read_png(dump + ".png")
        self.assert_shows_dump(self.canvas_native(len(expected[0]), len(expected), shot), dump,
                               what)

    def assert_shows_dump(self, shown, dump, what):
        """`shown` (rows of 0xRRGGBB at the native size) is the dump's screen, but for the
        cursor cell: the dump has no cursor, the page shows it in its blink phase."""
        expected = read_png(dump + ".png")
        height, width = len(expected), len(expected[0])
        cursor = dump_cursor(dump + ".txt")
        cell = width // cursor[2] if cursor else 0
        wrong = []
        for y in range(height):
            for x in range(width):
                if cursor and y // 8 == cursor[0] and x // cell == cursor[1]:
                    continue
                if shown[y][x] != expected[y][x]:
                    wrong.append((x, y, "%06x" % shown[y][x], "%06x" % expected[y][x]))
        rows = sorted({y for _, y, _, _ in wrong})
        self.assertEqual(wrong[:5], [], "%s: %d native pixels differ from %s, in rows %s"
                         % (what, len(wrong), os.path.basename(dump), rows[:20]))

    def load_folder(self, folder):
        """Chooses `folder` with the page's "Open courseware" button, as a user would, and
        waits for the run of it to start."""
        runs = self.browser.evaluate("tupixTest.runs")
        document = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        node = self.browser.call("DOM.querySelector", nodeId=document,
                                 selector="#folder")["nodeId"]
        self.browser.call("DOM.setFileInputFiles", nodeId=node, files=[folder])
        self.browser.wait_for("tupixTest.runs > %d" % runs, "the run of the chosen folder")


class DemoInTheBrowser(PageTest):
    def test_every_page_is_the_native_screen_and_the_events_are_the_same(self):
        keys = ["+"] * 7
        _, dumps, trace = run_native(DEMO, " ".join(keys))
        self.open_page()
        for n, key in enumerate(keys, start=1):
            self.wait_shown(n)
            self.assert_canvas_shows(dumps[n - 1], "screen %d" % n, n)
            self.browser.key(key)
        end = self.wait_ended()
        self.browser.wait_for("tupixTest.events.some(e => e.endsWith(' screen shown'))",
                              "the last screen")
        self.assertEqual(end["kind"], "handover")
        self.assertEqual(end["module"], "NUMO.EXE")
        self.assert_canvas_shows(dumps[-1], "the last screen")
        self.assertEqual(event_words(self.events(), PAGE_ONLY), event_words(trace, TRACE_ONLY))

    def test_exit_from_the_menu_ends_the_page_and_it_starts_again(self):
        self.open_page()
        self.wait_shown(1)
        for key in ("Escape", " ", " ", " ", "Enter"):
            self.browser.key(key)
        end = self.wait_ended()
        self.assertEqual((end["kind"], end["status"]), ("exit", 0))
        self.assertFalse(self.browser.evaluate("document.getElementById('ended').hidden"))
        self.browser.evaluate("document.getElementById('again').click()")
        self.wait_shown(1)
        self.assertTrue(self.browser.evaluate("document.getElementById('ended').hidden"))
        # The run started again has its sound: the animation's tune.
        for n in range(1, 7):
            self.wait_shown(n)
            self.browser.key("+")
        self.browser.wait_for("tupixTest.audio.some(b => b.samples.some(v => Math.abs(v) > %d))"
                              % THRESHOLD, "the tune's samples in the new run")

    def test_the_animations_tune_is_the_native_one_to_the_sample(self):
        keys = ["+"] * 5
        out, _, trace = run_native(DEMO, " ".join(keys))
        native = native_onsets(os.path.join(out, "speaker.wav"))
        self.watch_audio_nodes()
        self.open_page()
        for n, key in enumerate(keys, start=1):
            self.wait_shown(n)
            self.browser.key(key)
        # The animation's first wait, before its first frame: the tune plays during the cycle.
        self.wait_shown(6)
        self.browser.key("+")
        self.wait_shown(7)
        tones = [e.split(" ") for e in self.events() if " tone " in e]
        blocks = self.browser.wait_for(
            "tupixTest.audio.length && tupixTest.audio[tupixTest.audio.length - 1].first > %d"
            " && tupixTest.audio" % (int(tones[-1][0]) * 2048 * 48000 // 1193180 + 24000),
            "the tune's samples")
        page = page_onsets(blocks)
        self.assertEqual(len(page), 8, page)
        self.assertEqual(len(native), 8, native)
        page_gaps = [b - a for a, b in zip(page, page[1:])]
        native_gaps = [b - a for a, b in zip(native, native[1:])]
        # 157 ticks apart: 12935.1 samples, the edge landing one sample either side.
        for gap, native_gap in zip(page_gaps, native_gaps):
            self.assertLessEqual(abs(gap - native_gap), 1, (page_gaps, native_gaps))
        # The eight frequencies, from the trace and from the samples.
        self.assertEqual([t[2:] for t in tones if t[2] != "0"][:8],
                         [t.split(" ")[2:] for t in trace if " tone " in t and
                          t.split(" ")[2] != "0"][:8])
        for onset, tone in zip(page, [t for t in tones if t[2] != "0"]):
            self.assertAlmostEqual(measured_frequency(blocks, onset), float(tone[2]),
                                   delta=float(tone[2]) * 0.01,
                                   msg="tone at %d of %s; blocks %s" % (onset, tone, [
                                       (int(b["first"]), round(b["lead"], 1)) for b in blocks
                                       if onset - 2048 < b["first"] < onset + 4096]))
        # Played by the page's audio worklet, which was given the stream's place and took every
        # block to the last.
        self.assertEqual(self.audio_nodes(), {"scriptProcessors": 0, "worklets": ["tupix-speaker"]})
        end = int(blocks[-1]["first"]) + len(blocks[-1]["samples"])
        reports = self.browser.wait_for(
            "tupixTest.audioReports.some(r => r.dry >= %d) && tupixTest.audioReports" % end,
            "the worklet to play the last block")
        self.assertTrue(any("placed" in r for r in reports), reports[:5])


class PageControls(PageTest):
    def test_sound_off_and_a_screenshot_from_the_keys_and_the_buttons(self):
        _, dumps, _ = run_native(DEMO, "")
        downloads = os.path.join(self.scratch, "downloads")
        os.mkdir(downloads)
        self.browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        self.open_page()
        self.wait_shown(1)
        label = "document.getElementById('sound').textContent"
        self.browser.key("Ctrl+F8")
        self.assertEqual(self.browser.evaluate(label), "Sound: off")
        self.browser.evaluate("document.getElementById('sound').click()")
        self.assertEqual(self.browser.evaluate(label), "Sound: on")
        for press in (lambda: self.browser.key("Ctrl+F5"),
                      lambda: self.browser.evaluate(
                          "document.getElementById('screenshot').click()")):
            before = set(os.listdir(downloads))
            press()
            saved = wait_for_new_file(downloads, before)
            self.assertRegex(os.path.basename(saved), r"^tupix-\d{8}-\d{6}.*\.png$")
            # The screen at its native size, as a dump shows it but with the cursor.
            self.assert_shows_dump(read_png(saved), dumps[0], "the screenshot")


def wait_for_new_file(folder, before):
    deadline = time.monotonic() + browser.PATIENCE
    while time.monotonic() < deadline:
        new = [f for f in set(os.listdir(folder)) - before if f.endswith(".png")]
        if new:
            path = os.path.join(folder, new[0])
            if os.path.getsize(path) > 0:
                time.sleep(0.2)
                return path
        time.sleep(0.05)
    raise TimeoutError("no file was saved in %s" % folder)


class OwnCourseware(PageTest):
    def own_copy(self, leave_out=()):
        """The demo in another letter case, with its welcome text changed, and the files in
        `leave_out` missing."""
        folder = os.path.join(self.scratch, "mine")
        os.mkdir(folder)
        for name in os.listdir(DEMO):
            if name in leave_out:
                continue
            target = name.lower() if name != "DATA" else "Data"
            shutil.copy(os.path.join(DEMO, name), os.path.join(folder, target))
        script = open(os.path.join(folder, "Data"), "rb").read()
        self.assertIn(b"Welcome!", script)
        open(os.path.join(folder, "Data"), "wb").write(script.replace(b"Welcome!", b"Bonjour!"))
        return folder

    def test_a_folder_of_ones_own_is_loaded_and_shown(self):
        folder = self.own_copy()
        _, dumps, _ = run_native(folder, "+ +")
        self.open_page()
        self.wait_shown(1)
        self.load_folder(folder)
        for n in (1, 2):
            self.wait_shown(n)
            self.assert_canvas_shows(dumps[n - 1], "own screen %d" % n, n)
            self.browser.key("+")
        self.wait_shown(3)
        self.assert_canvas_shows(dumps[2], "own screen 3", 3)

    def test_a_missing_picture_gives_the_native_report(self):
        folder = self.own_copy(leave_out=("THIM2.B",))
        _, dumps, trace = run_native(folder, "")
        self.open_page()
        self.wait_shown(1)
        self.load_folder(folder)
        end = self.browser.wait_for("tupixTest.ended && tupixTest.ended.kind === 'fatal' &&"
                                    " tupixTest.ended", "the fatal report")
        self.browser.wait_for("tupixTest.events.some(e => e.endsWith(' screen shown'))",
                              "the report on the canvas")
        fatal = [t.split(" ", 2)[2] for t in trace if t.split(" ")[1] == "fatal"]
        self.assertEqual(len(fatal), 1, trace)
        self.assertTrue(end["report"].startswith(fatal[0] + " at address "), end)
        self.assertEqual(event_words(self.events(), PAGE_ONLY), event_words(trace, TRACE_ONLY))
        self.assert_canvas_shows(dumps[-1], "the report")
        self.assertIn(end["report"],
                      self.browser.evaluate("document.getElementById('ended-text').textContent"))
        # The file at fault named beside the picture, never over the program's own report.
        advice = ("THIM2.B is missing from mine: a courseware folder holds DATA, B1.DAT ... "
                  "B8.DAT, SPACE.dat, CART.DAT, THIM2.B and the modules TUPIX.EXE, NUMO.EXE, "
                  "RIV.EXE")
        self.assertEqual(end["advice"], advice)
        self.assertEqual(
            self.browser.evaluate("document.getElementById('ended-advice').textContent"),
            advice + ".")
        # The picture's place is the stage (the canvas of ?size may reach past it).
        box, picture = self.browser.evaluate(
            "[document.getElementById('ended'), document.getElementById('stage')].map(e => {"
            " const r = e.getBoundingClientRect();"
            " return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })")
        self.assertGreater(box["bottom"] - box["top"], 0, box)
        self.assertTrue(box["top"] >= picture["bottom"] or box["bottom"] <= picture["top"] or
                        box["left"] >= picture["right"] or box["right"] <= picture["left"],
                        (box, picture))
        self.assert_canvas_shows(dumps[-1], "the report beside the end's sentence")


# ---- The keys on a touch screen ----
# Each touch key by its name (its aria-label) with the key of --keys it stands for.
TOUCH_KEYS = {"Minus": "-", "Plus": "+", "Escape": "esc", "Space": "space", "Enter": "enter"}


def touch_key(name):
    return '#touch-keys button[aria-label="%s"]' % name


# The places of the stage, the canvas, the row of touch keys and its buttons on the page.
PLACES = """(() => {
    const box = (e) => { const r = e.getBoundingClientRect();
                         return {top: r.top, bottom: r.bottom, height: r.height}; };
    return {stage: box(document.getElementById('stage')),
            canvas: box(document.getElementById('screen')),
            row: box(document.getElementById('touch-keys')),
            buttons: [...document.querySelectorAll('#touch-keys button')].map(box)};
  })()"""


def screen_texts(path):
    """The blocks of a --text file: the text of each screen, by its number."""
    lines, texts, at = open(path, encoding="utf-8").read().split("\n"), {}, 0
    while at < len(lines) and lines[at]:
        words = lines[at].split(" ")
        count = int(words[-1])
        texts[int(words[1])] = "".join(line + "\n" for line in lines[at + 1:at + 1 + count])
        at += count + 2
    return texts


class ScreenWords(PageTest):
    """The courseware's words for people who cannot see the picture, and for the clipboard."""

    def wait_announced(self, text):
        return self.browser.wait_for(
            "tupixTest.announcements.length && tupixTest.announcements.at(-1).includes(%s)"
            " && tupixTest.announcements" % json.dumps(text), "the announcement of " + text)

    def accessible_texts(self):
        """Every name and text in Chromium's accessibility tree of the page."""
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        return [node.get("name", {}).get("value", "") for node in nodes]

    def test_a_page_and_the_menus_choices_are_told_once_each(self):
        self.open_page()
        self.wait_shown(1)
        self.wait_announced("Press + to advance page")
        self.browser.key("+")
        self.wait_shown(2)
        self.wait_announced("Welcome!")
        spoken, words = self.browser.evaluate(
            "[document.getElementById('spoken').textContent,"
            " document.getElementById('screen-words').textContent]")
        self.assertIn("everything is made of tiny particles called atoms", spoken)
        texts = self.accessible_texts()
        self.assertIn(spoken, texts)
        self.assertIn(words, texts)
        # The menu: all of it once, then only the choice as the pupil moves.
        self.browser.key("Escape")
        self.wait_announced("1 of 4")
        self.browser.key(" ")
        self.wait_announced("Practice Lab, 2 of 4")
        self.browser.key(" ")
        told = self.wait_announced("Laboratory, 3 of 4")
        self.assertEqual(told[-2:], ["Practice Lab, 2 of 4", "Laboratory, 3 of 4"])
        self.assertEqual(sum(1 for t in told if "1 of 4" in t), 1, told)
        self.assertEqual(self.browser.evaluate("document.getElementById('spoken').textContent"),
                         "Laboratory, 3 of 4")
        self.assertIn("Laboratory, 3 of 4", self.accessible_texts())

    def test_ctrl_c_copies_the_screens_text_and_the_courseware_never_gets_it(self):
        run_native(DEMO, "+ + +", ["--text=" + os.path.join(self.scratch, "text")])
        native = screen_texts(os.path.join(self.scratch, "text"))
        self.browser.call("Browser.grantPermissions", origin=self.server.url().rstrip("/"),
                          permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        self.open_page()
        for n in range(1, 4):
            self.wait_shown(n)
            self.browser.key("+")
        # The periodic table: its labels are text written over the picture.
        self.wait_shown(4)
        keys_before = [e for e in self.events() if " key " in e]
        self.browser.key("Ctrl+c")
        copied = self.browser.wait_for("tupixTest.copied.at(-1)", "the copied text")
        self.assertIn("Nickel", copied)
        self.assertEqual(copied, native[4])
        self.assertEqual(self.browser.wait_for("navigator.clipboard.readText()", "the clipboard",
                                               await_promise=True), native[4])
        self.browser.key("+")
        self.wait_shown(5)
        # Only the "+" after it reached the program.
        self.assertEqual([e for e in self.events() if " key " in e][len(keys_before):][0]
                         .split(" ", 1)[1], "key 2b")


class TouchKeys(PageTest):
    def test_taps_page_and_choose_as_the_keys_do(self):
        names = ["Plus", "Plus", "Minus", "Plus", "Escape", "Space", "Space", "Space", "Enter"]
        _, dumps, trace = run_native(DEMO, " ".join(TOUCH_KEYS[n] for n in names))
        self.browser.touch_screen(True)
        self.open_page()
        for n, name in enumerate(names, start=1):
            self.wait_shown(n)
            self.assert_canvas_shows(dumps[n - 1], "screen %d" % n, n)
            self.browser.tap(touch_key(name))
        end = self.wait_ended()
        self.assertEqual((end["kind"], end["status"]), ("exit", 0))
        # The same keystrokes as the keys typed, at the same waits.
        self.assertEqual(event_words(self.events(), PAGE_ONLY), event_words(trace, TRACE_ONLY))

    def test_the_keys_are_there_for_touch_only_and_below_the_picture(self):
        self.browser.navigate(self.server.url("index.html?test"))
        self.browser.wait_for("window.tupixTest && tupixTest.events.length > 0", "the program")
        self.wait_shown(1)
        places = self.browser.evaluate(PLACES)
        self.assertEqual(places["row"]["height"], 0, "the keys on a desktop")
        self.assertEqual(places["canvas"], places["stage"])

        # A tablet: the keys come, large, and the picture makes room above them.
        self.browser.touch_screen(True)
        self.browser.wait_for("document.getElementById('touch-keys').offsetHeight > 0",
                              "the touch keys")
        self.browser.wait_for("(() => { const c = document.getElementById('screen');"
                              " return c.height === Math.round(c.getBoundingClientRect().height"
                              " * devicePixelRatio); })()", "the picture resized")
        places = self.browser.evaluate(PLACES)
        self.assertEqual(len(places["buttons"]), 5)
        self.assertTrue(all(b["height"] >= 48 for b in places["buttons"]), places)
        self.assertLessEqual(places["canvas"]["bottom"], places["row"]["top"])
        self.assertEqual(places["row"]["bottom"], places["stage"]["bottom"])

        # A tap leaves the keyboard's focus on the picture: a real key works after it, and
        # says there is a keyboard, so the touch keys go until the next touch.
        self.browser.tap(touch_key("Plus"))
        self.wait_shown(2)
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")
        self.browser.key("+")
        self.wait_shown(3)
        self.assertEqual(self.browser.evaluate(PLACES)["row"]["height"], 0)
        self.browser.tap("#screen")
        self.browser.wait_for("document.getElementById('touch-keys').offsetHeight > 0",
                              "the touch keys after a touch")

        # Full screen is the stage's: the keys go with the picture, still below it.
        self.browser.tap("#fullscreen")
        self.browser.wait_for("document.fullscreenElement === document.getElementById('stage')"
                              " && document.getElementById('stage').offsetHeight === innerHeight",
                              "full screen")
        places = self.browser.evaluate(PLACES)
        self.assertLessEqual(places["canvas"]["bottom"], places["row"]["top"])
        self.browser.tap(touch_key("Plus"))
        self.wait_shown(4)

        # Back on the desktop's mouse.
        self.browser.touch_screen(False)
        self.browser.wait_for("document.getElementById('touch-keys').offsetHeight === 0",
                              "no touch keys")


# ---- DOS modules in the page ----
DOS_MODULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dos", "modules")
WEB_MODULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "modules")
# The header of our DOS programs, which the demo's modules use too.
DOS_INCLUDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "modules")
MENU_CHOICES = {"TUPIX.EXE": ("Escape", "Enter"), "NUMO.EXE": ("Escape", " ", "Enter")}


@unittest.skipUnless(shutil.which("nasm"), "no nasm to assemble the modules")
@unittest.skipUnless(os.path.exists(os.path.join(WEB_DIR, "dos", "emulators.js")),
                     "the page was built without its DOS part")
class ModulesInThePage(PageTest):
    """Real DOS modules, assembled here, run by the page's emulator."""

    def courseware(self, module, source, defines=(), folder="course"):
        """The demo with `module` assembled from `source` (a file of tests/web/modules or
        tests/dos/modules)."""
        target = os.path.join(self.scratch, folder)
        shutil.copytree(DEMO, target)
        path = os.path.join(WEB_MODULES, source)
        if not os.path.exists(path):
            path = os.path.join(DOS_MODULES, source)
        subprocess.run(["nasm", "-f", "bin", "-I", DOS_INCLUDE + "/", *("-D" + d for d in defines),
                        "-o", os.path.join(target, module), path], check=True)
        return target

    def choose(self, folder, module="NUMO.EXE"):
        self.open_page()
        self.wait_shown(1)
        self.load_folder(folder)
        self.wait_shown(1)
        for key in MENU_CHOICES[module]:
            self.browser.key(key)

    def module_ended(self):
        return self.browser.wait_for("tupixTest.module && tupixTest.module.ended",
                                     "the end of the module")

    def workers(self):
        return [t for t in self.browser.call("Target.getTargets")["targetInfos"]
                if t["type"] == "worker"]

    def wait_for_key_status(self):
        """Until key_status.asm asks for its key."""
        self.browser.wait_for("tupixTest.module && tupixTest.module.frames > 0 && "
                              "tupixTest.module.keys === 0", "the module's screen")
        # "Press a key." on the first line of the 80-column text screen, at the page's scaling.
        self.browser.wait_for("(() => { const c = document.querySelector('#screen');"
                              " const d = c.getContext('2d').getImageData(0, 0, 96 * 2, 8 * 4).data;"
                              " for (let i = 0; i < d.length; i += 4) if (d[i]) return true;"
                              " return false; })()", "the module's text on the canvas")

    def test_the_module_is_shown_a_key_reaches_it_and_its_status_is_told(self):
        self.choose(self.courseware("NUMO.EXE", "key_status.asm"))
        self.wait_for_key_status()
        shown = self.canvas_native(640, 200, None)
        lit = {x // 8 for y in range(200) for x in range(640) if shown[y][x]}
        self.assertEqual(lit, set(range(12)) - {5, 7}, "lit character cells of row 1")
        self.assertTrue(all(shown[y][x] == 0 for y in range(8, 200) for x in range(640)))
        self.assertTrue(self.workers(), "the emulator runs in a worker")
        self.browser.key("x")
        self.assertEqual(self.module_ended(), {"kind": "returned", "status": ord("x")})
        self.assertIn("NUMO.EXE has finished (it returned 120)",
                      self.browser.evaluate("document.getElementById('ended-text').textContent"))
        # At rest as before the module: its emulator is gone.
        deadline = time.monotonic() + browser.PATIENCE
        while self.workers() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.workers(), [])
        self.browser.evaluate("document.getElementById('again').click()")
        self.browser.wait_for("tupixTest.events.some(e => e.endsWith(' shown 1'))", "a new run")

    def test_a_tap_on_plus_reaches_the_module_as_the_key_does(self):
        folder = self.courseware("NUMO.EXE", "key_status.asm")
        self.browser.touch_screen(True)
        self.open_page()
        self.wait_shown(1)
        self.load_folder(folder)
        for n, name in enumerate(("Escape", "Space", "Enter"), start=1):
            self.wait_shown(n)
            self.browser.tap(touch_key(name))
        self.wait_for_key_status()
        # Shift and "=" pressed and released in the module's machine, as the keyboard does.
        self.browser.tap(touch_key("Plus"))
        self.assertEqual(self.module_ended(), {"kind": "returned", "status": ord("+")})

    def test_the_modules_speaker_plays_through_the_page_until_the_sound_is_off(self):
        self.watch_audio_nodes()
        self.choose(self.courseware("NUMO.EXE", "beeps.asm"))
        self.browser.wait_for("tupixTest.module && tupixTest.module.played > 0 &&"
                              " tupixTest.module.soundPeak > 0.1", "the module's tone")
        self.browser.key("Ctrl+F8")
        self.browser.wait_for("document.getElementById('sound').textContent === 'Sound: off'",
                              "the sound off")
        played = self.browser.evaluate("tupixTest.module.played")
        heard = self.browser.evaluate("tupixTest.module.soundSamples")
        self.browser.wait_for("tupixTest.module.soundSamples > %d" % (heard + 48000),
                              "a second more of the module's sound")
        self.assertEqual(self.browser.evaluate("tupixTest.module.played"), played)
        self.browser.key("Enter")
        self.assertEqual(self.module_ended(), {"kind": "returned", "status": 0})
        # Through the same worklet as the program's speaker (whose output the first key made).
        self.assertEqual(self.audio_nodes(),
                         {"scriptProcessors": 0, "worklets": ["tupix-speaker", "tupix-speaker"]})

    def test_a_file_the_module_wrote_is_kept_across_a_reload_and_offered_back(self):
        folder = self.courseware("NUMO.EXE", "returns.asm", ["STATUS=7"])
        self.choose(folder)
        self.assertEqual(self.module_ended(), {"kind": "returned", "status": 7})
        changes = self.browser.wait_for("tupixTest.changes && tupixTest.changes.length &&"
                                        " tupixTest.changes", "the changed files")
        self.assertEqual(changes, [{"path": "SCORE.TXT", "size": 10}])
        link = self.browser.evaluate(
            "(async () => { const a = document.querySelector('#files-list a');"
            " const text = await (await fetch(a.href)).text();"
            " return [a.download, text]; })()", await_promise=True)
        self.assertEqual(link, ["SCORE.TXT", "score 42\r\n"])
        # Written back into a folder the user chooses: the page's private folder stands in for it.
        # The file is there, empty, from its making until the page has written it and closed it.
        saved = self.browser.evaluate(
            "(async () => { const root = await navigator.storage.getDirectory();"
            " window.showDirectoryPicker = async () => root;"
            " document.getElementById('files-save').click();"
            " for (let i = 0; i < 600; ++i) {"
            "   try { const f = await (await root.getFileHandle('SCORE.TXT')).getFile();"
            "         const text = await f.text(); if (text) return text; } catch (e) {}"
            "   await new Promise((r) => setTimeout(r, 50)); }"
            " return null; })()", await_promise=True)
        self.assertEqual(saved, "score 42\r\n")
        # The next visit, with the same courseware: the module's file is there.
        self.open_page()
        self.wait_shown(1)
        self.load_folder(folder)
        changes = self.browser.wait_for("tupixTest.changes && tupixTest.changes.length &&"
                                        " tupixTest.changes", "the kept files")
        self.assertEqual(changes, [{"path": "SCORE.TXT", "size": 10}])

    def test_a_module_starting_tupix_exe_brings_back_the_front_program(self):
        # The module removes B1.DAT and writes LEFT.TXT: the front program starting again misses
        # the picture, as it would on the PC.
        self.choose(self.courseware("NUMO.EXE", "hands_back.asm"))
        self.assertEqual(self.module_ended()["kind"], "handedBack")
        end = self.browser.wait_for("tupixTest.runs === 3 && tupixTest.ended", "the run after it")
        self.assertEqual(end["kind"], "fatal")
        self.assertTrue(end["report"].startswith("File not found"), end)
        changes = self.browser.evaluate("tupixTest.changes")
        self.assertEqual(changes, [{"path": "B1.DAT", "size": None},
                                   {"path": "LEFT.TXT", "size": 19}])

    def test_introduction_starts_the_front_program_again_without_the_emulator(self):
        self.choose(self.courseware("TUPIX.EXE", "returns.asm", ["STATUS=3"]), "TUPIX.EXE")
        self.browser.wait_for("tupixTest.runs === 3 && tupixTest.events.some("
                              "e => e.endsWith(' shown 1'))", "the front program again")
        self.assertIsNone(self.browser.evaluate("tupixTest.module || null"))

    def test_a_module_that_never_ends_is_left_by_the_users_choice(self):
        self.choose(self.courseware("NUMO.EXE", "works_on.asm"))
        self.browser.wait_for("tupixTest.module && tupixTest.module.started", "the module")
        # Once it has saved its work, as the user would see it had.
        self.browser.wait_for("tupixTest.moduleSession.ci.fsTree().then((t) => window.tree = t)"
                              " && window.tree && JSON.stringify(window.tree).includes('SAVED.TXT')",
                              "the module's file")
        self.assertFalse(self.browser.evaluate("document.getElementById('back').hidden"))
        self.browser.evaluate("window.confirm = () => true;"
                              " document.getElementById('back').click()")
        self.assertEqual(self.module_ended()["kind"], "stopped")
        self.browser.wait_for("tupixTest.runs === 3 && tupixTest.events.some("
                              "e => e.endsWith(' shown 1'))", "the courseware again")
        self.assertEqual(self.browser.evaluate("tupixTest.changes"),
                         [{"path": "SAVED.TXT", "size": 12}])

    def test_the_demos_practice_lab_runs_in_the_page_and_a_key_brings_the_courseware_back(self):
        self.open_page()
        self.wait_shown(1)
        for key in MENU_CHOICES["NUMO.EXE"]:
            self.browser.key(key)
        self.browser.wait_for("tupixTest.module && tupixTest.module.frames > 0", "the module")
        # Its blue 40-column screen, drawn by the same scaler as the courseware.
        self.browser.wait_for("(() => { const c = document.querySelector('#screen');"
                              " const d = c.getContext('2d').getImageData(c.width / 2, 20, 1, 1).data;"
                              " return d[2] > 100 && d[0] < 50; })()", "the module's screen")
        self.browser.key(" ")
        self.assertEqual(self.module_ended()["kind"], "handedBack")
        self.browser.wait_for("tupixTest.runs === 2 && tupixTest.events.some("
                              "e => e.endsWith(' shown 1'))", "the courseware from its start")
        self.assertEqual(self.browser.evaluate("tupixTest.changes || []"), [])

    def test_the_dos_part_comes_after_the_first_picture_and_its_absence_is_told(self):
        self.choose(self.courseware("NUMO.EXE", "key_status.asm"))
        self.browser.wait_for("tupixTest.module && tupixTest.module.started", "the module")
        first = self.browser.evaluate(
            "performance.getEntriesByName('tupix-first-picture')[0].startTime")
        fetched = self.browser.evaluate(
            "performance.getEntriesByType('resource').filter(r => r.name.includes('/dos/'))"
            ".map(r => r.startTime)")
        self.assertTrue(fetched and min(fetched) > first, (first, fetched))
        self.assertFalse(self.browser.evaluate("document.getElementById('licence').hidden"))
        # The same page built without it, and with it blocked on the way.
        for kind, left_out, said in (("missing", "dos", "built without its DOS part"),
                                     ("unreachable", "wdosbox.wasm", "could not load its DOS part")):
            copy = os.path.join(self.scratch, kind)
            shutil.copytree(WEB_DIR, copy, ignore=shutil.ignore_patterns(left_out))
            server = browser.StaticServer(copy)
            self.addCleanup(server.close)
            self.browser.navigate(server.url("index.html?test&size=%dx%d" % CANVAS))
            self.browser.wait_for("window.tupixTest && tupixTest.events.length > 0", "the program")
            self.wait_shown(1)
            self.load_folder(self.courseware("NUMO.EXE", "key_status.asm", folder=kind + "-course"))
            self.wait_shown(1)
            for key in MENU_CHOICES["NUMO.EXE"]:
                self.browser.key(key)
            self.assertEqual(self.module_ended()["kind"], kind)
            self.assertIn(said,
                          self.browser.evaluate("document.getElementById('ended-text').textContent"))
            self.assertTrue(self.browser.evaluate("document.getElementById('licence').hidden"))
            self.browser.evaluate("document.getElementById('again').click()")
            self.browser.wait_for("tupixTest.runs === 3", "the courseware started again")


# ---- The page as an app ----
HERE = os.path.dirname(os.path.abspath(__file__))
RELEASE_SCRIPT = os.path.join(HERE, "..", "..", "src", "host", "web", "app", "release.cmake")
CMAKE = os.environ.get("TUPIX_CMAKE", "cmake")
# What the page's caches hold, by cache, once a service worker serves the page.
KEPT = """(async () => {
  if (!navigator.serviceWorker.controller) return null;
  const kept = {};
  for (const name of await caches.keys()) {
    const requests = await (await caches.open(name)).keys();
    kept[name] = requests.map((r) => new URL(r.url).pathname.slice(1));
  }
  return kept;
})()"""
NOTICE = "document.getElementById('update')"


def built_files(folder):
    """The files of a built page, {path: SHA-256}, the page's own and the DOS part's apart."""
    page, dos = {}, {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.relpath(os.path.join(root, name), folder)
            # Source maps are for developer tools: fetched from the server, never kept.
            if path == "service_worker.js" or name.startswith(".") or name.endswith(".map"):
                continue
            with open(os.path.join(root, name), "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            (dos if path.startswith("dos/") else page)[path] = digest
    return page, dos


class PageAsAnApp(PageTest):
    """The manifest and the service worker: installable, offline after one visit, and a new
    version taken whole."""

    def serve(self, folder):
        server = browser.StaticServer(folder)
        self.addCleanup(server.close)
        return server, server.url("index.html?test&size=%dx%d" % CANVAS)

    def visit(self, url, what="the program"):
        self.browser.navigate(url)
        self.browser.wait_for("window.tupixTest &&"
                              " tupixTest.events.some(e => e.endsWith(' shown 1'))", what)

    def wait_kept(self, page, dos):
        """Waits until the worker serves the page and its caches hold the page's files and the
        DOS part's; the caches by kind ('page', 'dos'): (name, files)."""
        deadline = time.monotonic() + browser.PATIENCE
        while True:
            kept = self.browser.evaluate(KEPT, await_promise=True) or {}
            by_kind = {name.split(" ")[2]: (name, sorted(files)) for name, files in kept.items()}
            if (by_kind.get("page", (0, []))[1] == sorted(page) and
                    by_kind.get("dos", (0, []))[1] == sorted(dos)):
                return by_kind
            if time.monotonic() > deadline:
                self.fail("the caches hold %s, not the page's files" % kept)
            time.sleep(0.1)

    def test_chromium_finds_the_page_installable(self):
        self.open_page()
        self.wait_kept(*built_files(WEB_DIR))
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"],
                         [])
        manifest = self.browser.call("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        icons = json.loads(manifest["data"])["icons"]
        self.assertEqual(sorted(icon["sizes"] for icon in icons), ["192x192", "512x512"])
        for icon in icons:
            rows = read_png(os.path.join(WEB_DIR, icon["src"]))
            self.assertEqual("%dx%d" % (len(rows[0]), len(rows)), icon["sizes"])

    def test_the_page_starts_and_runs_with_the_server_stopped_after_one_visit(self):
        _, dumps, _ = run_native(DEMO, "+")
        server, url = self.serve(WEB_DIR)
        self.visit(url)
        self.wait_kept(*built_files(WEB_DIR))
        server.close()
        with self.assertRaises(OSError):
            urllib.request.urlopen(url, timeout=browser.PATIENCE)
        self.visit(url, "the program without the server")
        self.assert_canvas_shows(dumps[0], "screen 1 without the server", 1)
        self.browser.key("+")
        self.wait_shown(2)
        self.assert_canvas_shows(dumps[1], "screen 2 without the server", 2)
        # The DOS part as well: the demo's Practice Lab, and a key that brings the courseware back.
        for key in MENU_CHOICES["NUMO.EXE"]:
            self.browser.key(key)
        self.browser.wait_for("tupixTest.module && tupixTest.module.frames > 0", "the module")
        self.browser.key(" ")
        self.browser.wait_for("tupixTest.module.ended && tupixTest.runs === 2 &&"
                              " tupixTest.events.some(e => e.endsWith(' shown 1'))",
                              "the courseware back from the module")
        self.assertEqual(self.browser.evaluate("tupixTest.module.ended.kind"), "handedBack")

    def test_a_new_version_is_announced_and_taken_whole_at_the_users_reload(self):
        site = os.path.join(self.scratch, "site")
        shutil.copytree(WEB_DIR, site)
        server, url = self.serve(site)
        self.visit(url)
        first = self.wait_kept(*built_files(site))
        # The next version, with a file that is new, its worker made by the build's own step.
        for name, old, new in (("index.html", "<title>tupix", "<title>tupix 2"),
                               ("tupix_page.js", "", "\nwindow.tupixVersion = 2;\n"),
                               ("page.css", "", "\n/* version 2 */\n"),
                               ("new_part.js", "", "export const part = 2;\n")):
            path, text = os.path.join(site, name), ""
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(old, new, 1) if old else text + new)
        subprocess.run([CMAKE, "-DWEB_DIR=" + site, "-P", RELEASE_SCRIPT], check=True)
        page, dos = built_files(site)
        asked_before = len(server.requests)

        self.visit(url, "the program in the version it was kept in")
        self.browser.wait_for("!%s.hidden" % NOTICE, "the new version's notice")
        self.assertEqual(self.browser.evaluate("%s.innerText.trim()" % NOTICE),
                         "A new version of tupix is ready: Reload")
        # Until then the page is the old version, whole: nothing of the new one is given to it.
        old = ("[document.title, window.tupixVersion || 1,"
               " fetch('page.css').then((r) => r.text()).then((t) => t.includes('version 2'))]")
        self.assertEqual(self.browser.evaluate("Promise.all(%s)" % old, await_promise=True),
                         ["tupix: a DOS chemistry courseware in the browser", 1, False])
        # Another tab on the old version: the new one waits until it is closed.
        tab = self.browser.open_tab(url, "tupix: a DOS chemistry courseware in the browser")
        reload = "document.getElementById('update-reload')?.click()"
        self.browser.evaluate(reload)
        self.browser.wait_for("%s.innerText.includes('open in another tab or window too')"
                              % NOTICE, "the notice about the other tab")
        self.assertEqual(self.browser.evaluate("window.tupixVersion || 1"), 1)
        self.browser.close_tab(tab)
        # Reload again, as a user would while the browser has not yet let the other tab go.
        self.browser.wait_for("window.tupixVersion === 2 || (Date.now() - (window.clicked || 0) >"
                              " 1000 && (window.clicked = Date.now(), %s, false))" % reload,
                              "the reload into the new version")
        self.browser.wait_for("window.tupixVersion === 2 && window.tupixTest &&"
                              " tupixTest.events.some(e => e.endsWith(' shown 1'))",
                              "the new version's first picture")
        self.assertEqual(self.browser.evaluate("document.title"),
                         "tupix 2: a DOS chemistry courseware in the browser")
        # Every file the page is given is the new version's, and its cache is the only page cache
        # left; the DOS part's is the same, not fetched again.
        served = self.browser.evaluate("""(async () => {
            const hashes = {};
            for (const name of %s) {
              const bytes = await (await fetch(name)).arrayBuffer();
              const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
              hashes[name] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
            }
            return hashes;
          })()""" % json.dumps(sorted(page)), await_promise=True)
        self.assertEqual(served, page)
        now = self.wait_kept(page, dos)
        self.assertNotEqual(now["page"][0], first["page"][0])
        self.assertEqual(len(self.browser.evaluate(KEPT, await_promise=True)), len(now))
        self.assertEqual(now.get("dos"), first.get("dos"))
        self.assertEqual([p for p in server.requests[asked_before:] if p.startswith("/dos/")], [])


# ---- The tune ----
THRESHOLD = 2000  # the square wave is at 8192: ringing and silence stay far below


def onsets(samples, first=0):
    """Sample indices where a tone starts: the first loud sample after a pause of 5 ms."""
    found, quiet = [], 10 ** 9
    for i, value in enumerate(samples):
        if abs(value) >= THRESHOLD:
            if quiet >= 240:
                found.append(first + i)
            quiet = 0
        else:
            quiet += 1
    return found


def native_onsets(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return onsets(samples)


def page_samples(blocks):
    """The page's recorded samples as one run from the first block's index."""
    start = int(blocks[0]["first"])
    out = []
    for block in blocks:
        at = int(block["first"]) - start
        if at > len(out):
            out.extend([0] * (at - len(out)))
        out[at:at + len(block["samples"])] = block["samples"]
    return start, out


def page_onsets(blocks):
    start, samples = page_samples(blocks)
    return onsets(samples, start)


def measured_frequency(blocks, onset):
    """The frequency of the tone starting at `onset`, from its rising zero crossings over
    50 ms."""
    start, samples = page_samples(blocks)
    part = samples[onset - start + 200:onset - start + 200 + 2400]
    rising = [i for i in range(1, len(part)) if part[i - 1] < 0 <= part[i]]
    return (len(rising) - 1) * 48000.0 / (rising[-1] - rising[0])


if __name__ == "__main__":
    if not (WEB_DIR and TUPIX and DEMO):
        sys.exit("set TUPIX_WEB_DIR, TUPIX_BINARY and TUPIX_DEMO_DIR")
    unittest.main()
