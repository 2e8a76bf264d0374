# Landscapes: the title screen's parallax layers, the battle and shop backgrounds and the splash.
import functools
import math
import random

import cairo

import elements
import general_ui
from style import ELEMENT_COLORS, INK, darker, ellipse, flat, glow, lighter, mix, rounded_rect, sparkle
from pyravel_assets.canvas import Frame

SKY_TOP, SKY_BOTTOM = (0.38, 0.66, 0.98), (0.78, 0.92, 1.0)
GRASS, GRASS_DARK = (0.45, 0.76, 0.32), (0.28, 0.56, 0.24)
DIRT, DIRT_DARK = (0.86, 0.72, 0.5), (0.72, 0.56, 0.38)
# Pathway centres and height as fractions of the screen height from the top (between 4:3 and 16:9).
LANE_CENTRES = (0.325, 0.458, 0.592, 0.725)
LANE_HEIGHT = 0.134


def _gradient(ctx, w, h, top, bottom, y0=0.0, y1=None):
    grad = cairo.LinearGradient(0, y0, 0, y1 if y1 is not None else h)
    grad.add_color_stop_rgb(0, *top)
    grad.add_color_stop_rgb(1, *bottom)
    ctx.set_source(grad)
    ctx.rectangle(0, 0, w, h)
    ctx.fill()


def _crest(w, base, amplitude, seed, bumps):
    """The height of a hill line at x (a smooth sum of three waves)."""
    rng = random.Random(seed)
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(3)]

    def y(x):
        u = x / w
        return base - amplitude * (0.6 * math.sin(math.pi * bumps * u + phases[0]) +
                                   0.3 * math.sin(2 * math.pi * bumps * u + phases[1]) +
                                   0.1 * math.sin(6 * math.pi * bumps * u + phases[2]))
    return y


def _hills(ctx, w, h, base, amplitude, color, seed, bumps=5, line=0.0):
    crest = _crest(w, base, amplitude, seed, bumps)
    points = [(w * i / 96, crest(w * i / 96)) for i in range(97)]
    ctx.new_path()
    ctx.move_to(0, h)
    for p in points:
        ctx.line_to(*p)
    ctx.line_to(w, h)
    ctx.close_path()
    grad = cairo.LinearGradient(0, base - amplitude, 0, h)
    grad.add_color_stop_rgb(0, *lighter(color, 0.15))
    grad.add_color_stop_rgb(1, *darker(color, 0.2))
    ctx.set_source(grad)
    ctx.fill()
    if line:
        # Only the crest gets an outline; the layer's other edges run off screen.
        ctx.new_path()
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
        ctx.set_source_rgba(*INK, 0.8)
        ctx.set_line_width(line)
        ctx.stroke()
    return crest


def _cloud(ctx, x, y, s, alpha=0.95):
    for dx, dy, r in ((0, 0, 1.0), (0.9, 0.15, 0.75), (-0.9, 0.2, 0.7), (0.4, -0.45, 0.7), (-0.4, -0.35, 0.6)):
        flat(ctx, ellipse(x + dx * s, y + dy * s, r * s, r * s * 0.8), (1, 1, 1), alpha)


def _tree(ctx, x, y, s, color=GRASS_DARK):
    flat(ctx, ellipse(x, y - s * 0.1, s * 0.12, s * 0.4), (0.5, 0.34, 0.22))
    for dx, dy, r in ((0, -0.7, 0.5), (-0.3, -0.45, 0.38), (0.3, -0.45, 0.38)):
        flat(ctx, ellipse(x + dx * s, y + dy * s, r * s, r * s), color)
        flat(ctx, ellipse(x + (dx - 0.12) * s, y + (dy - 0.12) * s, r * s * 0.45, r * s * 0.35), lighter(color, 0.2), 0.8)


def _flowers(ctx, w, y0, y1, count, seed, size):
    rng = random.Random(seed)
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(y0, y1)
        color = rng.choice([(1.0, 0.9, 0.35), (1.0, 0.55, 0.7), (1.0, 1.0, 1.0), (0.7, 0.6, 1.0)])
        for k in range(5):
            a = 2 * math.pi * k / 5
            flat(ctx, ellipse(x + math.cos(a) * size, y + math.sin(a) * size, size * 0.7, size * 0.7), color)
        flat(ctx, ellipse(x, y, size * 0.5, size * 0.5), (1.0, 0.75, 0.2))


