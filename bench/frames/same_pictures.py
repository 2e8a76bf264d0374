#!/usr/bin/env python3
"""Pictures of the menu, the shop and a battle at the sd and hd sizes, for changes that must not change
what the player sees (how pictures are loaded, stored or drawn): a returning player's scripted visit
with a fixed seed, so that two runs of the same game give the same bytes. With --against, the pictures
are compared file by file with those of an earlier run (of the build before the change).

    bench/frames/same_pictures.py --out DIR [--build build/default] [--against EARLIER_DIR]

Exits 1 when a picture differs from or is missing in the earlier run."""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "..", "tests", "e2e")
SIZES = ("1280x720", "1920x1080")  # sd and hd pictures
# The first menu frame, the menu settled, the shop, the battle, the shop again.
FRAMES = (2, 100, 390, 700, 1100)
SEED = "7"


def take(build, out):
    """The visit's pictures of each size into OUT/SIZE/shots."""
    for size in SIZES:
        folder = os.path.join(out, size)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "data"))
        shutil.copy(os.path.join(E2E, "returning-player.gamedata"),
                    os.path.join(folder, "data", "com.vorn.pyravel.gamedata"))
        subprocess.run([os.path.join(build, "pyravel"), "--headless", "--size", size, "--lang", "en",
                        "--data-dir", os.path.join(folder, "data"), "--resources", os.path.join(build, "Resources"),
                        "--frames", str(FRAMES[-1]), "--seed", SEED, "--script",
                        os.path.join(E2E, "sanitized-visit.txt"), "--screenshot-at", ",".join(map(str, FRAMES)),
                        "--screenshot-dir", os.path.join(folder, "shots")], check=True, capture_output=True)


def differences(out, earlier):
    """The pictures of OUT that differ from EARLIER's (or that EARLIER lacks)."""
    different = []
    for size in SIZES:
        for frame in FRAMES:
            name = os.path.join(size, "shots", "%d.png" % frame)
            with open(os.path.join(out, name), "rb") as now:
                try:
                    with open(os.path.join(earlier, name), "rb") as before:
                        same = now.read() == before.read()
                except FileNotFoundError:
                    same = False
            if not same:
                different.append(name)
    return different


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default", help="the build folder (default build/default)")
    parser.add_argument("--out", required=True, help="where the pictures go")
    parser.add_argument("--against", help="an earlier run's --out to compare with")
    args = parser.parse_args()
    take(os.path.abspath(args.build), args.out)
    if not args.against:
        print("pictures in %s" % args.out)
        return 0
    different = differences(args.out, args.against)
    for name in different:
        print("differs: %s" % name)
    print("%d of %d pictures the same" % (len(SIZES) * len(FRAMES) - len(different), len(SIZES) * len(FRAMES)))
    return 1 if different else 0


if __name__ == "__main__":
    sys.exit(main())
