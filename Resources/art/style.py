# The shared look: palette, outlines, soft shading and faces used by every drawing program.
import math

import cairo

# A dark navy outline ties every picture to the labels' outline colour (26, 36, 59).
INK = (26 / 255, 36 / 255, 59 / 255)
WHITE = (1.0, 1.0, 1.0)

ELEMENT_COLORS = {
    "ice": (0.42, 0.78, 1.0),
    "nature": (0.38, 0.78, 0.30),
    "fire": (1.0, 0.42, 0.14),
    "stone": (0.62, 0.54, 0.46),
}
TOWER_COLORS = {"blue": (0.25, 0.52, 1.0), "violet": (0.62, 0.36, 0.95)}
SPELL_COLORS = {"healing": (0.45, 0.92, 0.45), "frost": (0.55, 0.85, 1.0), "tornado": (0.78, 0.80, 0.86)}
GOLD = (1.0, 0.80, 0.18)
GEM = (0.25, 0.85, 0.75)
GOOD = (26 / 255, 187 / 255, 91 / 255)
BAD = (171 / 255, 30 / 255, 58 / 255)
PANEL = (0.98, 0.93, 0.80)
PANEL_DARK = (0.80, 0.66, 0.48)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.3):
    return mix(c, (0.0, 0.0, 0.0), t)


def outline_width(size):
    """Outline thickness for a picture of the given hd size, so outlines read alike everywhere."""
    return max(2.5, size * 0.035)


def shade_fill(ctx, color, y0, y1, alpha=1.0):
    """Fills the current path with a light top and a darker bottom (keeps the path)."""
    grad = cairo.LinearGradient(0, y0, 0, y1)
    grad.add_color_stop_rgba(0.0, *lighter(color, 0.35), alpha)
    grad.add_color_stop_rgba(0.55, *color, alpha)
    grad.add_color_stop_rgba(1.0, *darker(color, 0.25), alpha)
    ctx.set_source(grad)
    ctx.fill_preserve()


def ink(ctx, width, alpha=1.0):
    ctx.set_source_rgba(*INK, alpha)
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def body(ctx, path, color, y0, y1, line, alpha=1.0):
    """Draws a filled, shaded and outlined shape given by path(ctx)."""
    ctx.new_path()
    path(ctx)
    shade_fill(ctx, color, y0, y1, alpha)
    ink(ctx, line, alpha)


def flat(ctx, path, color, alpha=1.0):
    ctx.new_path()
    path(ctx)
    ctx.set_source_rgba(*color, alpha)
    ctx.fill()


def ellipse(cx, cy, rx, ry, angle=0.0):
    def path(ctx):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(angle)
        ctx.scale(max(rx, 1e-3), max(ry, 1e-3))
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
    return path


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rounded_rect(x, y, w, h, r):
    def path(ctx):
        rr = min(r, w / 2, h / 2)
        ctx.new_sub_path()
        ctx.arc(x + w - rr, y + rr, rr, -math.pi / 2, 0)
        ctx.arc(x + w - rr, y + h - rr, rr, 0, math.pi / 2)
        ctx.arc(x + rr, y + h - rr, rr, math.pi / 2, math.pi)
        ctx.arc(x + rr, y + rr, rr, math.pi, 1.5 * math.pi)
        ctx.close_path()
    return path


def polygon(points):
    def path(ctx):
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
        ctx.close_path()
    return path


def smooth_blob(points):
    """A closed curve through the midpoints of the given points (quadratic-like smoothing)."""
    def path(ctx):
        n = len(points)
        mids = [((points[i][0] + points[(i + 1) % n][0]) / 2, (points[i][1] + points[(i + 1) % n][1]) / 2)
                for i in range(n)]
        ctx.move_to(*mids[-1])
        for i in range(n):
            px, py = points[i]
            mx, my = mids[i]
            sx, sy = ctx.get_current_point()
            ctx.curve_to(sx + (px - sx) * 2 / 3, sy + (py - sy) * 2 / 3,
                         mx + (px - mx) * 2 / 3, my + (py - my) * 2 / 3, mx, my)
        ctx.close_path()
    return path


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def gloss(ctx, cx, cy, rx, ry, alpha=0.45, angle=-0.5):
    """A soft white highlight that makes surfaces look round."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    grad = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    grad.add_color_stop_rgba(0, 1, 1, 1, alpha)
    grad.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(grad)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def glow(ctx, cx, cy, r, color, alpha=0.6):
    grad = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    grad.add_color_stop_rgba(0, *color, alpha)
    grad.add_color_stop_rgba(1, *color, 0)
    ctx.set_source(grad)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()


def eye(ctx, cx, cy, r, look=(-0.3, 0.0), open_=1.0, line=3.0, angry=0.0):
    """A big friendly cartoon eye; open_ 0 draws a closed lid, angry tilts a brow over it."""
    if open_ <= 0.05:
        ctx.new_path()
        ctx.arc(cx, cy, r * 0.8, 0.15 * math.pi, 0.85 * math.pi)
        ink(ctx, line)
        return
    body(ctx, ellipse(cx, cy, r, r * open_), WHITE, cy - r, cy + r, line)
    flat(ctx, circle(cx + look[0] * r * 0.45, cy + look[1] * r * 0.45, r * 0.52 * min(1.0, open_ + 0.2)), INK)
    flat(ctx, circle(cx + look[0] * r * 0.45 - r * 0.18, cy + look[1] * r * 0.45 - r * 0.2, r * 0.16), WHITE)
    if angry:
        ctx.new_path()
        ctx.move_to(cx - r * 1.1, cy - r * (1.05 + 0.35 * angry))
        ctx.line_to(cx + r * 1.0, cy - r * (1.05 - 0.25 * angry))
        ink(ctx, line * 1.2)


def crossed_eye(ctx, cx, cy, r, line=3.0):
    """The knocked-out eye of a beaten character: an X reaching r from the centre along each axis."""
    ctx.new_path()
    ctx.move_to(cx - r, cy - r)
    ctx.line_to(cx + r, cy + r)
    ctx.move_to(cx + r, cy - r)
    ctx.line_to(cx - r, cy + r)
    ink(ctx, line)


def mouth(ctx, cx, cy, w, smile=1.0, line=3.0, open_=0.0):
    ctx.new_path()
    if open_ > 0.05:
        ctx.move_to(cx - w / 2, cy)
        ctx.curve_to(cx - w / 3, cy + w * 0.6 * open_, cx + w / 3, cy + w * 0.6 * open_, cx + w / 2, cy)
        ctx.close_path()
        ctx.set_source_rgba(0.45, 0.08, 0.12, 1)
        ctx.fill_preserve()
        ink(ctx, line)
        return
    ctx.move_to(cx - w / 2, cy)
    ctx.curve_to(cx - w / 4, cy + w * 0.35 * smile, cx + w / 4, cy + w * 0.35 * smile, cx + w / 2, cy)
    ink(ctx, line)


def shadow(ctx, cx, cy, rx, ry, alpha=0.25):
    flat(ctx, ellipse(cx, cy, rx, ry), (0, 0, 0), alpha)


def sparkle(ctx, cx, cy, r, color=WHITE, alpha=1.0):
    flat(ctx, polygon(star_points(cx, cy, r, r * 0.28, 4, 0)), color, alpha)


def ease(t):
    """Smooth 0 → 1 → 0 over one loop, for breathing and bobbing."""
    return 0.5 - 0.5 * math.cos(2 * math.pi * t)


def clamp01(t):
    return max(0.0, min(1.0, t))
