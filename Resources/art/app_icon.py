# The desktop's picture of the game: the fire element on a sky tile, with the four element gems.
from elements import draw_element
from style import ELEMENT_COLORS, body, rounded_rect
from ui_kit import gem

# hd canvas; the pipeline draws it at every icon size the desktop asks for.
SIZE = 512
SKY = (0.36, 0.66, 0.95)


def draw_icon(ctx, w, h):
    line = w * 0.03
    inset = line
    body(ctx, rounded_rect(inset, inset, w - 2 * inset, h - 2 * inset, w * 0.2), SKY, 0, h, line)
    # The element stands a little above the middle so the gems fit below it.
    ctx.save()
    ctx.translate(w * 0.14, h * 0.06)
    draw_element(ctx, w * 0.72, h * 0.72, "fire", "idle", 0.0)
    ctx.restore()
    for i, kind in enumerate(("ice", "nature", "fire", "stone")):
        gem(ctx, w * (0.26 + 0.16 * i), h * 0.82, w * 0.055, line * 0.6, ELEMENT_COLORS[kind])
