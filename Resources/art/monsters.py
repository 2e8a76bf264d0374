# The ten monster kinds: walk, attack and death animations, shots of the shooting kinds, sukkubus aura.
import functools
import math

from style import (INK, WHITE, body, circle, clamp01, crossed_eye, darker, ease, ellipse, eye, flat, glow, gloss, ink,
                  lighter, mix, mouth, outline_width, polygon, shadow, smooth_blob, sparkle, star_points)
from pyravel_assets.canvas import Frame

KINDS = ("leggie", "pinkie", "bomb", "splash", "spike", "atom", "atomsplitter", "sukkubus", "water", "firebird")
COLORS = {
    "leggie": (0.62, 0.42, 0.88), "pinkie": (1.0, 0.56, 0.76), "bomb": (0.27, 0.28, 0.34),
    "splash": (0.30, 0.82, 0.72), "spike": (0.88, 0.56, 0.24), "atom": (1.0, 0.84, 0.22),
    "atomsplitter": (0.78, 0.94, 0.28), "sukkubus": (0.86, 0.22, 0.46), "water": (0.22, 0.42, 0.92),
    "firebird": (1.0, 0.46, 0.18),
}
SHOOTERS = ("spike", "atom", "atomsplitter")
SIZE = 240
# At 20 fps: a 0.45 s stride (nine sway steps), a 0.4 s attack loop and a 0.4 s death.
COUNTS = {"walk": 9, "attack": 8, "die": 8}


def _eyes(ctx, s, x, y, r, line, closed=False, angry=0.4, dead=False, gap=0.2):
    if dead:
        for dx in (-gap / 2, gap / 2):
            crossed_eye(ctx, x + dx * s, y, r * 0.7, line)
        return
    for dx in (-gap / 2, gap / 2):
        eye(ctx, x + dx * s, y, r, (-0.6, 0.1), 0.0 if closed else 1.0, line, angry)


def _leggie(ctx, s, mode, t, line, c):
    phase = 2 * math.pi * t
    lift = 0.04 * s * abs(math.sin(phase)) if mode == "walk" else 0.0
    lunge = 0.08 * s * math.sin(phase) if mode == "attack" else 0.0
    for side in (1, -1):
        swing = 0.35 * math.sin(phase + (0 if side > 0 else math.pi)) if mode == "walk" else 0.12 * side
        hip = (side * 0.08 * s - lunge * 0.3, -0.34 * s)
        knee = (hip[0] + math.sin(swing) * 0.16 * s, hip[1] + 0.17 * s)
        foot = (knee[0] + math.sin(swing * 0.5) * 0.1 * s, -0.02 * s)
        ctx.new_path()
        ctx.move_to(*hip)
        ctx.line_to(*knee)
        ctx.line_to(*foot)
        ctx.set_source_rgba(*INK, 1)
        ctx.set_line_width(line * 3.2)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*darker(c, 0.1), 1)
        ctx.set_line_width(line * 1.6)
        ctx.stroke()
        body(ctx, ellipse(foot[0] - 0.05 * s, foot[1], 0.09 * s, 0.04 * s), darker(c, 0.2), foot[1] - 0.04 * s,
             foot[1] + 0.04 * s, line)
    cy = -0.58 * s - lift
    cx = -lunge
    body(ctx, ellipse(cx, cy, 0.3 * s, 0.27 * s), c, cy - 0.27 * s, cy + 0.27 * s, line)
    for side in (-1, 1):
        body(ctx, polygon([(cx + side * 0.12 * s, cy - 0.22 * s), (cx + side * 0.2 * s, cy - 0.4 * s),
                           (cx + side * 0.22 * s, cy - 0.18 * s)]), lighter(c, 0.3), cy - 0.4 * s, cy, line)
    gloss(ctx, cx + 0.08 * s, cy - 0.12 * s, 0.1 * s, 0.06 * s)
    _eyes(ctx, s, cx - 0.1 * s, cy - 0.04 * s, 0.085 * s, line, gap=0.17)
    mouth(ctx, cx - 0.12 * s, cy + 0.12 * s, 0.14 * s, 0.6, line, 0.8 * ease(t) if mode == "attack" else 0.0)


