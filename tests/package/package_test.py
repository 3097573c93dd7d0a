"""The Debian package as a user gets it: built with CPack, unpacked into a scratch root with
dpkg -x, and run from there: the demo started by its launcher, the manual pages rendered, the
desktop entry validated.

Usage: package_test.py BUILD_DIR [unittest arguments]
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MENU_AND_EXIT = "esc space space space enter"
# Generous: the machine may be loaded; a run takes well under a second.
RUN_TIMEOUT = 120

TOOLS = ["tupix", "tupix-script", "tupix-picture"]


def run(command, **options):
    options.setdefault("timeout", RUN_TIMEOUT)
    return subprocess.run(command, capture_output=True, text=True, **options)


def rendered(page, env):
    """The page as man shows it, one line per paragraph where the width allows, without
    hyphenation's breaks, and its warnings."""
    env = dict(env, MANWIDTH="1000", LC_ALL="C.UTF-8")
    result = run(["man", "--warnings", "-l", page], env=env)
    text = re.sub("\u2010\n\\s*", "", result.stdout)  # a word hyphenated at a line's end
    text = text.replace("\u2010", "-").replace("\u2212", "-").replace("\u2019", "'")
    return result, text


def flat(text):
    return " ".join(text.split()).lower()


def help_entries(help_text):
    """The options of a --help text: (term, description), continuation lines joined."""
    entries, current = [], None
    for line in help_text.splitlines():
        entry = re.match(r"^  (-\S.*?)(?: {2,}(\S.*))?$", line)
        if entry:
            current = [entry.group(1), entry.group(2) or ""]
            entries.append(current)
        elif current and re.match(r"^ {5,}\S", line):
            current[1] += " " + line.strip()
        else:
            current = None
    return [tuple(entry) for entry in entries]


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tupix-package-")
        out = os.path.join(cls.scratch, "out")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", out], cwd=BUILD, timeout=600)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = [name for name in os.listdir(out) if re.match(r"tupix_.*\.deb$", name)]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)
        cls.usr = os.path.join(cls.root, "usr")
        # Nothing of the build tree on the way: the installed programs only.
        cls.env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(cls.scratch, "home"),
                   "XDG_DATA_HOME": os.path.join(cls.scratch, "data"), "LC_ALL": "C.UTF-8"}
        os.makedirs(cls.env["HOME"])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def installed(self, *parts):
        return os.path.join(self.usr, *parts)

    def test_the_package_declares_its_libraries_and_holds_everything(self):
        info = run(["dpkg-deb", "--field", self.deb, "Package", "Depends"]).stdout
        self.assertIn("Package: tupix", info)
        self.assertRegex(info, r"Depends:.*libsdl2-2\.0-0")
        self.assertRegex(info, r"Depends:.*libpng16")
        for program in TOOLS + ["tupix-demo"]:
            self.assertTrue(os.access(self.installed("bin", program), os.X_OK), program)
        for name in ["DATA", "B1.DAT", "B8.DAT", "SPACE.dat", "CART.DAT", "THIM2.B", "TUPIX.EXE",
                     "NUMO.EXE", "RIV.EXE"]:
            self.assertTrue(os.path.isfile(self.installed("share/tupix/demo", name)), name)
        with open(self.installed("share/doc/tupix/copyright")) as f:
            self.assertIn("Permission is hereby granted", f.read())
        for size in [16, 32, 48, 64, 128, 256]:
            icon = self.installed(f"share/icons/hicolor/{size}x{size}/apps/tupix.png")
            self.assertEqual(png_size(icon), (size, size))
        # The installed programs find nothing by the build tree's place.
        for program in TOOLS:
            with open(self.installed("bin", program), "rb") as f:
                self.assertNotIn(BUILD.encode(), f.read(), program)

    def test_the_launcher_runs_the_demo_from_a_copy_through_the_menu_to_exit(self):
        trace = os.path.join(self.scratch, "menu.txt")
        result = run([self.installed("bin/tupix-demo"), "--video=none", "--keys", MENU_AND_EXIT,
                      "--trace=" + trace], env=self.env, cwd=self.scratch)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(trace) as f:
            lines = f.read().splitlines()
        self.assertRegex(lines[-1], r"^\d+ exit 0$")
        copy = os.path.join(self.env["XDG_DATA_HOME"], "tupix/demo")
        self.assertTrue(os.path.isfile(os.path.join(copy, "DATA")))
        for module in ["TUPIX.EXE", "NUMO.EXE", "RIV.EXE"]:
            installed = self.installed("share/tupix/demo", module)
            self.assertEqual(os.stat(installed).st_mode & 0o777, 0o644, module)
            with open(installed, "rb") as f:
                self.assertEqual(f.read(2), b"MZ", module)
            self.assertFalse(os.access(os.path.join(copy, module), os.X_OK), module)

        # From the copy, the introduction's entry in the menu starts tupix again, which runs
        # to its idle limit (without the keys and the trace, given as GNU programs take them).
        os.remove(os.path.join(copy, "B1.DAT"))  # what is missing is copied again
        # A module of an older tupix's copy (a script then) is replaced by the package's.
        stale = os.path.join(copy, "NUMO.EXE")
        with open(stale, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(stale, 0o755)
        trace = os.path.join(self.scratch, "again.txt")
        result = run([self.installed("bin/tupix-demo"), "--video", "none", "--keys", "esc enter",
                      "--trace", trace], env=self.env, cwd=self.scratch)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(trace) as f:
            self.assertRegex(f.read(), r"\d+ handover .*TUPIX\.EXE\n$")
        self.assertTrue(os.path.isfile(os.path.join(copy, "B1.DAT")))
        with open(stale, "rb") as f, open(self.installed("share/tupix/demo/NUMO.EXE"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertFalse(os.access(stale, os.X_OK))

    def test_the_launcher_brings_the_copy_up_to_an_upgrade_and_keeps_the_users_changes(self):
        # A root of its own, upgraded in place as a package upgrade would.
        root = os.path.join(self.scratch, "upgraded")
        shutil.copytree(self.root, root, symlinks=True)
        demo = os.path.join(root, "usr/share/tupix/demo")
        launcher = os.path.join(root, "usr/bin/tupix-demo")
        env = dict(self.env, XDG_DATA_HOME=os.path.join(self.scratch, "upgrade-data"))
        copy = os.path.join(env["XDG_DATA_HOME"], "tupix/demo")

        def contents(folder, name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()

        def put(folder, name, data):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)

        def run_demo():
            result = run([launcher, "--video=none", "--keys", MENU_AND_EXIT], env=env,
                         cwd=self.scratch)
            self.assertEqual(result.returncode, 0, result.stderr)

        put(demo, "OLD.TXT", b"a file the next version leaves out\n")
        run_demo()
        self.assertEqual(contents(copy, "OLD.TXT"), contents(demo, "OLD.TXT"))
        put(copy, "B2.DAT", contents(demo, "B5.DAT"))  # the user's own frame

        # The upgrade: new frames 2 and 3, and no OLD.TXT.
        put(demo, "B2.DAT", contents(demo, "B6.DAT"))
        put(demo, "B3.DAT", contents(demo, "B4.DAT"))
        os.remove(os.path.join(demo, "OLD.TXT"))
        run_demo()
        self.assertEqual(contents(copy, "B3.DAT"), contents(demo, "B4.DAT"))
        self.assertEqual(contents(copy, "B2.DAT"), contents(demo, "B5.DAT"))
        self.assertFalse(os.path.exists(os.path.join(copy, "OLD.TXT")))
        self.assertEqual(contents(copy, "TUPIX.EXE"), contents(demo, "TUPIX.EXE"))
        # Kept as the user's until the user takes the installed one back.
        run_demo()
        self.assertEqual(contents(copy, "B2.DAT"), contents(demo, "B5.DAT"))
        self.assertEqual([name for name in os.listdir(copy) if name.endswith(".tmp")
                          or re.search(r"\.\d+$", name)], [])

    def test_the_manual_pages_render_without_warnings_and_agree_with_help(self):
        for program in TOOLS:
            page = self.installed(f"share/man/man1/{program}.1.gz")
            result, text = rendered(page, self.env)
            self.assertEqual(result.returncode, 0, program)
            self.assertEqual(result.stderr, "", program)
            self.assertIn("EXIT STATUS", text, program)
            page_text = flat(text)
            help_result = run([self.installed("bin", program), "--help"], env=self.env)
            self.assertEqual(help_result.returncode, 0, program)
            entries = help_entries(help_result.stdout)
            self.assertGreaterEqual(len(entries), 3, program)
            for term, description in entries:
                self.assertIn(flat(term + " " + description), page_text, f"{program}: {term}")
            # ... and the page has no option that --help leaves out.
            options = re.search(r"\nOPTIONS\n(.*?)\n\S", text, re.DOTALL).group(1)
            page_terms = re.findall(r"^ {7}(-\S.*?)\s*$", options, re.MULTILINE)
            self.assertEqual(sorted(page_terms), sorted(term for term, _ in entries), program)
            version = run([self.installed("bin", program), "--version"], env=self.env).stdout
            self.assertIn(version.split()[-1], text.splitlines()[-1], program)

    def test_the_courseware_page_renders_and_the_programs_point_to_it(self):
        result, text = rendered(self.installed("share/man/man5/tupix-courseware.5.gz"), self.env)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        for section in ["THE SCRIPT", "PICTURE FILES", "SEE ALSO"]:
            self.assertIn("\n" + section + "\n", text)
        version = run([self.installed("bin/tupix"), "--version"], env=self.env).stdout
        self.assertIn(version.split()[-1], text.splitlines()[-1])
        for program in TOOLS:
            _, page = rendered(self.installed(f"share/man/man1/{program}.1.gz"), self.env)
            see_also = page[page.index("\nSEE ALSO\n"):]
            self.assertIn("tupix-courseware(5)", see_also, program)

    def test_the_desktop_entry_is_valid_and_names_what_is_installed(self):
        entry = self.installed("share/applications/tupix.desktop")
        result = run(["desktop-file-validate", entry])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")
        with open(entry) as f:
            fields = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertTrue(os.access(self.installed("bin", fields["Exec"].split()[0]), os.X_OK))
        self.assertTrue(os.path.isfile(
            self.installed("share/icons/hicolor/48x48/apps", fields["Icon"] + ".png")))
        # "Open with" in a file manager gives it a folder, which runs instead of the demo: an
        # empty one has no script ("File not found", 53).
        self.assertIn("inode/directory", fields["MimeType"].split(";"))
        self.assertEqual(fields["Exec"].split()[1:], ["%f"])
        folder = os.path.join(self.scratch, "empty courseware")
        os.makedirs(folder)
        command = [self.installed("bin", fields["Exec"].split()[0]), "--video=none", folder]
        result = run(command, env=self.env, cwd=self.scratch)
        self.assertEqual(result.returncode, 53, result.stderr)
        self.assertIn("File not found", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
