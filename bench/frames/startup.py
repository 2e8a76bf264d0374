#!/usr/bin/env python3
"""Start-up of the real game to its first menu frame against the reference of the same run: a plain
SDL program that opens a window and presents it once (bench_startup). Instructions counted by
callgrind, headless (repeatable on a busy machine); wall-clock medians of warm runs headless and, when
xvfb-run is there, in an OpenGL window on a virtual display (noisy when the machine is shared). A
benchmark: it prints figures and exits 2 when the instruction ratio is above its goal.

    bench/frames/startup.py [--build build/default] [--runs 9]"""
import argparse
import atexit
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import game_run  # noqa: E402

GOAL = 1.5
SIZE = "1280x720"
STORE = {"max_level": 30, "tutorial_progress": 13}


def _command(build, root, mode, headless):
    program = os.path.join(build, "bench", "frames", "bench_startup")
    size = ["--headless"] if headless else []
    size += ["--size", SIZE]
    if mode == "raw":
        return [program, "raw"] + size
    game = game_run.GameRun(os.path.join(root, "game"), size=SIZE)
    if not os.path.exists(game.store_path()):
        game.seed_store(STORE)
    return [program, "game"] + size + ["--lang", "en", "--data-dir", game.data, "--resources",
                                       os.path.join(build, "Resources")]


def _run(command, prefix=()):
    run = subprocess.run(list(prefix) + command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command[:2]), run.stderr[-2000:]))
    return run


def instructions(build, root, mode):
    """Of the whole process: the programs leave right after their first picture."""
    out = os.path.join(root, mode + ".callgrind")
    _run(_command(build, root, mode, True), ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out])
    with open(out) as f:
        return int(re.findall(r"^(?:summary|totals): *(\d+)", f.read(), re.M)[-1])


def _timed(command):
    started = time.monotonic()
    _run(command)
    return (time.monotonic() - started) * 1000


def wall(build, root, mode, headless, runs):
    """Milliseconds from starting the process to its end right after the first picture; the window
    runs share one virtual display, so its start is not counted."""
    command = _command(build, root, mode, headless)
    _timed(command)  # warms the file cache
    return round(statistics.median(_timed(command) for _ in range(runs)), 1)


def _virtual_display(root):
    """Starts Xvfb on a free display for the window runs (stopped at exit); False without it."""
    if not shutil.which("Xvfb"):
        return False
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten",
                               "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    atexit.register(server.terminate)
    if not display:
        return False
    os.environ["DISPLAY"] = ":" + display
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder (default build/default)")
    parser.add_argument("--runs", type=int, default=9, help="timed runs of each program and kind")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    game_run.STORE_TOOL = os.path.join(build, "tools", "store", "pyravel-store")
    with tempfile.TemporaryDirectory() as root:
        game, raw = instructions(build, root, "game"), instructions(build, root, "raw")
        report = {"gameInstructions": game, "rawInstructions": raw, "ratio": round(game / raw, 3), "goal": GOAL,
                  "wallMillis": {}}
        for kind, headless in (("headless", True), ("window", False)):
            if not headless and not _virtual_display(root):
                continue
            figures = {mode: wall(build, root, mode, headless, args.runs) for mode in ("game", "raw")}
            figures["ratio"] = round(figures["game"] / figures["raw"], 2)
            report["wallMillis"][kind] = figures
    json.dump(report, sys.stdout, indent=1)
    print()
    return 0 if report["ratio"] <= GOAL else 2


if __name__ == "__main__":
    sys.exit(main())