def _pinkie(ctx, s, mode, t, line, c):
    hop = 0.12 * s * abs(math.sin(math.pi * t)) if mode == "walk" else 0.0
    bite = ease(t) if mode == "attack" else 0.0
    squash = 1.0 + (0.08 * math.cos(2 * math.pi * t) if mode == "walk" else -0.06 * bite)
    cy = -0.22 * s * squash - hop
    cx = -0.06 * s * bite
    for side, ang in ((-1, -0.35), (1, 0.25)):
        flop = 0.15 * math.sin(2 * math.pi * t + side)
        ctx.save()
        ctx.translate(cx + side * 0.06 * s, cy - 0.16 * s)
        ctx.rotate(ang + flop)
        body(ctx, ellipse(0, -0.16 * s, 0.06 * s, 0.17 * s), c, -0.33 * s, 0, line)
        flat(ctx, ellipse(0, -0.15 * s, 0.03 * s, 0.11 * s), (1.0, 0.82, 0.9))
        ctx.restore()
    body(ctx, ellipse(cx, cy, 0.24 * s / squash ** 0.5, 0.2 * s * squash), c, cy - 0.2 * s, cy + 0.2 * s, line)
    flat(ctx, ellipse(cx + 0.2 * s, cy + 0.05 * s, 0.06 * s, 0.06 * s), WHITE)
    gloss(ctx, cx + 0.05 * s, cy - 0.1 * s, 0.09 * s, 0.05 * s)
    _eyes(ctx, s, cx - 0.08 * s, cy - 0.02 * s, 0.07 * s, line, gap=0.15, angry=0.0)
    mouth(ctx, cx - 0.12 * s, cy + 0.09 * s, 0.1 * s, 0.8, line, bite)


def _bomb(ctx, s, mode, t, line, c):
    step = math.sin(2 * math.pi * t)
    swell = 1.0 + (0.25 * t ** 2 if mode == "attack" else 0.0)
    cy = -0.3 * s
    for side in (-1, 1):
        fx = side * 0.12 * s + (0.04 * s * step * side if mode == "walk" else 0)
        body(ctx, ellipse(fx - 0.03 * s, -0.03 * s, 0.08 * s, 0.04 * s), (0.9, 0.6, 0.2), -0.07 * s, 0.01 * s, line)
    ctx.save()
    ctx.translate(0, cy)
    ctx.scale(swell, swell)
    ctx.new_path()
    ctx.move_to(0.06 * s, -0.24 * s)
    ctx.curve_to(0.12 * s, -0.42 * s, 0.24 * s, -0.36 * s, 0.22 * s, -0.48 * s)
    ink(ctx, line * 1.8)
    ctx.new_path()
    ctx.move_to(0.06 * s, -0.24 * s)
    ctx.curve_to(0.12 * s, -0.42 * s, 0.24 * s, -0.36 * s, 0.22 * s, -0.48 * s)
    ctx.set_source_rgb(0.85, 0.72, 0.5)
    ctx.set_line_width(line * 0.8)
    ctx.stroke()
    spark = 0.06 * s * (1.0 + 0.4 * math.sin(2 * math.pi * t * 3))
    glow(ctx, 0.22 * s, -0.49 * s, spark * 2.2, (1.0, 0.8, 0.2), 0.9)
    flat(ctx, polygon(star_points(0.22 * s, -0.49 * s, spark, spark * 0.4, 6, t * 3)), (1.0, 0.95, 0.5))
    hot = mix(c, (1.0, 0.3, 0.2), 0.6 * t if mode == "attack" else 0.0)
    body(ctx, circle(0, 0, 0.26 * s), hot, -0.26 * s, 0.26 * s, line)
    body(ctx, rounded(0.02 * s, -0.3 * s, 0.12 * s, 0.08 * s), (0.5, 0.5, 0.56), -0.3 * s, -0.22 * s, line)
    gloss(ctx, -0.1 * s, -0.12 * s, 0.09 * s, 0.05 * s, 0.5)
    _eyes(ctx, s, -0.08 * s, -0.02 * s, 0.07 * s, line, gap=0.15, angry=1.0)
    mouth(ctx, -0.09 * s, 0.11 * s, 0.12 * s, -0.3, line)
    ctx.restore()
    if mode == "attack" and t > 0.5:
        k = (t - 0.5) / 0.5
        glow(ctx, 0, cy, 0.5 * s * k + 0.1 * s, (1.0, 0.9, 0.5), 0.9 * k)


