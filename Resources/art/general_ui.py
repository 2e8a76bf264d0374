# Pictures every scene shares: popups, buttons, counters, achievements, the fox, hands, logo, bubble.
import functools
import math

import cairo

import monsters
from style import (GOLD, GOOD, INK, WHITE, body, circle, darker, ellipse, eye, flat, glow, gloss, ink,
                   lighter, mouth, outline_width, polygon, rounded_rect, smooth_blob, sparkle, star_points)
from ui_kit import BLUE_BUTTON, BUTTON, BUTTON_DISABLED, button_shape, coin, gem, icon, panel
from pyravel_assets.canvas import Frame

ACHIEVEMENT_PICTURES = monsters.KINDS + ("all", "unknown")
STARS = {"bronze": (0.85, 0.52, 0.25), "silver": (0.82, 0.85, 0.9), "gold": GOLD}
BUBBLE = (1.0, 1.0, 1.0)
BUBBLE_PART = 64


def counter(ctx, w, h, kind):
    line = outline_width(h)
    body(ctx, rounded_rect(line, h * 0.18, w - h * 0.6, h * 0.64, h * 0.3), (0.16, 0.2, 0.32), 0, h, line)
    if kind == "coins":
        coin(ctx, w - h * 0.5, h / 2, h * 0.42)
    elif kind == "gems":
        gem(ctx, w - h * 0.5, h / 2, h * 0.42)
    else:
        body(ctx, rounded_rect(line, h * 0.12, w - 2 * line, h * 0.76, h * 0.3), BLUE_BUTTON, 0, h, line)
        gloss(ctx, w * 0.3, h * 0.3, w * 0.2, h * 0.1, 0.4, 0)


def picture_frame(ctx, w, h, color=(0.98, 0.93, 0.8)):
    body(ctx, circle(w / 2, h / 2, w * 0.46), color, 0, h, outline_width(w))


def achievement_picture(ctx, w, h, name):
    if name == "unknown":
        picture_frame(ctx, w, h, (0.55, 0.58, 0.68))
        icon(ctx, "question", w / 2, h / 2, w * 0.3)
        return
    if name == "mp_games":
        picture_frame(ctx, w, h, (0.75, 0.88, 1.0))
        icon(ctx, "multiplayer", w / 2, h / 2, w * 0.34)
        return
    picture_frame(ctx, w, h)
    kinds = ("pinkie", "leggie", "bomb") if name == "all" else (name,)
    for i, kind in enumerate(kinds):
        k = 0.62 if len(kinds) > 1 else 0.86
        dx = (i - 1) * 0.26 * w if len(kinds) > 1 else 0
        dy = -0.1 * h if len(kinds) > 1 and i == 1 else 0
        ctx.save()
        ctx.translate(w / 2 + dx - w * k / 2, h * 0.53 + dy - h * k / 2)
        ctx.scale(k * w / monsters.SIZE, k * h / monsters.SIZE)
        monsters.draw_monster(ctx, monsters.SIZE, monsters.SIZE, kind, "walk", 0.0)
        ctx.restore()


def star(ctx, w, h, kind):
    line = outline_width(w)
    if kind == "back":
        body(ctx, polygon(star_points(w / 2, h * 0.53, w * 0.46, w * 0.21)), (0.3, 0.32, 0.42), 0, h, line)
        return
    body(ctx, polygon(star_points(w / 2, h * 0.53, w * 0.46, w * 0.21)), STARS[kind], 0, h, line)
    gloss(ctx, w * 0.42, h * 0.4, w * 0.12, w * 0.07, 0.7)


