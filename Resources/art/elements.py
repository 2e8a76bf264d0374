# The four elements: bodies with idle, attack and death animations, shots, tiles, venom and the hit flash.
import functools
import math

from style import (ELEMENT_COLORS, INK, WHITE, body, circle, clamp01, crossed_eye, darker, ease, ellipse, eye, flat,
                  glow, gloss, ink, lighter, mix, mouth, outline_width, polygon, shadow, smooth_blob, sparkle,
                  star_points)
from pyravel_assets.canvas import Frame

ELEMENTS = ("ice", "nature", "fire", "stone")
SIZE = 240
# Frames per animation at 15 fps: a 0.67 s idle loop, a 0.47 s attack, a 0.67 s death.
COUNTS = {"idle": 10, "attack": 7, "die": 10}


def _pose(mode, t):
    """Returns (squash, lean, alpha, grey, shrink, eyes_open, mouth_open) for an animation moment."""
    if mode == "idle":
        b = ease(t)
        return 1.0 + 0.035 * b, 0.0, 1.0, 0.0, 1.0, 1.0 if t < 0.85 else 0.1, 0.0
    if mode == "attack":
        if t < 0.35:
            k = t / 0.35
            return 1.0 - 0.08 * k, -0.12 * k, 1.0, 0.0, 1.0, 1.0, 0.2 * k
        k = (t - 0.35) / 0.65
        return 0.92 + 0.14 * math.sin(k * math.pi), 0.18 * math.sin(k * math.pi), 1.0, 0.0, 1.0, 1.0, 1.0 - k
    k = clamp01(t)
    return 1.0 - 0.45 * k, 0.25 * math.sin(k * math.pi * 3) * (1 - k), 1.0 - 0.75 * k ** 2, k, 1.0 - 0.35 * k, 0.0, 0.0


def _face(ctx, cx, cy, s, line, eyes_open, mouth_open, grey, brow=0.0):
    if grey > 0.5:
        for dx in (-0.18, 0.22):
            crossed_eye(ctx, cx + dx * s, cy, 0.07 * s, line)
        mouth(ctx, cx + 0.03 * s, cy + 0.2 * s, 0.2 * s, -0.8, line)
        return
    eye(ctx, cx - 0.17 * s, cy, 0.12 * s, (0.5, 0.1), eyes_open, line, brow)
    eye(ctx, cx + 0.2 * s, cy, 0.12 * s, (0.5, 0.1), eyes_open, line, brow)
    mouth(ctx, cx + 0.03 * s, cy + 0.19 * s, 0.22 * s, 1.0, line, mouth_open)


def _ice(ctx, s, pose, line, t):
    squash, lean, alpha, grey, shrink, eyes_open, mouth_open = pose
    color = mix(ELEMENT_COLORS["ice"], (0.7, 0.72, 0.76), grey)
    shards = [(-0.34, 0.8, -0.35, 0.6), (0.36, 0.74, 0.3, 0.55), (0.0, 1.25, 0.0, 0.78)]
    for i, (x, hgt, tilt, wid) in enumerate(shards):
        drift = grey * (0.25 * (i - 1)) * s
        hh, ww = hgt * s * 0.5, wid * s * 0.28
        pts = [(-ww, 0), (-ww * 0.9, -hh * 0.75), (0, -hh), (ww * 0.9, -hh * 0.75), (ww, 0), (0, hh * 0.12)]
        ctx.save()
        ctx.translate(x * s * 0.5 + drift, 0.3 * s)
        ctx.rotate(tilt * 0.5 + lean * 0.4 + grey * 0.4 * (i - 1))
        body(ctx, polygon(pts), color if i != 2 else lighter(color, 0.1), -hh, 0, line, alpha)
        ctx.new_path()
        ctx.move_to(0, -hh)
        ctx.line_to(0, hh * 0.1)
        ctx.set_source_rgba(1, 1, 1, 0.45 * alpha)
        ctx.set_line_width(line * 0.6)
        ctx.stroke()
        ctx.restore()
    _face(ctx, 0.02 * s, -0.02 * s, s * 0.9, line, eyes_open, mouth_open, grey)
    if grey < 0.3:
        for i in range(3):
            a = 2 * math.pi * (t + i / 3.0)
            sparkle(ctx, 0.3 * s * math.cos(a), -0.25 * s + 0.12 * s * math.sin(a), 0.05 * s, WHITE, 0.9 * alpha)


