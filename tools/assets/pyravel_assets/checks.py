# Checks a built resource root against the committed list of names the game's code loads.
import os
import plistlib
import re
import struct

from . import font, locale, soundcheck

QUALITY_FOLDERS = ("hd", "sd")
RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
PAIR = re.compile(r"^\{(-?\d+),(-?\d+)\}$")


def read_required(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                entries.append(line.split())
    return entries


def _pages(root, group):
    """{quality: {plist path: frames dict}} of a group's atlases as found on disk."""
    result = {}
    folders = [("any", os.path.join(root, "graphics"))] if group == "general_noscale" else \
        [(q, os.path.join(root, "graphics", q)) for q in QUALITY_FOLDERS]
    for quality, folder in folders:
        pages = {}
        index = 1
        while os.path.exists(os.path.join(folder, "%s_%d.plist" % (group, index))):
            path = os.path.join(folder, "%s_%d.plist" % (group, index))
            with open(path, "rb") as f:
                pages[path] = plistlib.load(f)
            index += 1
        result[quality] = pages
    return result


def _png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def check_frame_lists(root, group, pages_by_quality):
    """Format-2 frame lists whose rectangles lie inside their textures."""
    problems = []
    for pages in pages_by_quality.values():
        for path, data in pages.items():
            meta = data.get("metadata", {})
            if meta.get("format") != 2:
                problems.append("%s: metadata format is not 2" % path)
            texture = os.path.join(os.path.dirname(path), meta.get("textureFileName", ""))
            size = _png_size(texture) if os.path.isfile(texture) else None
            if size is None:
                problems.append("%s: texture %s is missing" % (path, texture))
                continue
            if meta.get("size") != "{%d,%d}" % size:
                problems.append("%s: metadata size differs from the texture" % path)
            for name, frame in data.get("frames", {}).items():
                m = RECT.match(frame.get("frame", ""))
                src = PAIR.match(frame.get("sourceSize", ""))
                if not m or not src or frame.get("rotated") is not False or not PAIR.match(frame.get("offset", "")):
                    problems.append("%s: frame %s is malformed" % (path, name))
                    continue
                x, y, w, h = map(int, m.groups())
                if x < 0 or y < 0 or x + w > size[0] or y + h > size[1] or w == 0 or h == 0:
                    problems.append("%s: frame %s lies outside its texture" % (path, name))
                sw, sh = map(int, src.groups())
                if w > sw or h > sh:
                    problems.append("%s: frame %s is larger than its source" % (path, name))
    return problems


def _frame_names(pages):
    return {name for data in pages.values() for name in data.get("frames", {})}


def check_resources(root, required_path):
    """Returns a list of problems; empty when everything the game names is there and sound."""
    problems = []
    groups = {}

    def group_pages(group):
        if group not in groups:
            groups[group] = _pages(root, group)
            problems.extend(check_frame_lists(root, group, groups[group]))
        return groups[group]

    keys = None
    for entry in read_required(required_path):
        kind = entry[0]
        if kind == "file":
            for q in (QUALITY_FOLDERS if "{q}" in entry[1] else ("",)):
                path = entry[1].replace("{q}", q)
                if not os.path.isfile(os.path.join(root, path)):
                    problems.append("missing file " + path)
        elif kind == "frame":
            for quality, pages in group_pages(entry[1]).items():
                if entry[2] not in _frame_names(pages):
                    problems.append("missing frame %s in %s (%s)" % (entry[2], entry[1], quality))
        elif kind == "frames":
            low = int(entry[3])
            high = int(entry[4]) if len(entry) > 4 else None
            for quality, pages in group_pages(entry[1]).items():
                names = _frame_names(pages)
                count = 0
                while "%s_%d" % (entry[2], count) in names:
                    count += 1
                if count < low or (high is not None and count > high):
                    problems.append("animation %s in %s (%s) has %d frames, wants %s" %
                                    (entry[2], entry[1], quality, count, entry[3] if high is None or high == low
                                     else "%d-%d" % (low, high)))
        elif kind == "sound":
            path = os.path.join(root, "sfx", entry[1] + ".ogg")
            if not os.path.isfile(path):
                problems.append("missing sound " + entry[1])
            elif soundcheck.vorbis_info(path)[2] > float(entry[2]) + 1e-6:
                problems.append("sound %s is longer than %s s" % (entry[1], entry[2]))
        elif kind == "locale":
            if keys is None:
                table = os.path.join(root, "data", "locale.csv")
                keys = {key: texts for key, texts in locale.read_rows(table)} if os.path.isfile(table) else {}
            texts = keys.get(entry[1])
            if texts is None:
                problems.append("missing locale key " + entry[1])
            elif not all(t.strip() for t in texts.values()):
                problems.append("locale key %s lacks a translation" % entry[1])
        else:
            problems.append("unknown entry: " + " ".join(entry))
    # The interface's text size lives in the interface atlas, the other sizes in the font atlases.
    fonts, general = group_pages("fonts"), group_pages("general")
    problems.extend(check_font(root, {quality: {**pages, **general.get(quality, {})}
                                      for quality, pages in fonts.items()}))
    return problems


def check_font(root, pages_by_quality):
    """Every character of the locale table has its glyph and outline at every resolution."""
    table = os.path.join(root, "data", "locale.csv")
    if not os.path.isfile(table):
        return []
    texts = [t if key.startswith("system") else font.upper_case(t)
             for key, row in locale.read_rows(table) for t in row.values()]
    needed = {c for text in texts for c in text if c not in " \n"} | set("0123456789%+-/!?.")
    problems = []
    for quality, pages in pages_by_quality.items():
        names = _frame_names(pages)
        for resolution in font.RESOLUTIONS:
            for c in sorted(needed):
                base = "%s/%s/" % (font.FONT_NAME, resolution)
                if base + str(ord(c)) not in names or base + "_" + str(ord(c)) not in names:
                    problems.append("font %s (%s) lacks %r" % (resolution, quality, c))
    return problems