def rounded(x, y, w, h):
    def path(ctx):
        ctx.rectangle(x - w / 2, y, w, h)
    return path


def _splash(ctx, s, mode, t, line, c):
    wob = math.sin(2 * math.pi * t)
    slap = ease(t) if mode == "attack" else 0.0
    hgt = 0.5 * s * (1 + 0.06 * wob - 0.2 * slap)
    wid = 0.34 * s * (1 - 0.05 * wob + 0.15 * slap)
    pts = [(-wid, 0), (-wid * 1.05, -hgt * 0.4), (-wid * 0.6, -hgt * 0.95), (0.1 * s * wob * 0.2, -hgt * 1.12),
           (wid * 0.6, -hgt * 0.92), (wid * 1.02, -hgt * 0.35), (wid, 0)]
    body(ctx, smooth_blob(pts + [(0, 0.03 * s)]), c, -hgt, 0, line, 0.92)
    for i, (bx, by, br) in enumerate(((-0.1, -0.1, 0.03), (0.12, -0.18, 0.022), (0.02, -0.26, 0.016))):
        flat(ctx, circle(bx * s, (by - 0.02 * math.sin(2 * math.pi * (t + i / 3))) * s, br * s), lighter(c, 0.5))
    gloss(ctx, 0.1 * s, -hgt * 0.75, 0.08 * s, 0.05 * s, 0.6)
    _eyes(ctx, s, -0.06 * s, -hgt * 0.62, 0.065 * s, line, gap=0.14, angry=0.2)
    mouth(ctx, -0.08 * s, -hgt * 0.36, 0.12 * s, 0.8, line, slap)


def _spike(ctx, s, mode, t, line, c):
    roll = 0.15 * math.sin(2 * math.pi * t) if mode == "walk" else 0.0
    puff = 1.0 + (0.1 * ease(t) if mode == "attack" else 0.0)
    cy = -0.27 * s
    ctx.save()
    ctx.translate(0, cy)
    ctx.rotate(roll)
    r = 0.22 * s * puff
    spikes = []
    for i in range(14):
        a = math.pi * 2 * i / 14 - math.pi / 2
        spikes += [(math.cos(a - 0.16) * r, math.sin(a - 0.16) * r),
                   (math.cos(a) * r * 1.45, math.sin(a) * r * 1.45)]
    body(ctx, polygon(spikes), darker(c, 0.15), -r * 1.45, r * 1.45, line)
    body(ctx, circle(0, 0, r), c, -r, r, line)
    for i in range(14):
        a = math.pi * 2 * i / 14 - math.pi / 2
        flat(ctx, circle(math.cos(a) * r * 1.4, math.sin(a) * r * 1.4, line * 0.7), WHITE)
    ctx.restore()
    flat(ctx, ellipse(-0.06 * s, cy + 0.05 * s, 0.14 * s, 0.1 * s), lighter(c, 0.45))
    _eyes(ctx, s, -0.07 * s, cy - 0.04 * s, 0.06 * s, line, gap=0.13, angry=0.8)
    mouth(ctx, -0.1 * s, cy + 0.07 * s, 0.09 * s, 0.5, line, 0.6 * ease(t) if mode == "attack" else 0.0)


