#!/usr/bin/env python3
"""What tupix's window costs, each scale on an X server of its own (Xvfb).

For each scale: the peak memory of a session (the directions screen, paging, the animated
scene); the share of a core it takes while it waits at the directions screen and while the
animated scene runs; the time from starting it to its first picture; the time from a key to
the window's picture changing. The bare SDL program (bare_window) opening a window of the same
size and presenting one frame gives the times and memory to hold these against.

    measure_window.py [--build DIR] [--tupix PROGRAM] [--scales 1,2,4] [--interval 10]
                      [--runs 5] [--keys 9]

--build is the build folder (bench/window/ holds the probe and the bare program, demo/ the
courseware); --tupix another tupix to measure in the same way (an older build, say). Needs
Xvfb. Prints a Markdown table.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time


def start_xvfb():
    """A fresh X server, 1920x1200 at 24 bits; returns the process and its display name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-displayfd", str(write_end)],
        pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def end_pid(pid):
    """Ends a program the probe started (it is not our child) and waits for it to go."""
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        return
    for _ in range(500):
        if not os.path.exists(f"/proc/{pid}") or state_of(pid) == "Z":
            return
        time.sleep(0.01)
    os.kill(pid, 9)


def state_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "Z"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, interval):
    """Percent of one core used over `interval` seconds."""
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(interval)
    return 100.0 * (cpu_seconds(pid) - before) / (time.monotonic() - start)


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Probe:
    def __init__(self, path, environment):
        self.path = path
        self.environment = environment

    def launch(self, name, command, cwd):
        """Starts `command`; returns its pid and the times to its window and first picture."""
        # The program keeps the probe's standard error: not a pipe that would stay open.
        result = subprocess.run([self.path, "launch", name, "--", *command], cwd=cwd,
                                env=self.environment, stdout=subprocess.PIPE, text=True,
                                timeout=60)
        values = dict(line.split() for line in result.stdout.splitlines() if " " in line)
        if result.returncode != 0 or "picture" not in values:
            if "pid" in values:
                end_pid(int(values["pid"]))
            raise RuntimeError(f"{command[0]} showed no picture")
        return int(values["pid"]), float(values["mapped"]), float(values["picture"])

    def key(self, name, keysym):
        """Types a key; the milliseconds until the window's picture changed."""
        result = subprocess.run([self.path, "key", name, keysym], env=self.environment,
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"key {keysym}: {result.stderr.strip()}")
        return float(result.stdout.split()[1])


def measure_bare(build, probe, scale, runs, surface):
    times, peaks = [], []
    command = [os.path.join(build, "bench/window/bare_window"), f"--scale={scale}",
               "--fill=202020"]
    if surface:
        command.append("--surface")
    for _ in range(runs):
        pid, _, picture = probe.launch("bare_window", command, build)
        time.sleep(0.5)
        peaks.append(peak_kb(pid))
        end_pid(pid)
        times.append(picture)
    return {"first": statistics.median(times), "peak": max(peaks)}


def measure_tupix(tupix, demo, probe, scale, runs, interval, keys):
    command = [tupix, f"--scale={scale}"]
    launches = []
    for _ in range(runs - 1):
        pid, _, picture = probe.launch("tupix", command, demo)
        end_pid(pid)
        launches.append(picture)

    # One whole session: waiting at the directions screen, keys, the animated scene.
    pid, _, picture = probe.launch("tupix", command, demo)
    launches.append(picture)
    try:
        time.sleep(1)
        waiting = cpu_share(pid, interval)
        # "+" leads from the directions to the first page; then "+" and "-" go between the
        # first two pages (the second's "-" shows the first).
        first_key = probe.key("tupix", "KP_Add")
        flips = []
        for k in range(keys):
            time.sleep(0.3)
            flips.append(probe.key("tupix", "KP_Add" if k % 2 == 0 else "KP_Subtract"))
        # On the first page after an even number of flips, the second after an odd one: the
        # animated scene is four pages on from the first.
        for _ in range(4 if keys % 2 == 0 else 3):
            time.sleep(0.3)
            probe.key("tupix", "KP_Add")
        time.sleep(3)  # past the first cycle and its tune
        animation = cpu_share(pid, interval)
        peak = peak_kb(pid)
    finally:
        end_pid(pid)
    return {
        "first": statistics.median(launches),
        "waiting": waiting,
        "animation": animation,
        "peak": peak,
        "key": first_key,
        "flip": statistics.median(flips) if flips else float("nan"),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "../../build"))
    parser.add_argument("--tupix", help="the tupix to measure (default: the build's)")
    parser.add_argument("--scales", default="1,2,4")
    parser.add_argument("--interval", type=float, default=10.0,
                        help="seconds over which processor time is counted")
    parser.add_argument("--runs", type=int, default=5, help="launches timed for each scale")
    parser.add_argument("--keys", type=int, default=9, help="page flips timed for each scale")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    tupix = os.path.abspath(options.tupix or os.path.join(build, "tupix"))
    demo = os.path.join(build, "demo")
    probe_path = os.path.join(build, "bench/window/window_probe")
    for needed in (tupix, probe_path, os.path.join(demo, "DATA")):
        if not os.path.exists(needed):
            sys.exit(f"measure_window: {needed} is missing (build with the benchmarks on)")

    print(f"tupix: {tupix}", file=sys.stderr)
    rows = []
    for scale in (int(s) for s in options.scales.split(",")):
        server, display = start_xvfb()
        try:
            environment = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            probe = Probe(probe_path, environment)
            print(f"scale {scale} on {display}", file=sys.stderr)
            ours = measure_tupix(tupix, demo, probe, scale, options.runs, options.interval,
                                 options.keys)
            bare = measure_bare(build, probe, scale, options.runs, surface=False)
            bare_surface = measure_bare(build, probe, scale, options.runs, surface=True)
        finally:
            stop(server)
        rows.append((scale, ours, bare, bare_surface))

    print("| scale | peak memory | CPU waiting | CPU animation | first picture | key at directions"
          " | page flip (median) | bare SDL: first frame, peak | bare SDL surface: first frame,"
          " peak |")
    print("|---|---|---|---|---|---|---|---|---|")
    for scale, ours, bare, surface in rows:
        print(f"| {scale} | {ours['peak'] / 1024:.1f} MB | {ours['waiting']:.1f}% |"
              f" {ours['animation']:.1f}% | {ours['first']:.0f} ms | {ours['key']:.1f} ms |"
              f" {ours['flip']:.1f} ms | {bare['first']:.0f} ms, {bare['peak'] / 1024:.1f} MB |"
              f" {surface['first']:.0f} ms, {surface['peak'] / 1024:.1f} MB |")


if __name__ == "__main__":
    main()
