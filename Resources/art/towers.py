# The two towers: a stone turret whose crystal charges up before each shot, its shot and explosion.
import functools
import math

from style import (PANEL_DARK, TOWER_COLORS, WHITE, body, circle, darker, flat, glow, gloss, lighter,
                   outline_width, polygon, rounded_rect, shadow, sparkle, star_points)
from pyravel_assets.canvas import Frame

TOWERS = ("blue", "violet")
ATTACK_FRAMES = 6
STONE = (0.72, 0.68, 0.64)


def draw_tower(ctx, w, h, kind, charge):
    color = TOWER_COLORS[kind]
    line = outline_width(w)
    shadow(ctx, w * 0.5, h * 0.94, w * 0.34, h * 0.05)
    body(ctx, polygon([(w * 0.22, h * 0.94), (w * 0.3, h * 0.5), (w * 0.7, h * 0.5), (w * 0.78, h * 0.94)]),
         STONE, h * 0.5, h * 0.94, line)
    for y in (0.62, 0.76, 0.88):
        ctx.new_path()
        ctx.move_to(w * 0.28, h * y)
        ctx.line_to(w * 0.72, h * y)
        ctx.set_source_rgba(*darker(STONE, 0.3), 1)
        ctx.set_line_width(line * 0.5)
        ctx.stroke()
    body(ctx, rounded_rect(w * 0.44, h * 0.7, w * 0.12, h * 0.24, w * 0.06), PANEL_DARK, h * 0.7, h * 0.94, line)
    for i in range(4):
        x = w * (0.24 + 0.14 * i)
        body(ctx, rounded_rect(x, h * 0.42, w * 0.1, h * 0.1, w * 0.02), lighter(STONE, 0.1), h * 0.42, h * 0.52, line)
    body(ctx, rounded_rect(w * 0.2, h * 0.48, w * 0.6, h * 0.06, w * 0.02), lighter(STONE, 0.1), h * 0.48, h * 0.54, line)
    r = w * (0.15 + 0.03 * charge)
    cy = h * 0.3 - charge * h * 0.03
    if charge > 0:
        glow(ctx, w * 0.5, cy, r * (1.6 + 1.2 * charge), lighter(color, 0.3), 0.35 + 0.5 * charge)
    body(ctx, polygon([(w * 0.5, cy - r * 1.5), (w * 0.5 + r, cy), (w * 0.5, cy + r * 1.3), (w * 0.5 - r, cy)]),
         lighter(color, 0.15 * charge), cy - r * 1.5, cy + r * 1.3, line)
    flat(ctx, polygon([(w * 0.5, cy - r * 1.5), (w * 0.5 + r * 0.35, cy), (w * 0.5, cy + r * 1.3)]), WHITE, 0.3)
    for i in range(int(round(charge * 4))):
        a = i * math.pi / 2 + charge * 2
        sparkle(ctx, w * 0.5 + math.cos(a) * r * 1.8, cy + math.sin(a) * r * 1.8, w * 0.04)


def draw_shot(ctx, w, h):
    glow(ctx, w / 2, h / 2, w * 0.5, (0.75, 0.8, 1.0), 0.8)
    body(ctx, circle(w / 2, h / 2, w * 0.22), (0.85, 0.9, 1.0), h * 0.28, h * 0.72, outline_width(w) * 0.7)
    gloss(ctx, w * 0.45, h * 0.42, w * 0.08, w * 0.05, 0.8)


def draw_explosion(ctx, w, h, t):
    cx, cy = w / 2, h / 2
    glow(ctx, cx, cy, w * (0.25 + 0.3 * t), (1.0, 0.95, 0.7), 0.9 * (1 - t))
    r = w * (0.15 + 0.3 * t)
    flat(ctx, polygon(star_points(cx, cy, r, r * 0.55, 9, t)), (0.7, 0.75, 1.0), 0.9 * (1 - t))
    flat(ctx, polygon(star_points(cx, cy, r * 0.65, r * 0.35, 9, t + 0.3)), WHITE, 1 - t)
    for i in range(8):
        a = 2 * math.pi * i / 8
        d = w * (0.1 + 0.35 * t)
        flat(ctx, circle(cx + math.cos(a) * d, cy + math.sin(a) * d, w * 0.04 * (1 - t)), (0.8, 0.85, 1.0), 1 - t)


def frames():
    result = []
    for kind in TOWERS:
        for i in range(ATTACK_FRAMES):
            result.append(Frame("towers/%s_attack_%d" % (kind, i), 240, 240,
                                functools.partial(draw_tower, kind=kind, charge=i / (ATTACK_FRAMES - 1))))
    result.append(Frame("towers/shot", 64, 64, draw_shot))
    for i in range(8):
        result.append(Frame("towers/explode_%d" % i, 160, 160, functools.partial(draw_explosion, t=i / 7.0)))
    return result