def _atom(ctx, s, mode, t, line, c, small=False):
    k = 0.75 if small else 1.0
    hover = 0.03 * s * math.sin(2 * math.pi * t)
    cy = -0.34 * s * k - hover - (0.04 * s if small else 0)
    r = 0.18 * s * k
    rings = 1 if small else 2
    ring_color = (0.35, 0.9, 1.0) if not small else (1.0, 0.45, 0.8)

    def ring(i, front):
        ctx.save()
        ctx.translate(0, cy)
        ctx.rotate(0.6 if i == 0 else -0.6)
        ctx.scale(1.0, 0.32)
        ctx.new_path()
        if front:
            ctx.arc(0, 0, r * 1.8, 0, math.pi)
        else:
            ctx.arc(0, 0, r * 1.8, math.pi, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*INK, 1)
        ctx.set_line_width(line * 2.2)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*ring_color, 1)
        ctx.set_line_width(line * 0.9)
        ctx.stroke()
        a = 2 * math.pi * (t + i * 0.5) * (2 if mode == "attack" else 1)
        ex, ey = math.cos(a) * r * 1.8, math.sin(a) * r * 1.8 * 0.32
        ang = 0.6 if i == 0 else -0.6
        px = ex * math.cos(ang) - ey * math.sin(ang)
        py = ex * math.sin(ang) + ey * math.cos(ang) + cy
        if (math.sin(a) > 0) == front:
            body(ctx, circle(px, py, 0.04 * s * k), lighter(ring_color, 0.4), py - 0.04 * s, py + 0.04 * s, line * 0.8)

    shadow(ctx, 0, -0.02 * s, 0.18 * s * k, 0.04 * s, 0.2)
    for i in range(rings):
        ring(i, False)
    charge = ease(t) if mode == "attack" else 0.0
    if charge:
        glow(ctx, -r * 0.8, cy, r * (1.0 + charge), (0.5, 0.95, 1.0), 0.5 * charge)
    body(ctx, circle(0, cy, r), c, cy - r, cy + r, line)
    if small:
        ctx.new_path()
        ctx.move_to(0.02 * s, cy - r)
        ctx.line_to(-0.03 * s, cy)
        ctx.line_to(0.03 * s, cy + r)
        ink(ctx, line)
    gloss(ctx, r * 0.35, cy - r * 0.45, r * 0.4, r * 0.25)
    _eyes(ctx, s, -r * 0.35, cy - r * 0.1, r * 0.3, line, gap=0.1 * k, angry=0.6)
    mouth(ctx, -r * 0.4, cy + r * 0.45, r * 0.5, 0.7, line, charge * 0.6)
    for i in range(rings):
        ring(i, True)


