# Renders one atlas group in both qualities, packs it, and writes pages, contact sheets and a summary.
import json
import multiprocessing
import os

from . import font, locale, paths
from .atlas import write_page
from .canvas import render, trim
from .packer import distribute, pack_page
from .sheet import contact_sheet


def _render_task(task):
    frame, scale = task
    return trim(frame.name, render(frame, scale))


def _font_task(task):
    return [trim(name, rgba) for name, rgba in font.render_font_task(task)]


def _group_frames(group):
    import catalog
    return catalog.frames(group)


def _glyphs(scale, pool, resolutions):
    texts = [text for _, row in locale.read_rows(paths.LOCALE_SOURCE) for text in row.values()]
    tasks = font.font_tasks(font.character_set(texts), scale, resolutions)
    return [t for batch in pool.map(_font_task, tasks, chunksize=16) for t in batch]


def render_group(group, scale, pool):
    if group == "fonts":
        return _glyphs(scale, pool, font.font_atlas_resolutions())
    frames = _group_frames(group)
    names = [f.name for f in frames]
    if len(set(names)) != len(names):
        raise RuntimeError("duplicate frame names in group " + group)
    rendered = pool.map(_render_task, [(f, scale) for f in frames], chunksize=4)
    if group == "general":
        rendered += [font.with_4444_levels(t) for t in _glyphs(scale, pool, font.INTERFACE_RESOLUTIONS)]
    return rendered


def _pages(group, trimmed, count, max_side):
    import catalog
    if group == "fonts":
        hint = font.page_of
    else:
        def hint(name):
            return catalog.page_hint(group, name)
    fixed = [[] for _ in range(count)]
    free = []
    for t in trimmed:
        index = hint(t.name)
        (free if index is None else fixed[index]).append(t)
    if not any(fixed):
        return distribute(free, count, max_side)
    if free:
        raise RuntimeError("a group either pins all of its frames to pages or none")
    pages = []
    for members in fixed:
        page = pack_page(members, max_side)
        if page is None:
            raise RuntimeError("pinned frames do not fit on one page in group " + group)
        pages.append(page)
    return pages


def build_group(group, out_root, review_dir, stamp_path, workers):
    import catalog
    count = catalog.ATLAS_COUNTS[group]
    bpp = catalog.BYTES_PER_PIXEL[group]
    qualities = {"hd": 1.0} if group == "general_noscale" else paths.QUALITIES
    summary = {"group": group, "pixelFormat": catalog.PIXEL_FORMATS[group], "atlases": []}
    os.makedirs(review_dir, exist_ok=True)
    with multiprocessing.Pool(workers) as pool:
        for quality, scale in qualities.items():
            trimmed = render_group(group, scale, pool)
            pages = _pages(group, trimmed, count, paths.MAX_SIDE[quality])
            folder = os.path.join(out_root, "graphics") if group == "general_noscale" else \
                os.path.join(out_root, "graphics", quality)
            os.makedirs(folder, exist_ok=True)
            for i, page in enumerate(pages, start=1):
                base = "%s_%d" % (group, i)
                write_page(page, os.path.join(folder, base + ".png"), os.path.join(folder, base + ".plist"),
                           base + ".png")
                relative = os.path.relpath(os.path.join(folder, base), out_root)
                summary["atlases"].append({
                    "quality": "any" if group == "general_noscale" else quality,
                    "file": relative + ".png",
                    "frameList": relative + ".plist",
                    "size": [page.width, page.height],
                    "textureBytes": page.width * page.height * bpp,
                    "frames": sorted(p.frame.name for p in page.placements),
                })
                if quality == "hd":
                    sheet = os.path.join(review_dir, "%s_%s.png" % (quality, base))
                    cell = 72 if group == "fonts" else 150
                    contact_sheet([(p.frame.name, p.frame.pixels) for p in page.placements], sheet, cell=cell,
                                  columns=24 if group == "fonts" else None)
    with open(stamp_path, "w") as out:
        json.dump(summary, out, indent=1, sort_keys=True)


def preview(group, prefix, sheet_path, quality):
    """Development aid: a contact sheet of a group's frames that match a prefix, without packing."""
    import catalog
    frames = [f for f in catalog.frames(group) if f.name.startswith(prefix)]
    with multiprocessing.Pool(4) as pool:
        rendered = pool.map(_render_task, [(f, paths.QUALITIES[quality]) for f in frames])
    contact_sheet([(t.name, t.pixels) for t in rendered], sheet_path)