def _nature(ctx, s, pose, line, t):
    squash, lean, alpha, grey, shrink, eyes_open, mouth_open = pose
    color = mix(ELEMENT_COLORS["nature"], (0.55, 0.5, 0.35), grey)
    sway = 0.12 * math.sin(2 * math.pi * t) * (1 - grey) + lean
    for side in (-1, 1):
        ctx.save()
        ctx.translate(0.02 * s * side, -0.28 * s)
        ctx.rotate(side * (0.55 + 0.35 * grey) + sway)
        leaf = smooth_blob([(0, 0), (side * 0.12 * s, -0.1 * s), (side * 0.3 * s, -0.3 * s),
                            (side * 0.16 * s, -0.3 * s), (side * 0.02 * s, -0.16 * s)])
        body(ctx, leaf, lighter(color, 0.1), -0.3 * s, 0, line, alpha)
        ctx.restore()
    bulb = smooth_blob([(-0.38 * s, 0.3 * s), (-0.42 * s, -0.05 * s), (-0.2 * s, -0.32 * s), (0.2 * s, -0.32 * s),
                        (0.42 * s, -0.05 * s), (0.38 * s, 0.3 * s)])
    body(ctx, bulb, color, -0.3 * s, 0.3 * s, line, alpha)
    gloss(ctx, -0.15 * s, -0.15 * s, 0.12 * s, 0.07 * s, 0.4 * alpha)
    for i, (fx, fy) in enumerate(((-0.26, 0.1), (0.3, 0.18))):
        flat(ctx, circle(fx * s, fy * s, 0.05 * s), (1.0, 0.85, 0.3) if i == 0 else (1.0, 0.55, 0.7), alpha)
    _face(ctx, 0.02 * s, 0.0, s * 0.9, line, eyes_open, mouth_open, grey)


def _fire(ctx, s, pose, line, t):
    squash, lean, alpha, grey, shrink, eyes_open, mouth_open = pose
    color = mix(ELEMENT_COLORS["fire"], (0.4, 0.38, 0.38), grey)
    flick = [math.sin(2 * math.pi * (t * k + p)) for k, p in ((2, 0.0), (3, 0.3), (2, 0.6), (1, 0.2))]
    tall = 1.0 - 0.5 * grey
    pts = [(-0.36 * s, 0.3 * s), (-0.42 * s, 0.0), (-0.3 * s, (-0.36 - 0.05 * flick[0]) * s * tall),
           (-0.16 * s, -0.2 * s), ((-0.06 + 0.03 * flick[1]) * s, (-0.62 - 0.06 * flick[1]) * s * tall),
           (0.1 * s, -0.26 * s), ((0.26 + 0.03 * flick[2]) * s, (-0.48 - 0.05 * flick[2]) * s * tall),
           (0.34 * s, -0.12 * s), (0.42 * s, 0.05 * s), (0.34 * s, 0.3 * s)]
    outer = smooth_blob(pts)
    if grey < 0.5:
        glow(ctx, 0, 0, 0.55 * s, (1.0, 0.6, 0.2), 0.35 * alpha * (1 - grey))
    body(ctx, outer, color, -0.6 * s, 0.3 * s, line, alpha)
    inner = smooth_blob([(-0.22 * s, 0.26 * s), (-0.25 * s, 0.02 * s), (-0.1 * s, -0.12 * s),
                         ((0.0 + 0.02 * flick[3]) * s, -0.34 * s * tall), (0.12 * s, -0.1 * s), (0.25 * s, 0.04 * s),
                         (0.22 * s, 0.26 * s)])
    flat(ctx, inner, mix((1.0, 0.86, 0.3), (0.55, 0.52, 0.5), grey), alpha)
    _face(ctx, 0.02 * s, 0.05 * s, s * 0.85, line, eyes_open, mouth_open, grey, 0.3)
    if grey > 0.3:
        for i in range(3):
            y = -0.4 * s - grey * 0.3 * s * (i + 1)
            flat(ctx, circle((i - 1) * 0.12 * s, y, 0.06 * s * (1 + i * 0.3)), (0.55, 0.55, 0.58), 0.5 * alpha)