def _sukkubus(ctx, s, mode, t, line, c):
    hover = 0.04 * s * math.sin(2 * math.pi * t)
    flap = math.sin(2 * math.pi * t * (2 if mode == "attack" else 1))
    cy = -0.42 * s - hover
    for side in (1, -1):
        ctx.save()
        ctx.translate(side * 0.1 * s + 0.04 * s, cy - 0.05 * s)
        ctx.scale(side, 1)
        ctx.rotate(-0.2 + 0.3 * flap)
        wing = polygon([(0, 0), (0.16 * s, -0.2 * s), (0.3 * s, -0.16 * s), (0.26 * s, -0.06 * s),
                        (0.3 * s, 0.02 * s), (0.18 * s, 0.0), (0.14 * s, 0.08 * s)])
        body(ctx, wing, (0.48, 0.18, 0.5), -0.2 * s, 0.08 * s, line)
        ctx.restore()
    ctx.new_path()
    ctx.move_to(0.12 * s, cy + 0.14 * s)
    ctx.curve_to(0.3 * s, cy + 0.3 * s, 0.34 * s, cy + 0.05 * s, 0.3 * s, cy - 0.02 * s)
    ink(ctx, line * 1.2)
    flat(ctx, polygon([(0.3 * s, cy - 0.08 * s), (0.35 * s, cy + 0.01 * s), (0.26 * s, cy + 0.0)]), INK)
    body(ctx, smooth_blob([(-0.16 * s, cy + 0.22 * s), (-0.2 * s, cy - 0.05 * s), (-0.1 * s, cy - 0.22 * s),
                           (0.1 * s, cy - 0.22 * s), (0.2 * s, cy - 0.05 * s), (0.16 * s, cy + 0.22 * s),
                           (0, cy + 0.3 * s)]), c, cy - 0.22 * s, cy + 0.3 * s, line)
    for side in (-1, 1):
        body(ctx, polygon([(side * 0.06 * s, cy - 0.2 * s), (side * 0.16 * s, cy - 0.36 * s),
                           (side * 0.14 * s, cy - 0.16 * s)]), (0.98, 0.85, 0.6), cy - 0.36 * s, cy - 0.16 * s, line)
    gloss(ctx, 0.05 * s, cy - 0.1 * s, 0.07 * s, 0.05 * s)
    _eyes(ctx, s, -0.05 * s, cy - 0.04 * s, 0.06 * s, line, gap=0.13, angry=0.9)
    mouth(ctx, -0.07 * s, cy + 0.1 * s, 0.1 * s, 1.0, line, 0.6 * ease(t) if mode == "attack" else 0.0)
    if mode == "attack":
        for i in range(2):
            a = 2 * math.pi * (t + i / 2)
            heart(ctx, -0.25 * s + 0.05 * s * math.cos(a), cy - 0.1 * s - 0.15 * s * ((t + i / 2) % 1), 0.04 * s,
                  1 - ((t + i / 2) % 1))


def heart(ctx, x, y, r, alpha):
    def path(c):
        c.move_to(x, y + r)
        c.curve_to(x - r * 2, y - r * 0.5, x - r * 0.6, y - r * 1.8, x, y - r * 0.6)
        c.curve_to(x + r * 0.6, y - r * 1.8, x + r * 2, y - r * 0.5, x, y + r)
        c.close_path()
    flat(ctx, path, (1.0, 0.45, 0.7), alpha)


def _water(ctx, s, mode, t, line, c):
    wob = math.sin(2 * math.pi * t)
    spit = ease(t) if mode == "attack" else 0.0
    hgt = 0.62 * s * (1 + 0.04 * wob)
    pts = [(-0.24 * s, -0.02 * s), (-0.3 * s, -0.22 * s), (-0.16 * s, -hgt * 0.62), (-0.02 * s * (1 + wob), -hgt),
           (0.14 * s, -hgt * 0.62), (0.3 * s, -0.22 * s), (0.24 * s, -0.02 * s)]
    body(ctx, smooth_blob(pts), c, -hgt, 0, line)
    flat(ctx, ellipse(0.02 * s, -0.14 * s, 0.18 * s, 0.08 * s), lighter(c, 0.25), 0.8)
    ctx.new_path()
    ctx.move_to(-0.22 * s, -0.1 * s)
    for i in range(5):
        x = -0.22 * s + i * 0.11 * s
        ctx.curve_to(x + 0.03 * s, -0.15 * s + 0.02 * s * wob, x + 0.08 * s, -0.15 * s, x + 0.11 * s, -0.1 * s)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.set_line_width(line * 0.8)
    ctx.stroke()
    gloss(ctx, 0.08 * s, -hgt * 0.6, 0.06 * s, 0.1 * s, 0.6, 0.2)
    _eyes(ctx, s, -0.06 * s, -0.32 * s, 0.065 * s, line, gap=0.14, angry=0.5)
    mouth(ctx, -0.08 * s, -0.2 * s, 0.1 * s, 0.6, line, spit)
    if spit > 0.3:
        for i in range(3):
            flat(ctx, circle(-0.2 * s - 0.07 * s * i * spit, -0.2 * s - 0.03 * s * i, 0.025 * s), (0.6, 0.9, 0.3), spit)


