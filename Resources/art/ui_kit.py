# Reusable interface pieces: panels, buttons, bars and the icon set shared by every screen.
import math

import cairo

from style import (BAD, GEM, GOLD, GOOD, INK, PANEL, WHITE, body, shade_fill, circle, darker, ellipse, flat,
                   gloss, ink, lighter, outline_width, polygon, rounded_rect, star_points)

BUTTON = (1.0, 0.70, 0.16)
BUTTON_DISABLED = (0.62, 0.62, 0.66)
BLUE_BUTTON = (0.30, 0.62, 1.0)


def panel(ctx, x, y, w, h, color=PANEL, radius=None, line=None):
    line = line or outline_width(min(w, h) * 0.6)
    r = radius if radius is not None else min(w, h) * 0.12
    body(ctx, rounded_rect(x, y, w, h, r), color, y, y + h, line)
    inset = line * 1.6
    ctx.new_path()
    rounded_rect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, max(1, r - inset))(ctx)
    ctx.set_source_rgba(*lighter(color, 0.5), 0.8)
    ctx.set_line_width(line * 0.6)
    ctx.stroke()


def button_shape(ctx, w, h, color=BUTTON, round_=False):
    """A chunky button that fills its canvas; captions are drawn by the game on top."""
    line = outline_width(min(w, h) * 1.2)
    m = line
    if round_:
        r = min(w, h) / 2 - m
        body(ctx, circle(w / 2, h / 2 + m * 0.6, r), darker(color, 0.35), 0, h, line)
        body(ctx, circle(w / 2, h / 2 - m * 0.4, r), color, m, h - m, line)
        gloss(ctx, w * 0.4, h * 0.32, r * 0.45, r * 0.25, 0.55)
        return
    rad = (h - 2 * m) * 0.4
    body(ctx, rounded_rect(m, m * 1.6, w - 2 * m, h - 2.6 * m, rad), darker(color, 0.35), m, h, line)
    body(ctx, rounded_rect(m, m, w - 2 * m, h - 3.2 * m, rad), color, m, h - m, line)
    flat(ctx, rounded_rect(m + rad * 0.6, m + line, w - 2 * m - rad * 1.2, (h - 3.2 * m) * 0.32, rad * 0.5),
         WHITE, 0.35)


def coin(ctx, cx, cy, r, line=None):
    line = line or outline_width(r * 2.4)
    body(ctx, circle(cx, cy + r * 0.08, r), darker(GOLD, 0.3), cy - r, cy + r, line)
    body(ctx, circle(cx, cy - r * 0.04, r * 0.92), GOLD, cy - r, cy + r, line)
    flat(ctx, circle(cx, cy - r * 0.04, r * 0.62), lighter(GOLD, 0.25))
    flat(ctx, polygon(star_points(cx, cy - r * 0.04, r * 0.4, r * 0.17, 5)), darker(GOLD, 0.15))
    gloss(ctx, cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.18, 0.7)


def gem(ctx, cx, cy, r, line=None, color=GEM):
    line = line or outline_width(r * 2.4)
    pts = [(cx - r, cy - r * 0.3), (cx - r * 0.55, cy - r * 0.85), (cx + r * 0.55, cy - r * 0.85),
           (cx + r, cy - r * 0.3), (cx, cy + r)]
    body(ctx, polygon(pts), color, cy - r, cy + r, line)
    flat(ctx, polygon([(cx - r * 0.55, cy - r * 0.85), (cx - r * 0.2, cy - r * 0.3), (cx + r * 0.2, cy - r * 0.3),
                       (cx + r * 0.55, cy - r * 0.85)]), lighter(color, 0.4))
    flat(ctx, polygon([(cx - r * 0.2, cy - r * 0.3), (cx, cy + r), (cx - r, cy - r * 0.3)]), darker(color, 0.15), 0.6)
    ctx.new_path()
    ctx.move_to(cx - r, cy - r * 0.3)
    ctx.line_to(cx + r, cy - r * 0.3)
    ink(ctx, line * 0.6)


