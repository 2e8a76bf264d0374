#!/usr/bin/env python3
"""The busy level-30 battle frame (tests/e2e/busy_battle.py) drawn by the software renderer, against
the reference of the same run: the same quads from one atlas in one SDL call (RawFrame). Instructions
counted by callgrind (repeatable on a busy machine) at 1280 x 720; the wall-clock median of a drawn
and presented frame at each size (noisy when the machine is shared). A benchmark: it prints figures
and exits 2 when the instruction ratio is above its goal.

    bench/frames/busy_frame.py [--build build/default] [--sizes 1280x720,1920x1080] [--frames 5]"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import busy_battle  # noqa: E402
import game_run  # noqa: E402

GOAL = 1.3
CALLGRIND_SIZE = "1280x720"


def _command(build, folder, mode, count, size):
    game = game_run.GameRun(folder, size=size)
    game.seed_store(busy_battle.STORE)
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(busy_battle.script()) + "\n")
    return [os.path.join(build, "bench", "frames", "bench_busy_frame"), mode, str(busy_battle.SPELLS_SHOWN),
            str(count), "--headless", "--size", size, "--lang", "en", "--data-dir", game.data, "--script",
            script, "--seed", str(busy_battle.SEED), "--resources", os.path.join(build, "Resources")]


def instructions(build, root, mode, frames):
    folder = os.path.join(root, mode)
    out = os.path.join(folder, "callgrind.out")
    function = "drawGameFrames" if mode == "game" else "drawRawFrames"
    command = _command(build, folder, mode, frames, CALLGRIND_SIZE)
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                          "--toggle-collect=*" + function + "*"] + command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (mode, run.stderr[-2000:]))
    with open(out) as f:
        totals = re.findall(r"^(?:summary|totals): *(\d+)", f.read(), re.M)
    return int(totals[-1]) // frames, run.stdout.strip()


def wall(build, root, size, frames):
    folder = os.path.join(root, "wall-" + size)
    run = subprocess.run(_command(build, folder, "wall", frames, size), capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("wall %s failed: %s" % (size, run.stderr[-2000:]))
    return json.loads(run.stdout.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder (default build/default)")
    parser.add_argument("--sizes", default="1280x720,1920x1080", help="sizes for the wall-clock figures")
    parser.add_argument("--frames", type=int, default=5, help="frames counted by callgrind")
    parser.add_argument("--wall-frames", type=int, default=120, help="frames timed per size")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    game_run.STORE_TOOL = os.path.join(build, "tools", "store", "pyravel-store")
    with tempfile.TemporaryDirectory() as root:
        game, shown = instructions(build, root, "game", args.frames)
        raw, _ = instructions(build, root, "raw", args.frames)
        report = {"frame": shown, "callgrindSize": CALLGRIND_SIZE, "gameInstructions": game,
                  "rawInstructions": raw, "ratio": round(game / raw, 3), "goal": GOAL,
                  "wallClock": {size: wall(build, root, size, args.wall_frames) for size in args.sizes.split(",")}}
    json.dump(report, sys.stdout, indent=1)
    print()
    return 0 if report["ratio"] <= GOAL else 2


if __name__ == "__main__":
    sys.exit(main())
