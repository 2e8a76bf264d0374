# The bitmap font: one glyph image and one outline image per UTF-16 code unit and resolution.
import dataclasses

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from .canvas import trim

FONT_NAME = "default"
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Reference line heights in hd pixels (the height of every glyph image); sd uses half.
RESOLUTIONS = {"large": 112, "medium": 72, "small": 48, "tiny": 32}
# The size the battle and shop interfaces write on their plates: its glyphs sit in the interface
# atlas (group "general") beside the plates, so a plate and its text go out in one draw call.
INTERFACE_RESOLUTIONS = ("medium",)
# Characters every number, price and sign needs even when no text uses them yet.
BASE_CHARACTERS = "".join(chr(c) for c in range(33, 127)) + "ÄÖÜäöüßéèàç€…–—’“”„×·"


def upper_case(text: str) -> str:
    """The game's own upper-casing of display texts: a–z and ä, ö, ü only."""
    table = {c: c - 0x20 for c in range(ord("a"), ord("z") + 1)}
    table.update({0xE4: 0xC4, 0xF6: 0xD6, 0xFC: 0xDC})
    return text.translate(table)


def character_set(texts) -> list:
    chars = set(BASE_CHARACTERS)
    for text in texts:
        chars.update(text)
        chars.update(upper_case(text))
    chars.discard(" ")
    chars.discard("\n")
    return sorted(c for c in chars if ord(c) < 0x10000 and c.isprintable())


def _font(height: int) -> ImageFont.FreeTypeFont:
    # Size the face so that accents above capitals and descenders both fit in the line.
    return ImageFont.truetype(FONT_FILE, max(6, int(round(height * 0.74))))


def _outline_radius(height: int) -> int:
    return max(1, int(round(height * 0.055)))


def glyph_images(char: str, height: int):
    """Returns (glyph, outline) RGBA arrays: white shapes the label tints."""
    font = _font(height)
    ascent, descent = font.getmetrics()
    baseline = int(round((height + ascent - descent) / 2.0 + 0.02 * height))
    advance = int(round(font.getlength(char)))
    left = font.getbbox(char, anchor="ls")[0]
    pad = max(0, -left)
    width = max(1, advance + pad)
    r = _outline_radius(height)
    glyph = Image.new("L", (width, height), 0)
    ImageDraw.Draw(glyph).text((pad, baseline), char, font=font, fill=255, anchor="ls")
    outline = Image.new("L", (width + 2 * r, height + 2 * r), 0)
    ImageDraw.Draw(outline).text((pad + r, baseline + r), char, font=font, fill=255, anchor="ls",
                                 stroke_width=r, stroke_fill=255)
    return _white(glyph), _white(outline)


def _white(mask: Image.Image) -> np.ndarray:
    alpha = np.asarray(mask, dtype=np.uint8)
    rgb = np.where(alpha[:, :, None] > 0, 255, 0).astype(np.uint8)
    return np.dstack([rgb, rgb, rgb, alpha])


def render_font_task(args):
    """Worker entry: (char, resolution name, quality scale) → list of (frame name, rgba)."""
    char, resolution, scale = args
    height = max(8, int(round(RESOLUTIONS[resolution] * scale)))
    glyph, outline = glyph_images(char, height)
    code = ord(char)
    base = "%s/%s/" % (FONT_NAME, resolution)
    return [(base + str(code), glyph), (base + "_" + str(code), outline)]


def font_tasks(chars, scale, resolutions):
    return [(c, r, scale) for r in resolutions for c in chars]


def font_atlas_resolutions():
    return [r for r in RESOLUTIONS if r not in INTERFACE_RESOLUTIONS]


def page_of(frame_name: str) -> int:
    """The large resolution fills the first font atlas; the smaller ones left share the second."""
    return 0 if frame_name.split("/")[1] == "large" else 1


def with_4444_levels(glyph):
    """The glyph as the game's 4-bit-per-channel font atlases show it (high bits kept, repeated
    into the low ones), for glyphs kept in an 8-bit atlas: they look the same in either."""
    return dataclasses.replace(glyph, pixels=(glyph.pixels >> 4) * 17)


__all__ = ["trim", "character_set", "font_tasks", "font_atlas_resolutions", "render_font_task", "page_of",
           "upper_case", "with_4444_levels", "INTERFACE_RESOLUTIONS"]