def _stone(ctx, s, pose, line, t):
    squash, lean, alpha, grey, shrink, eyes_open, mouth_open = pose
    color = mix(ELEMENT_COLORS["stone"], (0.45, 0.43, 0.42), grey)
    split = grey * 0.12 * s
    rock = polygon([(-0.42 * s, 0.3 * s), (-0.46 * s, -0.02 * s), (-0.3 * s, -0.3 * s), (-0.04 * s, -0.4 * s),
                    (0.26 * s, -0.32 * s), (0.44 * s, -0.08 * s), (0.44 * s, 0.3 * s)])
    ctx.save()
    ctx.translate(-split, 0)
    body(ctx, rock, color, -0.4 * s, 0.3 * s, line * 1.1, alpha)
    ctx.restore()
    for px, py, r in ((-0.22, -0.14, 0.06), (0.2, 0.16, 0.05), (-0.3, 0.16, 0.04)):
        flat(ctx, circle(px * s - split, py * s, r * s), darker(color, 0.18), alpha)
    flat(ctx, ellipse(-0.05 * s, -0.32 * s, 0.2 * s, 0.05 * s), (0.45, 0.7, 0.35), 0.9 * alpha * (1 - grey))
    if grey > 0.05:
        ctx.new_path()
        ctx.move_to(0.02 * s, -0.4 * s)
        ctx.line_to(-0.05 * s, -0.1 * s)
        ctx.line_to(0.06 * s, 0.05 * s)
        ctx.line_to(-0.02 * s, 0.3 * s)
        ink(ctx, line, alpha)
    _face(ctx, 0.0, 0.02 * s, s * 0.9, line, eyes_open, mouth_open, grey, 0.6)


DRAWERS = {"ice": _ice, "nature": _nature, "fire": _fire, "stone": _stone}


def draw_element(ctx, w, h, kind, mode, t):
    pose = _pose(mode, t)
    squash, lean, alpha, grey, shrink = pose[:5]
    s = min(w, h) * 0.92
    line = outline_width(s)
    shadow(ctx, w * 0.5, h * 0.93, w * 0.36 * shrink, h * 0.05, 0.22 * alpha)
    ctx.save()
    ctx.translate(w * 0.5, h * 0.93)
    ctx.rotate(lean * 0.5)
    ctx.scale(shrink * (2 - squash), shrink * squash)
    ctx.translate(0, -0.32 * s)
    DRAWERS[kind](ctx, s, pose, line, t)
    ctx.restore()
    if mode == "attack" and 0.35 < t < 0.9:
        k = (t - 0.35) / 0.55
        glow(ctx, w * 0.85, h * 0.5, w * 0.25 * (0.5 + k), lighter(ELEMENT_COLORS[kind], 0.3), 0.7 * (1 - k))