def fox(ctx, w, h):
    """The tutorial's guide: a cheerful fox waving at the player."""
    orange, cream = (1.0, 0.55, 0.18), (1.0, 0.95, 0.86)
    line = outline_width(w * 0.7)
    cx = w * 0.5
    tail = smooth_blob([(cx + w * 0.12, h * 0.86), (cx + w * 0.42, h * 0.7), (cx + w * 0.46, h * 0.5),
                        (cx + w * 0.32, h * 0.56), (cx + w * 0.18, h * 0.74)])
    body(ctx, tail, orange, h * 0.5, h * 0.86, line)
    flat(ctx, circle(cx + w * 0.43, h * 0.52, w * 0.05), cream)
    body(ctx, smooth_blob([(cx - w * 0.2, h * 0.97), (cx - w * 0.24, h * 0.72), (cx - w * 0.12, h * 0.56),
                           (cx + w * 0.12, h * 0.56), (cx + w * 0.24, h * 0.72), (cx + w * 0.2, h * 0.97)]),
         orange, h * 0.56, h * 0.97, line)
    flat(ctx, ellipse(cx, h * 0.78, w * 0.12, h * 0.15), cream)
    for dx in (-0.1, 0.1):
        body(ctx, ellipse(cx + dx * w, h * 0.96, w * 0.08, h * 0.03), (0.3, 0.2, 0.16), h * 0.93, h * 0.99, line)
    arm = smooth_blob([(cx - w * 0.16, h * 0.62), (cx - w * 0.36, h * 0.42), (cx - w * 0.4, h * 0.34),
                       (cx - w * 0.3, h * 0.36), (cx - w * 0.12, h * 0.56)])
    body(ctx, arm, orange, h * 0.34, h * 0.62, line)
    body(ctx, circle(cx - w * 0.37, h * 0.34, w * 0.06), (0.3, 0.2, 0.16), h * 0.28, h * 0.4, line)
    for side in (-1, 1):
        ear = polygon([(cx + side * w * 0.08, h * 0.2), (cx + side * w * 0.26, h * 0.04), (cx + side * w * 0.28, h * 0.26)])
        body(ctx, ear, orange, h * 0.04, h * 0.26, line)
        flat(ctx, polygon([(cx + side * w * 0.14, h * 0.2), (cx + side * w * 0.24, h * 0.1),
                           (cx + side * w * 0.25, h * 0.22)]), (0.35, 0.22, 0.2))
    head = smooth_blob([(cx - w * 0.3, h * 0.3), (cx - w * 0.22, h * 0.16), (cx, h * 0.13), (cx + w * 0.22, h * 0.16),
                        (cx + w * 0.3, h * 0.3), (cx + w * 0.14, h * 0.46), (cx, h * 0.5), (cx - w * 0.14, h * 0.46)])
    body(ctx, head, orange, h * 0.13, h * 0.5, line)
    flat(ctx, smooth_blob([(cx - w * 0.2, h * 0.36), (cx, h * 0.3), (cx + w * 0.2, h * 0.36), (cx + w * 0.1, h * 0.47),
                           (cx, h * 0.5), (cx - w * 0.1, h * 0.47)]), cream)
    eye(ctx, cx - w * 0.1, h * 0.29, w * 0.055, (0.0, 0.1), 1.0, line)
    eye(ctx, cx + w * 0.1, h * 0.29, w * 0.055, (0.0, 0.1), 1.0, line)
    body(ctx, ellipse(cx, h * 0.4, w * 0.04, h * 0.02), INK, h * 0.38, h * 0.42, line * 0.5)
    mouth(ctx, cx, h * 0.43, w * 0.1, 1.0, line * 0.8)
    flat(ctx, circle(cx - w * 0.2, h * 0.38, w * 0.03), (1.0, 0.6, 0.6), 0.7)
    flat(ctx, circle(cx + w * 0.2, h * 0.38, w * 0.03), (1.0, 0.6, 0.6), 0.7)


def hand(ctx, w, h):
    """A pointing glove; its fingertip sits at 75 % of the height, where the game anchors it."""
    line = outline_width(w * 0.8)
    glove = (1.0, 1.0, 1.0)
    tip_x, tip_y = w * 0.5, h * 0.25
    body(ctx, rounded_rect(tip_x - w * 0.1, tip_y, w * 0.2, h * 0.4, w * 0.1), glove, tip_y, h * 0.65, line)
    body(ctx, smooth_blob([(w * 0.22, h * 0.55), (w * 0.3, h * 0.5), (w * 0.7, h * 0.48), (w * 0.82, h * 0.56),
                           (w * 0.8, h * 0.82), (w * 0.62, h * 0.94), (w * 0.36, h * 0.94), (w * 0.22, h * 0.8)]),
         glove, h * 0.48, h * 0.94, line)
    body(ctx, smooth_blob([(w * 0.26, h * 0.66), (w * 0.08, h * 0.52), (w * 0.12, h * 0.46), (w * 0.34, h * 0.56)]),
         glove, h * 0.46, h * 0.66, line)
    for x in (0.62, 0.74):
        ctx.new_path()
        ctx.move_to(w * x, h * 0.55)
        ctx.line_to(w * x, h * 0.66)
        ink(ctx, line * 0.7)
    flat(ctx, rounded_rect(w * 0.3, h * 0.86, w * 0.42, h * 0.08, h * 0.03), BLUE_BUTTON)