def intro_back(ctx, w, h):
    _gradient(ctx, w, h, SKY_TOP, SKY_BOTTOM)
    glow(ctx, w * 0.78, h * 0.22, w * 0.2, (1.0, 0.95, 0.6), 0.9)
    flat(ctx, ellipse(w * 0.78, h * 0.22, w * 0.06, w * 0.06), (1.0, 0.93, 0.55))
    for x, y, s in ((0.15, 0.18, 60), (0.45, 0.12, 45), (0.6, 0.3, 55), (0.92, 0.42, 40), (0.3, 0.4, 35)):
        _cloud(ctx, w * x, h * y, s * w / 1024)
    _hills(ctx, w, h, h * 0.62, h * 0.12, (0.55, 0.7, 0.85), 3, 3)
    _hills(ctx, w, h, h * 0.7, h * 0.08, (0.5, 0.72, 0.6), 4, 4)


def intro_mid(ctx, w, h):
    rng = random.Random(11)
    crest = _crest(w, h * 0.66, h * 0.07, 7, 3)
    for i in range(9):
        x = w * (0.05 + 0.11 * i + rng.uniform(-0.02, 0.02))
        _tree(ctx, x, crest(x) + h * 0.03, w * 0.05)
    _hills(ctx, w, h, h * 0.66, h * 0.07, (0.52, 0.8, 0.36), 7, 3, w * 0.004)


def intro_front(ctx, w, h):
    _hills(ctx, w, h, h * 0.45, h * 0.08, GRASS, 21, 2, w * 0.004)
    _flowers(ctx, w, h * 0.6, h * 0.98, 60, 5, w * 0.006)


def intro_elements(ctx, w, h, layer):
    picks = {"back": (("stone", 0.18, 0.52, 0.14), ("nature", 0.84, 0.5, 0.15)),
             "mid": (("ice", 0.3, 0.6, 0.2),),
             "front": (("fire", 0.72, 0.66, 0.24),)}[layer]
    for kind, x, y, size in picks:
        s = w * size
        ctx.save()
        ctx.translate(w * x - s / 2, h * y - s / 2)
        ctx.scale(s / elements.SIZE, s / elements.SIZE)
        elements.draw_element(ctx, elements.SIZE, elements.SIZE, kind, "idle", 0.0)
        ctx.restore()


def battle_background(ctx, w, h):
    """Four dirt pathways run from the elements on the left to the monsters' side on the right."""
    _gradient(ctx, w, h, GRASS_DARK, GRASS)
    _gradient(ctx, w, h * 0.2, SKY_TOP, SKY_BOTTOM)
    _hills(ctx, w, h * 0.26, h * 0.17, h * 0.05, (0.4, 0.66, 0.32), 31, 4)
    rng = random.Random(41)
    for i in range(14):
        _tree(ctx, w * (i / 13.0) + rng.uniform(-20, 20), h * (0.23 + rng.uniform(0, 0.02)), w * 0.035)
    for i, centre in enumerate(LANE_CENTRES):
        top = h * (centre - LANE_HEIGHT / 2)
        lane = h * LANE_HEIGHT
        color = DIRT if i % 2 == 0 else mix(DIRT, DIRT_DARK, 0.35)
        grad = cairo.LinearGradient(0, top, 0, top + lane)
        grad.add_color_stop_rgb(0, *darker(color, 0.12))
        grad.add_color_stop_rgb(0.2, *color)
        grad.add_color_stop_rgb(1, *lighter(color, 0.08))
        ctx.set_source(grad)
        ctx.rectangle(0, top + 4, w, lane - 8)
        ctx.fill()
        for k in range(40):
            x, y = rng.uniform(0, w), rng.uniform(top + lane * 0.15, top + lane * 0.9)
            flat(ctx, ellipse(x, y, rng.uniform(4, 12), rng.uniform(2, 6)), darker(color, 0.15), 0.6)
        # Element side: a coloured glow marks which element guards the pathway.
        element = elements.ELEMENTS[i]
        grad = cairo.LinearGradient(0, 0, w * 0.3, 0)
        grad.add_color_stop_rgba(0, *ELEMENT_COLORS[element], 0.45)
        grad.add_color_stop_rgba(1, *ELEMENT_COLORS[element], 0.0)
        ctx.set_source(grad)
        ctx.rectangle(0, top + 4, w * 0.3, lane - 8)
        ctx.fill()
    for i in range(5):
        y = h * (LANE_CENTRES[0] - LANE_HEIGHT / 2 + LANE_HEIGHT * i)
        ctx.new_path()
        ctx.move_to(0, y)
        for k in range(41):
            ctx.line_to(w * k / 40, y + 3 * math.sin(k * 1.7 + i))
        ctx.set_source_rgba(*GRASS_DARK, 1)
        ctx.set_line_width(10)
        ctx.stroke()
    _flowers(ctx, w, h * 0.83, h * 0.99, 70, 9, w * 0.005)