def draw_shot(ctx, w, h, kind):
    """Projectiles point right (toward the monsters); the anchor sits at a quarter of the width."""
    color = ELEMENT_COLORS[kind]
    line = outline_width(h) * 0.8
    cy = h / 2
    for i in range(3):
        flat(ctx, ellipse(w * (0.18 + 0.08 * i), cy, w * 0.16, h * (0.08 + 0.04 * i)), lighter(color, 0.5), 0.25 + 0.15 * i)
    if kind == "ice":
        pts = [(w * 0.3, cy), (w * 0.55, cy - h * 0.28), (w * 0.95, cy), (w * 0.55, cy + h * 0.28)]
        body(ctx, polygon(pts), color, cy - h * 0.28, cy + h * 0.28, line)
        sparkle(ctx, w * 0.6, cy - h * 0.06, h * 0.1)
    elif kind == "nature":
        leaf = smooth_blob([(w * 0.3, cy), (w * 0.5, cy - h * 0.34), (w * 0.95, cy - h * 0.05), (w * 0.6, cy + h * 0.3)])
        body(ctx, leaf, color, cy - h * 0.34, cy + h * 0.3, line)
        ctx.new_path()
        ctx.move_to(w * 0.35, cy)
        ctx.line_to(w * 0.85, cy - h * 0.05)
        ink(ctx, line * 0.6)
    elif kind == "fire":
        glow(ctx, w * 0.66, cy, h * 0.48, (1.0, 0.7, 0.2), 0.6)
        tail = smooth_blob([(w * 0.25, cy), (w * 0.5, cy - h * 0.3), (w * 0.8, cy - h * 0.34), (w * 0.95, cy),
                            (w * 0.8, cy + h * 0.34), (w * 0.5, cy + h * 0.3)])
        body(ctx, tail, color, cy - h * 0.34, cy + h * 0.34, line)
        flat(ctx, circle(w * 0.74, cy, h * 0.16), (1.0, 0.9, 0.4))
    else:
        rock = polygon([(w * 0.45, cy - h * 0.18), (w * 0.62, cy - h * 0.34), (w * 0.86, cy - h * 0.26),
                        (w * 0.95, cy + h * 0.02), (w * 0.8, cy + h * 0.32), (w * 0.52, cy + h * 0.28)])
        body(ctx, rock, color, cy - h * 0.34, cy + h * 0.32, line)
        flat(ctx, circle(w * 0.66, cy - h * 0.06, h * 0.07), darker(color, 0.2))


def draw_tile(ctx, w, h, kind, end):
    """A floor strip across the lower half of the pathway; the end piece rounds off on the right."""
    color = ELEMENT_COLORS[kind]
    top, bottom = h * 0.42, h * 0.97
    right = w * 0.72 if end else w + 1

    def strip(c):
        c.move_to(-1, top)
        if end:
            c.line_to(right - (bottom - top) * 0.3, top)
            c.curve_to(right + w * 0.25, top, right + w * 0.25, bottom, right - (bottom - top) * 0.3, bottom)
        else:
            c.line_to(right, top)
            c.line_to(right, bottom)
        c.line_to(-1, bottom)
        c.close_path()

    ctx.new_path()
    strip(ctx)
    ctx.set_source_rgba(*darker(color, 0.1), 0.85)
    ctx.fill()
    ctx.save()
    ctx.new_path()
    strip(ctx)
    ctx.clip()
    if kind == "ice":
        flat(ctx, polygon([(0, top), (w, top), (w, top + 8), (0, top + 8)]), lighter(color, 0.6), 0.8)
        for x0, x1 in ((0.1, 0.45), (0.55, 0.9)):
            ctx.new_path()
            ctx.move_to(w * x0, h * 0.55)
            ctx.line_to(w * (x0 + x1) / 2, h * 0.75)
            ctx.line_to(w * x1, h * 0.68)
            ctx.set_source_rgba(1, 1, 1, 0.7)
            ctx.set_line_width(3)
            ctx.stroke()
    elif kind == "nature":
        for i in range(6):
            x = w * (0.08 + 0.17 * i)
            flat(ctx, polygon([(x - 6, top + 4), (x, top - 22), (x + 6, top + 4)]), lighter(color, 0.2))
        flat(ctx, circle(w * 0.3, h * 0.7, 6), (1.0, 0.9, 0.35))
        flat(ctx, circle(w * 0.75, h * 0.82, 5), (1.0, 0.6, 0.75))
    elif kind == "fire":
        for x, y, r in ((0.2, 0.62, 9), (0.55, 0.8, 11), (0.85, 0.6, 7)):
            glow(ctx, w * x, h * y, r * 2.2, (1.0, 0.85, 0.3), 0.9)
        ctx.new_path()
        ctx.move_to(0, h * 0.7)
        ctx.curve_to(w * 0.3, h * 0.6, w * 0.6, h * 0.9, w, h * 0.72)
        ctx.set_source_rgba(1.0, 0.9, 0.4, 0.9)
        ctx.set_line_width(4)
        ctx.stroke()
    else:
        for row, y in enumerate((0.55, 0.8)):
            for i in range(3):
                x = w * (i * 0.4 + (0.2 if row else 0.0))
                flat(ctx, rounded_cobble(x, h * y, w * 0.36, h * 0.2), lighter(color, 0.15))
    ctx.restore()
    ctx.new_path()
    strip(ctx)
    ctx.set_source_rgba(*INK, 0.55)
    ctx.set_line_width(3)
    ctx.stroke()


