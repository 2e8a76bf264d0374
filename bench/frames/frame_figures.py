#!/usr/bin/env python3
"""Frame figures of the real game headless at 1280 x 720, from its --stats output: draw calls per
scene (menu, shop, battle at level 1 and level 30) and frames per second of the busy level-30 battle
with and without rasterising every frame. A benchmark to read, not a test: nothing here fails.

    bench/frames/frame_figures.py [--build build/default] [--resources DIR]

--resources runs the game on other built files (say, the atlases of an older build) for a before
and after comparison."""
import argparse
import json
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import busy_battle  # noqa: E402
import game_run  # noqa: E402

# Runs to the scene each one measures: the store it starts from, its script and frame count.
SCENE_RUNS = {
    "menu": ({"max_level": 30, "tutorial_progress": 13}, [], 110),
    "shop": ({"max_level": 30, "tutorial_progress": 13, "num_gems": 50}, ["120 tap startLabel"], 390),
    # A player who has not won level 1 yet goes from the menu straight into its battle.
    "battle level 1": ({"max_level": 1, "tutorial_progress": 13}, ["120 tap startLabel"], 1000),
    "battle level 30": (busy_battle.STORE, busy_battle.script(), busy_battle.FRAMES),
}
SCENE_KINDS = {"menu": "MenuScene", "shop": "ShopScene", "battle level 1": "BattleScene",
               "battle level 30": "BattleScene"}


def _rows(path):
    with open(path) as f:
        return [row for row in map(json.loads, f) if "frame" in row]


def _play(folder, store, script, frames, extra):
    game = game_run.GameRun(folder, size=busy_battle.SIZE)
    game.seed_store(store)
    stats = os.path.join(folder, "stats.jsonl")
    started = time.monotonic()
    finished = game.run(script, frames=frames, extra=["--stats", stats] + extra)
    seconds = time.monotonic() - started
    if finished.returncode != 0:
        sys.exit("the game failed: " + finished.stderr[-2000:])
    return _rows(stats), seconds


def draw_calls(root, extra):
    figures = {}
    for name, (store, script, frames) in SCENE_RUNS.items():
        rows, _ = _play(os.path.join(root, name.replace(" ", "_")), store, script, frames, extra)
        calls = [row["drawCalls"] for row in rows if row["scene"] == SCENE_KINDS[name]]
        if not calls:
            sys.exit("no frame of %s in the run" % name)
        figures[name] = {"frames": len(calls), "median": statistics.median(calls), "max": max(calls)}
    return figures


def frames_per_second(root, extra):
    """wholeRun: frames over the wall time of the whole run (start, menu and shop included);
    battleFrames: from the battle frames' own update and drawing time."""
    figures = {}
    for label, options in (("without rasterising", []), ("rasterising every frame", ["--draw-all-frames"])):
        rows, seconds = _play(os.path.join(root, "fps_%d" % len(options)), busy_battle.STORE,
                              busy_battle.script(), busy_battle.FRAMES, extra + options)
        battle = [row["updateMicros"] + row["drawMicros"] for row in rows if row["scene"] == "BattleScene"]
        figures[label] = {"wholeRun": round(len(rows) / seconds, 1),
                          "battleFrames": round(1e6 / statistics.mean(battle), 1)}
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder (default build/default)")
    parser.add_argument("--resources", help="the game's built files to run on instead of the build's")
    args = parser.parse_args()
    game_run.GAME = os.path.abspath(os.path.join(args.build, "pyravel"))
    game_run.STORE_TOOL = os.path.abspath(os.path.join(args.build, "tools", "store", "pyravel-store"))
    extra = ["--resources", args.resources] if args.resources else []
    with tempfile.TemporaryDirectory() as root:
        report = {"size": busy_battle.SIZE, "drawCalls": draw_calls(root, extra),
                  "framesPerSecond": frames_per_second(root, extra)}
    json.dump(report, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