def shop_background(ctx, w, h):
    _gradient(ctx, w, h, (0.98, 0.78, 0.5), (0.86, 0.52, 0.32))
    for i in range(9):
        x = w * (i + 0.5) / 9
        grad = cairo.LinearGradient(x - w * 0.04, 0, x + w * 0.04, 0)
        grad.add_color_stop_rgba(0, 1, 1, 1, 0)
        grad.add_color_stop_rgba(0.5, 1, 1, 1, 0.12)
        grad.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(grad)
        ctx.rectangle(x - w * 0.04, 0, w * 0.08, h)
        ctx.fill()
    for y in (0.3, 0.55):
        flat(ctx, lambda c, y=y: c.rectangle(0, h * y, w, h * 0.025), (0.6, 0.38, 0.24))
    rng = random.Random(3)
    for shelf in (0.3, 0.55):
        x = w * 0.02
        while x < w * 0.97:
            bw, bh = rng.uniform(50, 90), rng.uniform(70, 140)
            color = mix(rng.choice(list(ELEMENT_COLORS.values()) + [(0.9, 0.85, 0.5)]), (0.86, 0.6, 0.4), 0.35)
            _jar(ctx, x, h * shelf, bw, bh, color)
            x += bw + rng.uniform(16, 60)
    _hills(ctx, w, h, h * 0.86, h * 0.015, (0.66, 0.42, 0.26), 5, 2)
    for i in range(12):
        sparkle(ctx, rng.uniform(0, w), rng.uniform(0, h * 0.8), rng.uniform(6, 14), (1.0, 1.0, 0.9), 0.5)


def _jar(ctx, x, floor, w, h, color):
    """A potion jar on a shelf: body, neck and cork, softened so it stays in the background."""
    body_h = h * 0.72
    flat(ctx, rounded_rect(x, floor - body_h, w, body_h, w * 0.3), color)
    flat(ctx, rounded_rect(x + w * 0.3, floor - h * 0.9, w * 0.4, h * 0.22, w * 0.08), lighter(color, 0.2))
    flat(ctx, rounded_rect(x + w * 0.27, floor - h, w * 0.46, h * 0.12, w * 0.06), (0.62, 0.44, 0.3))
    flat(ctx, rounded_rect(x + w * 0.15, floor - body_h * 0.85, w * 0.15, body_h * 0.5, w * 0.07), (1, 1, 1), 0.35)


def splash_logo(ctx, w, h):
    general_ui.logo(ctx, w, h)


def intro_frames():
    f = functools.partial
    return [
        Frame("intro/bg_back", 2040, 1600, intro_back),
        Frame("intro/bg_mid", 2040, 1600, intro_mid),
        Frame("intro/bg_front", 2040, 760, intro_front),
        Frame("intro/bg_element_back", 2040, 760, f(intro_elements, layer="back")),
        Frame("intro/bg_element_mid", 2040, 760, f(intro_elements, layer="mid")),
        Frame("intro/bg_element_front", 2040, 760, f(intro_elements, layer="front")),
    ]


# Full pictures outside the atlases: (file name, width, height, drawing).
IMAGES = (
    ("graphics/bg_battle.jpg", 2048, 1536, battle_background),
    ("graphics/bg_shop.jpg", 2048, 1600, shop_background),
    ("graphics/splash_logo.png", 1024, 512, splash_logo),
)
