# Writes atlas pages as PNG images with their frame lists in the property-list atlas format 2.
import plistlib

import numpy as np
from PIL import Image

from .packer import Page, compose


def _rect(x, y, w, h):
    return "{{%d,%d},{%d,%d}}" % (x, y, w, h)


def frame_list(page: Page, texture_name: str) -> dict:
    frames = {}
    for p in page.placements:
        f = p.frame
        ox, oy = f.offset
        frames[f.name] = {
            "frame": _rect(p.x, p.y, f.w, f.h),
            "offset": "{%d,%d}" % (ox, oy),
            "rotated": False,
            "sourceColorRect": _rect(f.x0, f.y0, f.w, f.h),
            "sourceSize": "{%d,%d}" % (f.source_w, f.source_h),
        }
    return {
        "frames": frames,
        "metadata": {
            "format": 2,
            "realTextureFileName": texture_name,
            "size": "{%d,%d}" % (page.width, page.height),
            "textureFileName": texture_name,
        },
    }


def save_png(pixels: np.ndarray, path: str) -> None:
    # PIL writes no time chunk, so equal pixels give equal files.
    Image.fromarray(pixels, "RGBA").save(path, format="PNG", compress_level=6)


def write_page(page: Page, png_path: str, plist_path: str, texture_name: str) -> np.ndarray:
    pixels = compose(page)
    save_png(pixels, png_path)
    with open(plist_path, "wb") as out:
        plistlib.dump(frame_list(page, texture_name), out, fmt=plistlib.FMT_XML, sort_keys=True)
    return pixels
