# Frame descriptions and their rendering into straight-alpha RGBA pixel arrays.
import dataclasses
import math
from typing import Callable

import cairo
import numpy as np


@dataclasses.dataclass(frozen=True)
class Frame:
    """One named picture: a drawing program and its canvas size in hd pixels.

    Drawing programs always work in hd coordinates; the sd version is the same program drawn
    through a half scale, so both qualities come from one source.
    """

    name: str
    width: int
    height: int
    draw: Callable  # draw(ctx, width, height), module-level so worker processes can pickle it


def render(frame: Frame, scale: float) -> np.ndarray:
    """Draws a frame at the given scale and returns an (h, w, 4) uint8 RGBA array."""
    w = max(1, int(math.ceil(frame.width * scale - 1e-6)))
    h = max(1, int(math.ceil(frame.height * scale - 1e-6)))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    frame.draw(ctx, frame.width, frame.height)
    surface.flush()
    return surface_to_rgba(surface)


def surface_to_rgba(surface: cairo.ImageSurface) -> np.ndarray:
    """Cairo keeps premultiplied BGRA in native order; atlases hold straight RGBA."""
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    data = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = data.reshape(h, w, 4).astype(np.float32)
    alpha = bgra[:, :, 3:4]
    safe = np.where(alpha > 0, alpha, 1.0)
    rgb = np.clip(np.round(bgra[:, :, 2::-1] * 255.0 / safe), 0, 255)
    rgb = np.where(alpha > 0, rgb, 0)
    return np.concatenate([rgb, alpha], axis=2).astype(np.uint8)


@dataclasses.dataclass
class Trimmed:
    """A rendered frame cut down to its visible pixels, with what the atlas format records."""

    name: str
    pixels: np.ndarray  # trimmed (h, w, 4)
    source_w: int
    source_h: int
    x0: int
    y0: int

    @property
    def w(self) -> int:
        return self.pixels.shape[1]

    @property
    def h(self) -> int:
        return self.pixels.shape[0]

    @property
    def offset(self) -> tuple:
        # Centre of the kept rectangle minus the centre of the source, with y pointing up.
        return ((2 * self.x0 + self.w - self.source_w) // 2, (self.source_h - 2 * self.y0 - self.h) // 2)


def _even_span(lo: int, hi: int, size: int) -> tuple:
    """Widens [lo, hi) by one pixel when needed so that the offset is a whole number."""
    if (lo + hi - size) % 2 == 0:
        return lo, hi
    if hi < size:
        return lo, hi + 1
    return lo - 1, hi


def trim(name: str, rgba: np.ndarray) -> Trimmed:
    """Cuts transparent borders; a fully transparent frame keeps one transparent pixel."""
    h, w = rgba.shape[:2]
    visible = rgba[:, :, 3] > 0
    rows = np.flatnonzero(visible.any(axis=1))
    cols = np.flatnonzero(visible.any(axis=0))
    if rows.size == 0:
        x0, x1 = _even_span(w // 2, w // 2 + 1, w)
        y0, y1 = _even_span(h // 2, h // 2 + 1, h)
    else:
        x0, x1 = _even_span(int(cols[0]), int(cols[-1]) + 1, w)
        y0, y1 = _even_span(int(rows[0]), int(rows[-1]) + 1, h)
    return Trimmed(name, np.ascontiguousarray(rgba[y0:y1, x0:x1]), w, h, x0, y0)
