#!/usr/bin/python3
"""Builds the game's content from Resources/: atlases, font, images, sounds, locale, manifest and icons."""
import argparse
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pyravel_assets import paths  # noqa: E402

sys.path.insert(0, paths.ART_DIR)


def _workers():
    return max(1, min(4, os.cpu_count() or 1))


def command_atlas(args):
    from pyravel_assets import groups
    groups.build_group(args.group, args.out, args.review, args.stamp, _workers())


def command_images(args):
    from pyravel_assets import images
    images.build_images(args.out, args.stamp)


def command_icons(args):
    from pyravel_assets import icons
    icons.build_icons(args.name, args.out, args.sizes)


def command_sound(args):
    from pyravel_assets import audio
    audio.build_sound(args.score, args.limit, args.kind == "music", args.soundfont, args.out, args.stamp)


def command_locale(args):
    from pyravel_assets import locale
    locale.build_locale(paths.LOCALE_SOURCE, args.out, args.stamp)


def command_manifest(args):
    from pyravel_assets import manifest
    ok = manifest.build_manifest(args.stamps, args.out, paths.REQUIRED_NAMES)
    if not ok:
        sys.exit(1)


def command_preview(args):
    from pyravel_assets import groups
    groups.preview(args.group, args.prefix, args.sheet, args.quality)


def command_sound_sheet(args):
    from pyravel_assets import soundsheet
    with multiprocessing.Pool(_workers()) as pool:
        soundsheet.sound_sheet(args.root, args.sheet, pool)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("atlas", help="render and pack one atlas group (both qualities)")
    p.add_argument("group")
    p.add_argument("--out", required=True, help="resource root")
    p.add_argument("--review", required=True, help="folder for contact sheets")
    p.add_argument("--stamp", required=True, help="JSON summary written last")
    p.set_defaults(run=command_atlas)
    p = sub.add_parser("images", help="backgrounds and splash picture")
    p.add_argument("--out", required=True)
    p.add_argument("--stamp", required=True)
    p.set_defaults(run=command_images)
    p = sub.add_parser("icons", help="the desktop icon in every hicolor size")
    p.add_argument("name", help="icon name (the application id)")
    p.add_argument("--out", required=True, help="icon theme root")
    p.add_argument("--sizes", required=True, type=int, nargs="+", help="edge lengths in pixels")
    p.set_defaults(run=command_icons)
    p = sub.add_parser("sound", help="render one sound effect or music loop from its score")
    p.add_argument("score", help="Resources/sounds/<kind>/<name>.score")
    p.add_argument("--limit", type=int, required=True, help="the sound's length in the game's table, seconds")
    p.add_argument("--kind", required=True, choices=("effects", "music"))
    p.add_argument("--soundfont", required=True, help="General MIDI SoundFont (.sf2)")
    p.add_argument("--out", required=True)
    p.add_argument("--stamp", required=True)
    p.set_defaults(run=command_sound)
    p = sub.add_parser("locale", help="check and install the locale table")
    p.add_argument("--out", required=True)
    p.add_argument("--stamp", required=True)
    p.set_defaults(run=command_locale)
    p = sub.add_parser("manifest", help="merge the summaries and check the required names")
    p.add_argument("--out", required=True)
    p.add_argument("stamps", nargs="+")
    p.set_defaults(run=command_manifest)
    p = sub.add_parser("preview", help="contact sheet of a group's frames whose names start with a prefix")
    p.add_argument("group")
    p.add_argument("prefix")
    p.add_argument("--sheet", required=True)
    p.add_argument("--quality", default="hd", choices=("hd", "sd"))
    p.set_defaults(run=command_preview)
    p = sub.add_parser("sound-sheet", help="one sheet with a spectrogram of every built sound, for review")
    p.add_argument("root", help="built resource root")
    p.add_argument("--sheet", required=True)
    p.set_defaults(run=command_sound_sheet)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    multiprocessing.set_start_method("fork")
    main()
