# Packs trimmed frames into a fixed number of atlas pages with a skyline bottom-left packer.
import dataclasses
import re

import numpy as np

from .canvas import Trimmed

PADDING = 2  # transparent gap between frames; the inner pixel ring is extruded into it


@dataclasses.dataclass
class Placement:
    frame: Trimmed
    x: int
    y: int


@dataclasses.dataclass
class Page:
    width: int
    height: int
    placements: list


def _skyline(sizes, width, max_height):
    """Places (w, h) boxes bottom-left on a skyline; returns positions and used height, or None."""
    sky = [(0, width, 0)]  # segments (x, w, y)
    spots = []
    used = 0
    for w, h in sizes:
        if w > width:
            return None
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + w > width:
                break
            top, j, span = 0, i, 0
            while span < w:
                top = max(top, sky[j][2])
                span += sky[j][1]
                j += 1
                if span < w and j >= len(sky):
                    top = None
                    break
            if top is None:
                continue
            if best is None or top + h < best[1] + best[3] or (top + h == best[1] + best[3] and x < best[0]):
                best = (x, top, w, h)
        if best is None or best[1] + best[3] > max_height:
            return None
        x, y, w, h = best
        spots.append((x, y))
        used = max(used, y + h)
        # Raise the skyline under the new box.
        new = []
        for sx, sw, sy in sky:
            end = sx + sw
            if end <= x or sx >= x + w:
                new.append((sx, sw, sy))
                continue
            if sx < x:
                new.append((sx, x - sx, sy))
            if end > x + w:
                new.append((x + w, end - (x + w), sy))
        new.append((x, w, y + h))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    return spots, used


def _order(frames):
    return sorted(frames, key=lambda f: (-(f.h + PADDING), -(f.w + PADDING), f.name))


def pack_page(frames, max_side):
    """Smallest page (by area) up to max_side × max_side that holds all frames, or None."""
    ordered = _order(frames)
    sizes = [(f.w + 2 * PADDING, f.h + 2 * PADDING) for f in ordered]
    best = None
    widest = max((w for w, _ in sizes), default=8)
    for width in sorted({max_side // 8, max_side // 4, max_side // 2, max_side}):
        if width < widest:
            continue
        result = _skyline(sizes, width, max_side)
        if result is None:
            continue
        spots, used = result
        height = max(8, (used + 7) // 8 * 8)
        if best is None or width * height < best.width * best.height:
            best = Page(width, height, [Placement(f, x + PADDING, y + PADDING) for f, (x, y) in zip(ordered, spots)])
    return best


def cluster_of(name):
    """The numbered frames of one animation share a page, so an animation never changes texture."""
    return re.sub(r"_f?\d+$", "", name)


def _clusters(frames):
    clusters, index = [], {}
    for frame in frames:
        key = cluster_of(frame.name)
        if key not in index:
            index[key] = len(clusters)
            clusters.append([])
        clusters[index[key]].append(frame)
    return clusters


def _fits(clusters, max_side):
    members = [f for c in clusters for f in c]
    return (pack_page(members, max_side) if members else Page(8, 8, [])), members


def _fill(clusters, max_side):
    """The longest run of whole clusters that fits on one page, found by bisection."""
    lo, hi = 0, len(clusters)
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if _fits(clusters[:mid], max_side)[0] is None:
            hi = mid - 1
        else:
            lo = mid
    return lo


def distribute(frames, count, max_side):
    """Spreads frames, in the given order and whole clusters at a time, over exactly `count` pages.

    First about equal areas per page; when a page overflows, pages are filled to the brim in order.
    """
    clusters = _clusters(frames)
    areas = [sum((f.w + 2 * PADDING) * (f.h + 2 * PADDING) for f in c) for c in clusters]
    total = float(sum(areas)) or 1.0
    bins = [[] for _ in range(count)]
    acc = 0.0
    for cluster, area in zip(clusters, areas):
        bins[min(count - 1, int((acc + area / 2) / total * count))].append(cluster)
        acc += area
    pages = [_fits(b, max_side)[0] for b in bins]
    if all(page is not None for page in pages):
        return pages
    pages, rest = [], clusters
    for i in range(count):
        take = len(rest) if i == count - 1 else _fill(rest, max_side)
        page, _ = _fits(rest[:take], max_side)
        if page is None:
            raise RuntimeError(f"frames do not fit into {count} pages of {max_side}px")
        pages.append(page)
        rest = rest[take:]
    return pages


def compose(page: Page) -> np.ndarray:
    """Draws a page's frames into one RGBA image, extruding each frame's edge into its padding."""
    image = np.zeros((page.height, page.width, 4), dtype=np.uint8)
    for p in page.placements:
        px = p.frame.pixels
        padded = np.pad(px, ((1, 1), (1, 1), (0, 0)), mode="edge")
        image[p.y - 1 : p.y + p.frame.h + 1, p.x - 1 : p.x + p.frame.w + 1] = padded
    return image
