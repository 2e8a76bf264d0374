#!/usr/bin/env python3
"""Packs the game's files for the page: what the menu needs first, and the rest.

The first package holds the sd pictures, the sound effects, the menu's music, the texts and the
font: everything a first visit needs up to the menu and through a first battle at sd quality. The
second holds the hd pictures and the battle music; the page fetches it while the menu shows (and,
once the browser has it cached, before the game starts, so that large screens get hd from then on).
The desktop's pixel files (the atlases' pixels for loading without decoding) stay out: the page
decodes the PNGs, which are what a first visit can afford to download.
Usage: packages.py --resources DIR --font FILE --packager FILE_PACKAGER --out SITE_DIR
"""
import argparse
import pathlib
import subprocess
import sys

# Files the menu can do without: the large pictures and the battle's music.
LATER = ("graphics/hd/", "sfx/music_battle.ogg")
DESKTOP_ONLY = ".pixels"
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # where the engine looks for it
GAME_FOLDER = "/game"


def split(resources):
    """(menu, rest): relative paths of the game's files, sorted."""
    files = sorted(p.relative_to(resources).as_posix() for p in resources.rglob("*")
                   if p.is_file() and not p.name.endswith(DESKTOP_ONLY))
    rest = [f for f in files if f.startswith(LATER)]
    menu = [f for f in files if f not in rest]
    return menu, rest


def pack(packager, out, name, entries):
    """Runs emscripten's file packager: OUT/NAME.data and the script that loads it."""
    command = [sys.executable, str(packager), str(out / f"{name}.data"),
               f"--js-output={out / (name + '.data.js')}", "--preload"]
    command += [f"{source}@{target}" for source, target in entries]
    subprocess.run(command, check=True, cwd=out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--resources", required=True, type=pathlib.Path)
    parser.add_argument("--font", required=True, type=pathlib.Path)
    parser.add_argument("--packager", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args(argv[1:])
    args.out.mkdir(parents=True, exist_ok=True)
    menu, rest = split(args.resources)
    place = lambda files: [(args.resources / f, f"{GAME_FOLDER}/{f}") for f in files]
    pack(args.packager, args.out, "menu", place(menu) + [(args.font, FONT_PATH)])
    pack(args.packager, args.out, "rest", place(rest))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