def _firebird(ctx, s, mode, t, line, c):
    flap = math.sin(2 * math.pi * t * (2 if mode == "attack" else 1))
    bob = 0.04 * s * flap
    cy = -0.45 * s + bob
    peck = 0.08 * s * ease(t) if mode == "attack" else 0.0
    for i in range(3):
        ctx.save()
        ctx.translate(0.18 * s, cy + 0.05 * s)
        ctx.rotate(0.2 + i * 0.35 + 0.08 * flap)
        flame = smooth_blob([(0, -0.04 * s), (0.18 * s, -0.06 * s), (0.3 * s, 0.0), (0.18 * s, 0.06 * s),
                             (0, 0.04 * s)])
        body(ctx, flame, (1.0, 0.75 - 0.15 * i, 0.2), -0.06 * s, 0.06 * s, line)
        ctx.restore()
    for side in (-1, 1):
        fx = -0.04 * s + side * 0.05 * s
        ctx.new_path()
        ctx.move_to(fx, cy + 0.16 * s)
        ctx.line_to(fx - 0.02 * s, -0.02 * s)
        ink(ctx, line * 1.2)
    body(ctx, ellipse(-peck, cy, 0.2 * s, 0.17 * s), c, cy - 0.17 * s, cy + 0.17 * s, line)
    hx, hy = -0.16 * s - peck * 1.6, cy - 0.14 * s + peck
    flat(ctx, polygon([(hx - 0.04 * s, hy - 0.08 * s), (hx + 0.02 * s, hy - 0.2 * s), (hx + 0.06 * s, hy - 0.08 * s)]),
         (1.0, 0.85, 0.25))
    body(ctx, circle(hx, hy, 0.11 * s), lighter(c, 0.1), hy - 0.11 * s, hy + 0.11 * s, line)
    body(ctx, polygon([(hx - 0.08 * s, hy - 0.02 * s), (hx - 0.2 * s, hy + 0.03 * s), (hx - 0.07 * s, hy + 0.06 * s)]),
         (1.0, 0.8, 0.2), hy - 0.03 * s, hy + 0.06 * s, line)
    eye(ctx, hx - 0.02 * s, hy - 0.03 * s, 0.045 * s, (-0.6, 0), 1.0, line, 0.7)
    ctx.save()
    ctx.translate(0.0, cy - 0.02 * s)
    ctx.rotate(-0.5 * flap)
    body(ctx, smooth_blob([(-0.06 * s, 0), (0.06 * s, -0.14 * s), (0.2 * s, -0.12 * s), (0.12 * s, 0.04 * s)]),
         darker(c, 0.15), -0.14 * s, 0.04 * s, line)
    ctx.restore()


DRAWERS = {"leggie": _leggie, "pinkie": _pinkie, "bomb": _bomb, "splash": _splash, "spike": _spike,
           "atom": _atom, "atomsplitter": functools.partial(_atom, small=True), "sukkubus": _sukkubus,
           "water": _water, "firebird": _firebird}


