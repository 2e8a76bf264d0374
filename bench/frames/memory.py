#!/usr/bin/env python3
"""Peak resident memory of the real game in two battles, against the reference of the same run: a
plain SDL program holding the same textures in the same offscreen window (bench_peak_memory). Peak
memory does not depend on the machine's load. A benchmark: it prints figures and exits 2 when a
ratio is above its goal.

    bench/frames/memory.py [--build build/default]"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import busy_battle  # noqa: E402
import game_run  # noqa: E402

GOAL = 1.5
# Name: size, store, script, frame measured.
SCENES = {
    "battle level 1 at 1280x720": ("1280x720", {"max_level": 1, "tutorial_progress": 13}, ["120 tap startLabel"],
                                   1000),
    "busy battle level 30 at 1920x1080": ("1920x1080", busy_battle.STORE, busy_battle.script(),
                                          busy_battle.SPELLS_SHOWN),
}


def _json(command):
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command[:2]), run.stderr[-2000:]))
    return json.loads(run.stdout.strip().splitlines()[-1])


def measure(build, root, name, size, store, script, frame):
    folder = os.path.join(root, name.replace(" ", "_"))
    game = game_run.GameRun(folder, size=size)
    game.seed_store(store)
    script_path = os.path.join(folder, "script.txt")
    with open(script_path, "w") as f:
        f.write("\n".join(script) + "\n")
    program = os.path.join(build, "bench", "frames", "bench_peak_memory")
    textures = os.path.join(folder, "textures.txt")
    figures = {"game": _json([program, "game", str(frame), textures, "--headless", "--size", size, "--lang", "en",
                              "--data-dir", game.data, "--script", script_path, "--seed", str(busy_battle.SEED),
                              "--resources", os.path.join(build, "Resources")]),
               "raw": _json([program, "raw", textures, size])}
    figures["ratio"] = round(figures["game"]["peakKiB"] / figures["raw"]["peakKiB"], 2)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder (default build/default)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    game_run.STORE_TOOL = os.path.join(build, "tools", "store", "pyravel-store")
    with tempfile.TemporaryDirectory() as root:
        report = {name: measure(build, root, name, *scene) for name, scene in SCENES.items()}
    report["goal"] = GOAL
    json.dump(report, sys.stdout, indent=1)
    print()
    return 0 if all(figures["ratio"] <= GOAL for name, figures in report.items() if name != "goal") else 2


if __name__ == "__main__":
    sys.exit(main())
