# The spell animations on the battlefield: healing (25 frames), frost (15) and tornado (9).
import functools
import math

from style import INK, SPELL_COLORS, WHITE, circle, clamp01, flat, glow, lighter, polygon, sparkle, star_points
from pyravel_assets.canvas import Frame

COUNTS = {"healing": 25, "frost": 15, "tornado": 9}
WIDTH, HEIGHT = 200, 300


def _cross(ctx, x, y, r, alpha):
    a = r * 0.35
    pts = [(x - a, y - r), (x + a, y - r), (x + a, y - a), (x + r, y - a), (x + r, y + a), (x + a, y + a),
           (x + a, y + r), (x - a, y + r), (x - a, y + a), (x - r, y + a), (x - r, y - a), (x - a, y - a)]
    flat(ctx, polygon(pts), (1, 1, 1), alpha)
    ctx.new_path()
    polygon(pts)(ctx)
    ctx.set_source_rgba(0.2, 0.6, 0.25, alpha)
    ctx.set_line_width(r * 0.18)
    ctx.stroke()


def draw_healing(ctx, w, h, i):
    n = COUNTS["healing"]
    t = i / (n - 1)
    green = SPELL_COLORS["healing"]
    fade = min(1.0, 0.2 + t * 4) * (1 - clamp01((t - 0.75) / 0.25))
    glow(ctx, w / 2, h * 0.72, w * 0.45, green, 0.45 * fade)
    ctx.save()
    ctx.translate(w / 2, h * 0.78)
    ctx.scale(1, 0.3)
    ctx.new_path()
    ctx.arc(0, 0, w * (0.25 + 0.2 * t), 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(*lighter(green, 0.4), 0.9 * fade)
    ctx.set_line_width(w * 0.03)
    ctx.stroke()
    for k in range(7):
        phase = (t * 1.4 + k / 7.0) % 1.0
        x = w * (0.2 + 0.6 * ((k * 0.37) % 1.0))
        y = h * (0.8 - 0.6 * phase)
        alpha = fade * math.sin(math.pi * phase)
        if k % 2 == 0:
            _cross(ctx, x, y, w * 0.06, alpha)
        else:
            sparkle(ctx, x, y, w * 0.05, lighter(green, 0.6), alpha)


def draw_frost(ctx, w, h, i):
    """Frames 0–8 freeze the pathway; 9–14 thaw it."""
    ice = SPELL_COLORS["frost"]
    grow = clamp01(i / 8.0)
    melt = clamp01((i - 8) / 6.0)
    alpha = 1.0 - melt * 0.8
    glow(ctx, w / 2, h * 0.7, w * 0.5 * grow + 1, lighter(ice, 0.4), 0.5 * alpha)
    spikes = [(-0.3, 0.5), (-0.15, 0.8), (0.0, 1.0), (0.15, 0.75), (0.3, 0.55), (-0.06, 0.65), (0.22, 0.9)]
    for k, (dx, tall) in enumerate(spikes):
        hh = h * 0.45 * tall * grow * (1 - melt * 0.6)
        if hh < 2:
            continue
        x = w * (0.5 + dx)
        base = h * 0.86
        pts = [(x - w * 0.06, base), (x - w * 0.02, base - hh), (x + w * 0.01, base - hh * 1.05), (x + w * 0.06, base)]
        flat(ctx, polygon(pts), lighter(ice, 0.2 + 0.1 * (k % 2)), 0.85 * alpha)
        ctx.new_path()
        polygon(pts)(ctx)
        ctx.set_source_rgba(*INK, 0.6 * alpha)
        ctx.set_line_width(2.5)
        ctx.stroke()
        flat(ctx, polygon([(x - w * 0.02, base), (x - w * 0.01, base - hh * 0.9), (x + w * 0.005, base)]), WHITE,
             0.5 * alpha)
    for k in range(5):
        a = k * 1.3 + i * 0.4
        sparkle(ctx, w * (0.5 + 0.35 * math.cos(a)), h * (0.55 + 0.2 * math.sin(a)), w * 0.04, WHITE,
                alpha * (0.5 + 0.5 * math.sin(i + k)))
    if melt > 0:
        for k in range(4):
            flat(ctx, circle(w * (0.3 + 0.13 * k), h * (0.86 + 0.02 * melt * (k % 2)), w * 0.025), ice, 0.7 * melt)


def draw_tornado(ctx, w, h, i):
    n = COUNTS["tornado"]
    t = i / n
    grey = SPELL_COLORS["tornado"]
    for k in range(9):
        y = h * (0.88 - 0.085 * k)
        rx = w * (0.1 + 0.042 * k)
        sway = w * 0.05 * math.sin(2 * math.pi * (t + k * 0.08))
        ctx.save()
        ctx.translate(w / 2 + sway, y)
        ctx.scale(1, 0.28)
        ctx.new_path()
        start = 2 * math.pi * (t * 2 + k * 0.13)
        ctx.arc(0, 0, rx, start, start + math.pi * 1.5)
        ctx.restore()
        ctx.set_source_rgba(*INK, 0.55)
        ctx.set_line_width(w * 0.05)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*lighter(grey, 0.2 + 0.04 * k), 0.95)
        ctx.set_line_width(w * 0.03)
        ctx.stroke()
    for k in range(4):
        a = 2 * math.pi * (t + k / 4.0)
        x = w / 2 + math.cos(a) * w * 0.3
        y = h * (0.35 + 0.12 * k)
        flat(ctx, polygon(star_points(x, y, w * 0.035, w * 0.015, 4, a)), (0.55, 0.5, 0.42), 0.9)


DRAWERS = {"healing": draw_healing, "frost": draw_frost, "tornado": draw_tornado}


def frames():
    return [Frame("effects/%s_%d" % (name, i), WIDTH, HEIGHT, functools.partial(DRAWERS[name], i=i))
            for name, count in COUNTS.items() for i in range(count)]