def hand_point(ctx, w, h):
    cx, cy = w * 0.5, h * 0.25
    glow(ctx, cx, cy, w * 0.4, (1.0, 1.0, 0.7), 0.8)
    for r in (0.18, 0.3):
        ctx.new_path()
        ctx.arc(cx, cy, w * r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.set_line_width(w * 0.03)
        ctx.stroke()


def progress_bar(ctx, w, h, part):
    line = outline_width(h * 1.6)
    if part == "back":
        body(ctx, rounded_rect(line, line, w - 2 * line, h - 2 * line, h * 0.4), (0.16, 0.2, 0.32), 0, h, line)
    elif part == "fill":
        m = h * 0.2
        body(ctx, rounded_rect(m, m, w - 2 * m, h - 2 * m, h * 0.3), GOOD, 0, h, 0.5)
        flat(ctx, rounded_rect(m * 1.5, m * 1.2, w - 3 * m, h * 0.15, h * 0.07), WHITE, 0.45)
    else:
        ctx.new_path()
        rounded_rect(line, line, w - 2 * line, h - 2 * line, h * 0.4)(ctx)
        ink(ctx, line)
        flat(ctx, rounded_rect(h * 0.4, h * 0.22, w - h * 0.8, h * 0.14, h * 0.07), WHITE, 0.5)


def logo(ctx, w, h):
    text = "PYRAVEL"
    ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(h * 0.5)
    ctx.set_font_size(min(h * 0.5, h * 0.5 * w * 0.9 / ctx.text_extents(text).x_advance))
    ext = ctx.text_extents(text)
    x = (w - ext.x_advance) / 2
    y = h * 0.62
    colors = [(0.42, 0.78, 1.0), (0.38, 0.78, 0.3), (1.0, 0.42, 0.14), (0.62, 0.54, 0.46)]
    for layer, width in ((0, h * 0.09), (1, h * 0.05)):
        ctx.move_to(x, y)
        ctx.text_path(text)
        ctx.set_source_rgb(*(INK if layer == 0 else WHITE))
        ctx.set_line_width(width)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    cursor = x
    for i, ch in enumerate(text):
        ctx.move_to(cursor, y)
        ctx.text_path(ch)
        color = colors[i % 4]
        grad = cairo.LinearGradient(0, y - h * 0.4, 0, y)
        grad.add_color_stop_rgb(0, *lighter(color, 0.45))
        grad.add_color_stop_rgb(1, *darker(color, 0.1))
        ctx.set_source(grad)
        ctx.fill()
        cursor += ctx.text_extents(ch).x_advance
    ribbon = rounded_rect(w * 0.22, h * 0.72, w * 0.56, h * 0.16, h * 0.08)
    body(ctx, ribbon, (0.95, 0.55, 0.2), h * 0.72, h * 0.88, h * 0.025)
    # The four elements as gems on the ribbon, in their pathway order.
    for i, color in enumerate(colors):
        gem(ctx, w * (0.32 + 0.12 * i), h * 0.8, h * 0.055, h * 0.018, color)
    for i in range(3):
        sparkle(ctx, w * (0.38 + 0.12 * i), h * 0.8, h * 0.025, WHITE)


def _rect(x, y, w, h):
    def path(ctx):
        ctx.rectangle(x, y, w, h)
    return path


def popup(ctx, w, h):
    panel(ctx, w * 0.02, h * 0.02, w * 0.96, h * 0.96)


def toast(ctx, w, h):
    panel(ctx, w * 0.02, h * 0.05, w * 0.96, h * 0.9)


def coin_picture(ctx, w, h):
    coin(ctx, w / 2, h / 2, w * 0.44)


def gem_picture(ctx, w, h):
    gem(ctx, w / 2, h / 2, w * 0.44)


def bubble_part(ctx, w, h, part):
    """Pieces of the tutorial speech bubble; the game lays them out around the text and bakes them."""
    line = BUBBLE_PART * 0.14
    if part == "fill":
        flat(ctx, _rect(0, 0, w, h), BUBBLE)
        return
    if part in ("corner_bottom", "corner_top"):
        # The lower-left corner's inside is its top-right; the upper-left corner's its bottom-right.
        cy = 0 if part == "corner_bottom" else h
        start, end = (math.pi / 2, math.pi) if part == "corner_bottom" else (math.pi, 1.5 * math.pi)
        ctx.new_path()
        ctx.move_to(w, cy)
        ctx.arc(w, cy, w - line / 2, start, end)
        ctx.close_path()
        ctx.set_source_rgb(*BUBBLE)
        ctx.fill()
        ctx.new_path()
        ctx.arc(w, cy, w - line / 2, start, end)
        ctx.set_source_rgb(*INK)
        ctx.set_line_width(line)
        ctx.stroke()
        return
    if part == "bottom":
        flat(ctx, _rect(0, 0, w, h - line), BUBBLE)
        flat(ctx, _rect(0, h - line, w, line), INK)
        return
    if part == "top":
        flat(ctx, _rect(0, line, w, h - line), BUBBLE)
        flat(ctx, _rect(0, 0, w, line), INK)
        return
    if part == "side":
        flat(ctx, _rect(line, 0, w - line, h), BUBBLE)
        flat(ctx, _rect(0, 0, line, h), INK)
        return
    # Arrow: a tail that leaves the bubble's side (its right half overlaps the side piece and
    # covers that outline) and points down and out toward the fox.
    # The right half of the image overlaps the side piece, whose outline runs at x = w/2 … w/2 + line.
    tip = (line * 0.7, h - line * 0.7)
    top, bottom = (w / 2, h * 0.1), (w / 2, h * 0.7)
    flat(ctx, polygon([(top[0] + line, top[1]), top, tip, bottom, (bottom[0] + line, bottom[1])]), BUBBLE)
    ctx.new_path()
    ctx.move_to(*top)
    ctx.line_to(*tip)
    ctx.line_to(*bottom)
    ink(ctx, line)
    flat(ctx, _rect(w / 2 - 0.5, top[1] + line * 0.5, line + 1, bottom[1] - top[1] - line), BUBBLE)


def frames():
    f = functools.partial
    result = [
        Frame("ui/popup", 840, 680, popup),
        Frame("ui/button", 360, 120, f(_button, color=BUTTON)),
        Frame("ui/button_disabled", 360, 120, f(_button, color=BUTTON_DISABLED)),
        Frame("ui/button_large", 440, 140, f(_button, color=BUTTON)),
        Frame("ui/button_wide", 560, 120, f(_button, color=BLUE_BUTTON)),
        Frame("ui/button_wide_disabled", 560, 120, f(_button, color=BUTTON_DISABLED)),
        Frame("ui/button_circle", 140, 140, f(_button, color=BUTTON, round_=True)),
        Frame("ui/button_circle_disabled", 140, 140, f(_button, color=BUTTON_DISABLED, round_=True)),
        Frame("ui/level_number", 300, 120, f(counter, kind="level")),
        Frame("ui/coins", 320, 120, f(counter, kind="coins")),
        Frame("ui/gems", 320, 120, f(counter, kind="gems")),
        Frame("ui/coin", 96, 96, coin_picture),
        Frame("ui/gem", 96, 96, gem_picture),
        Frame("ui/toast", 720, 230, toast),
        Frame("ui/achievements_mp_games", 160, 160, f(achievement_picture, name="mp_games")),
        Frame("ui/achievements_star_back", 64, 64, f(star, kind="back")),
        Frame("ui/tutorial_fox", 480, 640, fox),
        Frame("ui/tutorial_hand", 200, 240, hand),
        Frame("ui/tutorial_hand_point", 200, 240, hand_point),
        Frame("ui/progress_bar_back", 500, 60, f(progress_bar, part="back")),
        Frame("ui/progress_bar_fill", 500, 60, f(progress_bar, part="fill")),
        Frame("ui/progress_bar_front", 500, 60, f(progress_bar, part="front")),
        Frame("ui/logo", 900, 450, logo),
    ]
    for name in ACHIEVEMENT_PICTURES:
        result.append(Frame("ui/achievements_monster_" + name, 160, 160, f(achievement_picture, name=name)))
    for kind in STARS:
        result.append(Frame("ui/achievements_star_" + kind, 64, 64, f(star, kind=kind)))
    return result


def _button(ctx, w, h, color, round_=False):
    button_shape(ctx, w, h, color, round_)


def noscale_frames():
    parts = ("corner_bottom", "bottom", "side", "fill", "corner_top", "top", "arrow")
    sizes = {"fill": (16, 16), "arrow": (BUBBLE_PART * 2, BUBBLE_PART * 3 // 2)}
    return [Frame("ui_noscale/tutorial_bubble_" + p, *sizes.get(p, (BUBBLE_PART, BUBBLE_PART)),
                  functools.partial(bubble_part, part=p)) for p in parts]