def draw_monster(ctx, w, h, kind, mode, t):
    s = min(w, h) * 0.98
    line = outline_width(s)
    c = COLORS[kind]
    if mode == "die":
        k = clamp01(t)
        shadow(ctx, w / 2, h * 0.95, w * 0.22 * (1 - 0.5 * k), h * 0.04, 0.2 * (1 - k))
        ctx.save()
        ctx.translate(w / 2, h * 0.96)
        ctx.scale(1.0 + 0.25 * k, max(0.2, 1.0 - 0.7 * k))
        ctx.push_group()
        DRAWERS[kind](ctx, s, "walk", 0.0, line, mix(c, WHITE, 0.5 * math.sin(math.pi * min(1, k * 2))))
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(max(0.0, 1.0 - k * 1.1))
        ctx.restore()
        for i in range(6):
            a = 2 * math.pi * i / 6 + 0.3
            d = w * (0.1 + 0.3 * k)
            px, py = w / 2 + math.cos(a) * d, h * 0.7 + math.sin(a) * d * 0.7 - k * h * 0.1
            flat(ctx, circle(px, py, w * 0.06 * (1 - k * 0.6)), (1, 1, 1), 0.85 * (1 - k))
            sparkle(ctx, px, py - w * 0.05, w * 0.04 * (1 - k), (1.0, 0.95, 0.6), 1 - k)
        return
    shadow(ctx, w / 2, h * 0.95, w * 0.22, h * 0.04, 0.22)
    ctx.save()
    ctx.translate(w / 2, h * 0.96)
    DRAWERS[kind](ctx, s, mode, t, line, c)
    ctx.restore()


def draw_shot(ctx, w, h, kind):
    """Monster shots fly left, toward the elements."""
    line = outline_width(h) * 0.8
    cy = h / 2
    if kind == "spike":
        pts = [(w * 0.05, cy), (w * 0.75, cy - h * 0.18), (w * 0.95, cy), (w * 0.75, cy + h * 0.18)]
        body(ctx, polygon(pts), (0.95, 0.9, 0.8), cy - h * 0.2, cy + h * 0.2, line)
        for i in range(3):
            flat(ctx, ellipse(w * (0.8 + 0.06 * i), cy, w * 0.05, h * 0.05), (1, 1, 1), 0.5)
        return
    color = (0.35, 0.9, 1.0) if kind == "atom" else (1.0, 0.45, 0.8)
    glow(ctx, w * 0.35, cy, h * 0.5, color, 0.7)
    for i in range(3):
        flat(ctx, ellipse(w * (0.55 + 0.12 * i), cy, w * 0.1, h * (0.16 - 0.04 * i)), color, 0.5 - 0.12 * i)
    body(ctx, circle(w * 0.35, cy, h * 0.26), lighter(color, 0.3), cy - h * 0.26, cy + h * 0.26, line)
    flat(ctx, circle(w * 0.3, cy - h * 0.08, h * 0.08), WHITE)


def draw_aura(ctx, w, h, index):
    """Five aura variants; the battle cycles them so the glow seems to shimmer."""
    cx, cy = w / 2, h / 2
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(1.0, 0.35)
    for r, a in ((0.48, 0.35), (0.36, 0.4), (0.24, 0.3)):
        glow(ctx, 0, 0, w * r, (1.0, 0.35, 0.75), a)
    ctx.new_path()
    ctx.arc(0, 0, w * 0.4, 0, 2 * math.pi)
    ctx.set_source_rgba(1.0, 0.6, 0.9, 0.8)
    ctx.set_line_width(w * 0.02)
    ctx.stroke()
    ctx.restore()
    for i in range(5):
        a = 2 * math.pi * (i / 5.0 + index * 0.13)
        px, py = cx + math.cos(a) * w * 0.38, cy + math.sin(a) * h * 0.3
        if i % 2 == index % 2:
            heart(ctx, px, py, w * 0.03, 0.9)
        else:
            sparkle(ctx, px, py, w * 0.035, (1.0, 0.85, 0.95), 0.95)


def frames():
    result = []
    for kind in KINDS:
        for mode, count in COUNTS.items():
            for i in range(count):
                t = i / count if mode != "die" else i / (count - 1)
                result.append(Frame("monsters/%s_%s_%d" % (kind, mode, i), SIZE, SIZE,
                                    functools.partial(draw_monster, kind=kind, mode=mode, t=t)))
        if kind in SHOOTERS:
            result.append(Frame("monsters/%s_shot" % kind, 64, 40, functools.partial(draw_shot, kind=kind)))
    for i in range(5):
        result.append(Frame("monsters/sukkubus_effect_%d" % i, 280, 120, functools.partial(draw_aura, index=i)))
    return result
