# Contact sheets: every frame of an atlas page on a checkerboard with its name, for review by eye.
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def _checker(w, h, cell=8):
    yy, xx = np.mgrid[0:h, 0:w]
    board = np.where(((xx // cell) + (yy // cell)) % 2 == 0, 200, 160).astype(np.uint8)
    return Image.fromarray(np.dstack([board, board, board, np.full_like(board, 255)]), "RGBA")


def contact_sheet(frames, path, cell=150, columns=None):
    """frames: list of (name, rgba array of the full source frame)."""
    frames = sorted(frames, key=lambda item: item[0])
    columns = columns or max(1, min(10, int(math.ceil(math.sqrt(len(frames) * 1.3)))))
    rows = max(1, int(math.ceil(len(frames) / columns)))
    label_h = 26
    sheet = Image.new("RGBA", (columns * cell, rows * (cell + label_h)), (60, 64, 80, 255))
    font = ImageFont.truetype(LABEL_FONT, 10)
    draw = ImageDraw.Draw(sheet)
    for index, (name, rgba) in enumerate(frames):
        cx, cy = (index % columns) * cell, (index // columns) * (cell + label_h)
        image = Image.fromarray(rgba, "RGBA")
        factor = min((cell - 8) / image.width, (cell - 8) / image.height, 2.0)
        size = (max(1, int(image.width * factor)), max(1, int(image.height * factor)))
        image = image.resize(size, Image.LANCZOS)
        back = _checker(size[0], size[1])
        back.alpha_composite(image)
        sheet.paste(back, (cx + (cell - size[0]) // 2, cy + (cell - size[1]) // 2))
        limit = max(8, cell // 7)
        text = name if len(name) <= limit else "…" + name[-(limit - 1):]
        draw.text((cx + 3, cy + cell + 2), text, fill=(255, 255, 255, 255), font=font)
        draw.text((cx + 3, cy + cell + 13), "%dx%d" % rgba.shape[1::-1], fill=(170, 180, 200, 255), font=font)
    sheet.convert("RGB").save(path, format="PNG", compress_level=6)