def rounded_cobble(x, y, w, h):
    def path(ctx):
        ctx.save()
        ctx.translate(x + w / 2, y)
        ctx.scale(w / 2, h / 2)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
    return path


def draw_venom(ctx, w, h):
    line = outline_width(w)
    drop = smooth_blob([(w * 0.5, h * 0.06), (w * 0.72, h * 0.42), (w * 0.82, h * 0.66), (w * 0.66, h * 0.9),
                        (w * 0.34, h * 0.9), (w * 0.18, h * 0.66), (w * 0.28, h * 0.42)])
    body(ctx, drop, (0.55, 0.85, 0.2), h * 0.06, h * 0.9, line)
    gloss(ctx, w * 0.4, h * 0.5, w * 0.08, h * 0.14, 0.6)
    for x, y, r in ((0.58, 0.66, 0.07), (0.45, 0.78, 0.05)):
        flat(ctx, circle(w * x, h * y, w * r), (0.75, 1.0, 0.45))
    flat(ctx, polygon(star_points(w * 0.56, h * 0.5, w * 0.1, w * 0.04, 4)), (0.45, 0.2, 0.55))


def draw_crit(ctx, w, h, t):
    k = t
    cx, cy = w / 2, h / 2
    glow(ctx, cx, cy, w * 0.5 * (0.4 + k), (1.0, 0.95, 0.5), 0.9 * (1 - k))
    r = w * (0.22 + 0.28 * k)
    flat(ctx, polygon(star_points(cx, cy, r, r * 0.45, 8, k)), (1.0, 0.85, 0.2), 1 - k * 0.8)
    flat(ctx, polygon(star_points(cx, cy, r * 0.6, r * 0.3, 8, k + 0.2)), WHITE, 1 - k)


def frames():
    result = []
    for kind in ELEMENTS:
        for mode, count in COUNTS.items():
            for i in range(count):
                t = i / count if mode == "idle" else i / max(1, count - 1)
                result.append(Frame("elements/%s_%s_%d" % (kind, mode, i), SIZE, SIZE,
                                    functools.partial(draw_element, kind=kind, mode=mode, t=t)))
        result.append(Frame("elements/%s_shot" % kind, 96, 64, functools.partial(draw_shot, kind=kind)))
        result.append(Frame("elements/%s_tile" % kind, 64, 128, functools.partial(draw_tile, kind=kind, end=False)))
        result.append(Frame("elements/%s_tile_end" % kind, 64, 128, functools.partial(draw_tile, kind=kind, end=True)))
    result.append(Frame("elements/venom", 96, 96, draw_venom))
    for i in range(6):
        result.append(Frame("elements/crit_damage_%d" % i, 160, 160, functools.partial(draw_crit, t=i / 5.0)))
    return result