def icon(ctx, name, cx, cy, r, line=None, color=WHITE):
    """Pictograms drawn in white with the ink outline, centred on (cx, cy) within radius r."""
    line = line or outline_width(r * 2.2)

    def shape(path, fill=color):
        body(ctx, path, fill, cy - r, cy + r, line)

    if name == "play":
        shape(polygon([(cx - r * 0.5, cy - r * 0.7), (cx + r * 0.75, cy), (cx - r * 0.5, cy + r * 0.7)]))
    elif name == "exit":
        shape(polygon([(cx - r * 0.8, cy), (cx, cy - r * 0.75), (cx + r * 0.8, cy), (cx + r * 0.55, cy),
                       (cx + r * 0.55, cy + r * 0.75), (cx - r * 0.55, cy + r * 0.75), (cx - r * 0.55, cy)]))
        flat(ctx, rounded_rect(cx - r * 0.15, cy + r * 0.25, r * 0.3, r * 0.5, r * 0.05), INK)
    elif name == "sound":
        shape(polygon([(cx - r * 0.8, cy - r * 0.3), (cx - r * 0.4, cy - r * 0.3), (cx + r * 0.1, cy - r * 0.75),
                       (cx + r * 0.1, cy + r * 0.75), (cx - r * 0.4, cy + r * 0.3), (cx - r * 0.8, cy + r * 0.3)]))
        for k in (0.45, 0.75):
            ctx.new_path()
            ctx.arc(cx + r * 0.1, cy, r * k, -0.8, 0.8)
            ctx.set_source_rgba(*INK, 1)
            ctx.set_line_width(line * 2.2)
            ctx.stroke_preserve()
            ctx.set_source_rgba(*color, 1)
            ctx.set_line_width(line)
            ctx.stroke()
    elif name == "music":
        shape(ellipse(cx - r * 0.45, cy + r * 0.5, r * 0.3, r * 0.22, -0.4))
        shape(ellipse(cx + r * 0.45, cy + r * 0.35, r * 0.3, r * 0.22, -0.4))
        shape(polygon([(cx - r * 0.2, cy + r * 0.5), (cx - r * 0.2, cy - r * 0.55), (cx + r * 0.7, cy - r * 0.75),
                       (cx + r * 0.7, cy + r * 0.35), (cx + r * 0.55, cy + r * 0.35), (cx + r * 0.55, cy - r * 0.45),
                       (cx - r * 0.05, cy - r * 0.3), (cx - r * 0.05, cy + r * 0.5)]))
    elif name == "slash":
        ctx.new_path()
        ctx.move_to(cx - r * 0.8, cy - r * 0.8)
        ctx.line_to(cx + r * 0.8, cy + r * 0.8)
        ctx.set_source_rgba(*INK, 1)
        ctx.set_line_width(r * 0.42)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*BAD, 1)
        ctx.set_line_width(r * 0.24)
        ctx.stroke()
    elif name == "pause":
        for dx in (-0.32, 0.32):
            shape(rounded_rect(cx + dx * r - r * 0.17, cy - r * 0.6, r * 0.34, r * 1.2, r * 0.08))
    elif name == "plus":
        a = r * 0.28
        shape(polygon([(cx - a, cy - r), (cx + a, cy - r), (cx + a, cy - a), (cx + r, cy - a), (cx + r, cy + a),
                       (cx + a, cy + a), (cx + a, cy + r), (cx - a, cy + r), (cx - a, cy + a), (cx - r, cy + a),
                       (cx - r, cy - a), (cx - a, cy - a)]))
    elif name == "healing":
        icon(ctx, "plus", cx, cy, r * 0.8, line, (0.5, 1.0, 0.5))
        flat(ctx, circle(cx + r * 0.55, cy - r * 0.6, r * 0.12), WHITE)
    elif name == "frost":
        for k in range(3):
            a = k * math.pi / 3
            ctx.new_path()
            ctx.move_to(cx + math.cos(a) * r, cy + math.sin(a) * r)
            ctx.line_to(cx - math.cos(a) * r, cy - math.sin(a) * r)
            ctx.set_source_rgba(*INK, 1)
            ctx.set_line_width(r * 0.36)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke_preserve()
            ctx.set_source_rgba(0.75, 0.93, 1.0, 1)
            ctx.set_line_width(r * 0.18)
            ctx.stroke()
        body(ctx, circle(cx, cy, r * 0.25), (0.85, 0.97, 1.0), cy - r, cy + r, line)
    elif name == "tornado":
        for k in range(5):
            y = cy - r * 0.7 + k * r * 0.35
            rx = r * (0.9 - 0.16 * k)
            ctx.new_path()
            ctx.save()
            ctx.translate(cx + r * 0.1 * math.sin(k), y)
            ctx.scale(1, 0.3)
            ctx.arc(0, 0, rx, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_source_rgba(*INK, 1)
            ctx.set_line_width(line * 2.2)
            ctx.stroke_preserve()
            ctx.set_source_rgba(0.88, 0.9, 0.95, 1)
            ctx.set_line_width(line)
            ctx.stroke()
    elif name == "star":
        shape(polygon(star_points(cx, cy + r * 0.05, r, r * 0.45)), GOLD if color == WHITE else color)
    elif name == "trophy":
        shape(polygon([(cx - r * 0.7, cy - r * 0.8), (cx + r * 0.7, cy - r * 0.8), (cx + r * 0.5, cy - r * 0.1),
                       (cx + r * 0.15, cy + r * 0.15), (cx + r * 0.15, cy + r * 0.5), (cx + r * 0.5, cy + r * 0.5),
                       (cx + r * 0.5, cy + r * 0.85), (cx - r * 0.5, cy + r * 0.85), (cx - r * 0.5, cy + r * 0.5),
                       (cx - r * 0.15, cy + r * 0.5), (cx - r * 0.15, cy + r * 0.15), (cx - r * 0.5, cy - r * 0.1)]),
              GOLD)
        flat(ctx, polygon(star_points(cx, cy - r * 0.4, r * 0.22, r * 0.1)), WHITE)
    elif name == "person":
        shape(circle(cx, cy - r * 0.4, r * 0.38))
        shape(polygon([(cx - r * 0.75, cy + r * 0.85), (cx - r * 0.6, cy + r * 0.2), (cx, cy + r * 0.02),
                       (cx + r * 0.6, cy + r * 0.2), (cx + r * 0.75, cy + r * 0.85)]))
    elif name == "multiplayer":
        for side, tint in ((-1, (0.45, 0.7, 1.0)), (1, (1.0, 0.55, 0.4))):
            x = cx + side * r * 0.42
            body(ctx, circle(x, cy - r * 0.35, r * 0.3), tint, cy - r, cy, line)
            body(ctx, polygon([(x - r * 0.45, cy + r * 0.8), (x - r * 0.35, cy + r * 0.15), (x + r * 0.35, cy + r * 0.15),
                               (x + r * 0.45, cy + r * 0.8)]), tint, cy, cy + r, line)
        flat(ctx, polygon(star_points(cx, cy - r * 0.75, r * 0.2, r * 0.09)), GOLD)
    elif name == "cloud":
        shape(polygon([(cx - r * 0.85, cy + r * 0.5), (cx + r * 0.85, cy + r * 0.5), (cx + r * 0.85, cy),
                       (cx + r * 0.45, cy - r * 0.45), (cx, cy - r * 0.6), (cx - r * 0.45, cy - r * 0.4),
                       (cx - r * 0.85, cy)]), (0.85, 0.92, 1.0))
        shape(polygon([(cx - r * 0.25, cy + r * 0.05), (cx, cy - r * 0.3), (cx + r * 0.25, cy + r * 0.05),
                       (cx + r * 0.1, cy + r * 0.05), (cx + r * 0.1, cy + r * 0.4), (cx - r * 0.1, cy + r * 0.4),
                       (cx - r * 0.1, cy + r * 0.05)]), GOOD)
    elif name == "envelope":
        shape(rounded_rect(cx - r * 0.85, cy - r * 0.55, r * 1.7, r * 1.1, r * 0.1))
        ctx.new_path()
        ctx.move_to(cx - r * 0.8, cy - r * 0.5)
        ctx.line_to(cx, cy + r * 0.1)
        ctx.line_to(cx + r * 0.8, cy - r * 0.5)
        ink(ctx, line)
    elif name == "question":
        ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(r * 1.8)
        ext = ctx.text_extents("?")
        ctx.move_to(cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing)
        ctx.text_path("?")
        shade_fill(ctx, color, cy - r, cy + r)
        ink(ctx, line)
    elif name == "lock":
        shape(rounded_rect(cx - r * 0.6, cy - r * 0.1, r * 1.2, r * 0.9, r * 0.15), GOLD)
        ctx.new_path()
        ctx.arc(cx, cy - r * 0.15, r * 0.4, math.pi, 0)
        ink(ctx, line * 2.5)
    elif name == "check":
        shape(polygon([(cx - r * 0.85, cy), (cx - r * 0.5, cy - r * 0.3), (cx - r * 0.15, cy + r * 0.1),
                       (cx + r * 0.55, cy - r * 0.75), (cx + r * 0.9, cy - r * 0.45), (cx - r * 0.15, cy + r * 0.75)]),
              GOOD)
    elif name == "cross":
        a = r * 0.28
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(math.pi / 4)
        body(ctx, polygon([(-a, -r), (a, -r), (a, -a), (r, -a), (r, a), (a, a), (a, r), (-a, r), (-a, a), (-r, a),
                           (-r, -a), (-a, -a)]), BAD, -r, r, line)
        ctx.restore()
    elif name == "video":
        shape(rounded_rect(cx - r * 0.85, cy - r * 0.55, r * 1.3, r * 1.1, r * 0.15), (0.3, 0.32, 0.4))
        shape(polygon([(cx + r * 0.45, cy - r * 0.1), (cx + r * 0.9, cy - r * 0.45), (cx + r * 0.9, cy + r * 0.45),
                       (cx + r * 0.45, cy + r * 0.1)]), (0.3, 0.32, 0.4))
        flat(ctx, polygon([(cx - r * 0.4, cy - r * 0.3), (cx + r * 0.15, cy), (cx - r * 0.4, cy + r * 0.3)]), WHITE)
    else:
        raise KeyError(name)


def hbar(ctx, x, y, w, h, color, line, alpha=1.0):
    body(ctx, rounded_rect(x, y, w, h, h / 2), color, y, y + h, line, alpha)


def glass(ctx, x, y, w, h, line):
    """The shiny frame drawn over bars: a dark rim and a glossy top strip, transparent inside."""
    ctx.new_path()
    rounded_rect(x, y, w, h, min(w, h) / 2)(ctx)
    ctx.set_source_rgba(*INK, 1)
    ctx.set_line_width(line)
    ctx.stroke()
    flat(ctx, rounded_rect(x + h * 0.2 if w > h else x + w * 0.2, y + h * 0.12 if w > h else y + w * 0.2,
                           w - h * 0.4 if w > h else w * 0.25, h * 0.25 if w > h else h - w * 0.4, h * 0.12),
         WHITE, 0.45)

