# The battle's interface pictures: health bars, spell and mana buttons, cooldown, popups, markers.
import functools
import math

import elements
from style import (BAD, ELEMENT_COLORS, GOOD, INK, PANEL, SPELL_COLORS, WHITE, body, circle, darker, flat, glow,
                   gloss, lighter, outline_width, rounded_rect)
from ui_kit import BLUE_BUTTON, button_shape, coin, gem, glass, hbar, icon, panel
from pyravel_assets.canvas import Frame

SPELLS = ("healing", "frost", "tornado")
RING_STEPS = 24  # ring frames f0 … f23 fill as a spell recharges


def effect_area(ctx, w, h):
    glow(ctx, w / 2, h / 2, w * 0.5, (1.0, 1.0, 0.8), 0.35)
    for r, a, lw in ((0.46, 0.9, 0.05), (0.3, 0.5, 0.025)):
        ctx.new_path()
        ctx.arc(w / 2, h / 2, w * r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, a)
        ctx.set_line_width(w * lw)
        ctx.stroke()


def popup_end(ctx, w, h):
    panel(ctx, w * 0.02, h * 0.06, w * 0.96, h * 0.9)
    body(ctx, rounded_rect(w * 0.18, h * 0.02, w * 0.64, h * 0.13, h * 0.05), (0.95, 0.55, 0.2), 0, h * 0.15,
         outline_width(w * 0.5))
    # Dividers between the kills, the elements and the reward, clear of the rows the game lays out.
    for y in (0.25, 0.54):
        flat(ctx, rounded_rect(w * 0.08, h * y, w * 0.84, h * 0.004 + 3, 2), darker(PANEL, 0.2))
    # The game counts the earned coins and gems up beside these, in the reward row.
    coin(ctx, w * 0.17, h * 0.682, w * 0.04)
    gem(ctx, w * 0.545, h * 0.682, w * 0.04)


def end_element(ctx, w, h, kind):
    body(ctx, circle(w / 2, h / 2, w * 0.46), lighter(ELEMENT_COLORS[kind], 0.55), 0, h, outline_width(w))
    ctx.save()
    ctx.translate(w * 0.1, h * 0.08)
    ctx.scale(0.8 * w / elements.SIZE, 0.8 * h / elements.SIZE)
    elements.draw_element(ctx, elements.SIZE, elements.SIZE, kind, "idle", 0.0)
    ctx.restore()


def end_destroyed(ctx, w, h):
    flat(ctx, circle(w / 2, h / 2, w * 0.46), (0.2, 0.2, 0.25), 0.55)
    icon(ctx, "cross", w / 2, h / 2, w * 0.38)


def pause_button(ctx, w, h, name):
    if name in ("sound", "music"):
        # The two switches sit closer together than the buttons above them: narrower, so they never touch.
        ctx.save()
        ctx.translate(w * 0.06, 0)
        button_shape(ctx, w * 0.88, h, BLUE_BUTTON)
        ctx.restore()
    else:
        button_shape(ctx, w, h, (1.0, 0.7, 0.16))
    icon(ctx, {"resume": "play", "exit": "exit", "sound": "sound", "music": "music"}[name], w / 2, h * 0.45, h * 0.28)


def pause_disabled(ctx, w, h):
    icon(ctx, "slash", w / 2, h * 0.45, h * 0.3)


def element_health(ctx, w, h, part):
    line = outline_width(w * 2)
    if part == "back":
        body(ctx, rounded_rect(w * 0.1, h * 0.02, w * 0.8, h * 0.96, w * 0.4), (0.18, 0.2, 0.28), 0, h, line)
    elif part == "bar":
        body(ctx, rounded_rect(0, 0, w, h, w * 0.45), GOOD, 0, h, 0.5)
        flat(ctx, rounded_rect(w * 0.15, h * 0.03, w * 0.25, h * 0.94, w * 0.12), WHITE, 0.35)
    else:
        glass(ctx, w * 0.1, h * 0.02, w * 0.8, h * 0.96, line)


def monster_health(ctx, w, h, part):
    if part == "back":
        flat(ctx, rounded_rect(0, 0, w, h, h / 2), INK)
    else:
        # White, so the tint the monster view gives it shows as it is.
        flat(ctx, rounded_rect(0, 0, w, h, h / 2), WHITE)


def pause_icon(ctx, w, h):
    icon(ctx, "pause", w / 2, h * 0.45, h * 0.26)


def level_progress_back(ctx, w, h):
    line = outline_width(h * 2)
    hbar(ctx, h * 0.1, h * 0.25, w - h * 0.2, h * 0.5, (0.18, 0.2, 0.28), line)
    for k in range(1, 10):
        x = h * 0.1 + (w - h * 0.2) * k / 10
        flat(ctx, circle(x, h / 2, h * 0.07), (0.55, 0.58, 0.7))
    flat(ctx, circle(w - h * 0.35, h / 2, h * 0.16), BAD)


def level_progress_icon(ctx, w, h):
    import monsters
    body(ctx, circle(w / 2, h / 2, w * 0.45), (1.0, 0.85, 0.3), 0, h, outline_width(w))
    ctx.save()
    ctx.translate(w * 0.12, h * 0.1)
    ctx.scale(0.76 * w / monsters.SIZE, 0.76 * h / monsters.SIZE)
    monsters.draw_monster(ctx, monsters.SIZE, monsters.SIZE, "leggie", "walk", 0.0)
    ctx.restore()


def spell_button(ctx, w, h, part, spell=None, step=0):
    line = outline_width(w)
    cx, cy, r = w / 2, h / 2, w * 0.4
    if part == "back":
        body(ctx, circle(cx, cy + line * 0.5, r), (0.2, 0.24, 0.36), cy - r, cy + r, line)
        flat(ctx, circle(cx, cy, r * 0.78), (0.3, 0.36, 0.52))
    elif part == "glow":
        glow(ctx, cx, cy, r * 1.22, (1.0, 0.95, 0.6), 0.9)
    elif part == "icon":
        color = SPELL_COLORS[spell]
        body(ctx, circle(cx, cy, r * 0.74), color, cy - r, cy + r, line)
        icon(ctx, spell, cx, cy, r * 0.5)
        gloss(ctx, cx - r * 0.25, cy - r * 0.38, r * 0.3, r * 0.16, 0.5)
    else:
        fraction = step / (RING_STEPS - 1)
        ctx.new_path()
        ctx.arc(cx, cy, r * 0.9, 0, 2 * math.pi)
        ctx.set_source_rgba(*INK, 0.6)
        ctx.set_line_width(r * 0.2)
        ctx.stroke()
        if fraction > 0:
            ctx.new_path()
            ctx.arc(cx, cy, r * 0.9, -math.pi / 2, -math.pi / 2 + 2 * math.pi * fraction)
            ctx.set_source_rgba(*(lighter(GOOD, 0.3) if step == RING_STEPS - 1 else (1.0, 0.8, 0.25)), 1)
            ctx.set_line_width(r * 0.13)
            ctx.set_line_cap(1)
            ctx.stroke()


def mana(ctx, w, h, part):
    line = outline_width(h * 1.5)
    inner = (h * 0.22, h * 0.22, w - h * 0.44, h * 0.56)
    if part == "back":
        body(ctx, rounded_rect(0 + line, line, w - 2 * line, h - 2 * line, h * 0.4), (0.18, 0.2, 0.3), 0, h, line)
    elif part == "fill":
        body(ctx, rounded_rect(0, 0, w, h, h * 0.45), (0.35, 0.55, 1.0), 0, h, 0.5)
        flat(ctx, rounded_rect(h * 0.3, h * 0.12, w - h * 0.6, h * 0.25, h * 0.12), WHITE, 0.4)
    elif part == "front":
        glass(ctx, *inner, line * 0.8)
    else:
        body(ctx, circle(w / 2, h / 2, w * 0.44), (0.98, 0.93, 0.8), 0, h, line)
        gem(ctx, w * 0.46, h * 0.5, w * 0.24)
        icon(ctx, "plus", w * 0.72, h * 0.28, w * 0.14)


def cooldown(ctx, w, h, part):
    line = outline_width(h * 1.5)
    margin = h * 0.2
    if part == "back":
        body(ctx, rounded_rect(line, line, w - 2 * line, h - 2 * line, h * 0.4), (0.18, 0.2, 0.3), 0, h, line)
    elif part == "fill":
        body(ctx, rounded_rect(margin, margin, w - 2 * margin, h - 2 * margin, h * 0.3), (1.0, 0.62, 0.2), 0, h, 0.5)
        flat(ctx, rounded_rect(margin * 1.5, margin * 1.2, w - 3 * margin, h * 0.15, h * 0.07), WHITE, 0.45)
    elif part == "front":
        glass(ctx, margin, margin, w - 2 * margin, h - 2 * margin, line * 0.8)
    else:
        glow(ctx, w / 2, h / 2, w * 0.5, (1.0, 0.95, 0.6), 1.0)
        icon(ctx, "star", w / 2, h / 2, w * 0.22)


def icon_multiplayer(ctx, w, h):
    icon(ctx, "multiplayer", w / 2, h / 2, w * 0.42)


def pathway_layer(ctx, w, h):
    flat(ctx, rounded_rect(2, 2, w - 4, h - 4, h * 0.25), (1.0, 1.0, 0.85), 0.35)
    ctx.new_path()
    rounded_rect(3, 3, w - 6, h - 6, h * 0.25)(ctx)
    ctx.set_source_rgba(1, 1, 0.8, 0.9)
    ctx.set_line_width(6)
    ctx.set_dash([24, 14])
    ctx.stroke()
    ctx.set_dash([])


def frames():
    f = functools.partial
    result = [
        Frame("battle_ui/effect_area", 240, 240, effect_area),
        Frame("battle_ui/popup_end", 1000, 900, popup_end),
        Frame("battle_ui/popup_end_element_destroyed", 150, 150, end_destroyed),
        Frame("battle_ui/icon_pause_sound_disabled", 300, 200, pause_disabled),
        Frame("battle_ui/element_health_back", 44, 220, f(element_health, part="back")),
        Frame("battle_ui/element_health_bar", 26, 204, f(element_health, part="bar")),
        Frame("battle_ui/element_health_front", 44, 220, f(element_health, part="front")),
        Frame("battle_ui/monster_health_back", 92, 20, f(monster_health, part="back")),
        Frame("battle_ui/monster_health_bar", 84, 12, f(monster_health, part="bar")),
        Frame("battle_ui/pause_icon", 140, 140, pause_icon),
        Frame("battle_ui/level_progress_back", 640, 64, level_progress_back),
        Frame("battle_ui/level_progress_icon", 72, 72, level_progress_icon),
        Frame("battle_ui/button_effect", 176, 176, f(spell_button, part="back")),
        Frame("battle_ui/button_effect_glow", 176, 176, f(spell_button, part="glow")),
        Frame("battle_ui/button_mana_back", 380, 110, f(mana, part="back")),
        Frame("battle_ui/button_mana_fill", 300, 60, f(mana, part="fill")),
        Frame("battle_ui/button_mana_front", 380, 110, f(mana, part="front")),
        Frame("battle_ui/button_mana_buy", 110, 110, f(mana, part="buy")),
        Frame("battle_ui/cooldown_back", 440, 76, f(cooldown, part="back")),
        Frame("battle_ui/cooldown_fill", 440, 76, f(cooldown, part="fill")),
        Frame("battle_ui/cooldown_front", 440, 76, f(cooldown, part="front")),
        Frame("battle_ui/cooldown_glow", 110, 110, f(cooldown, part="glow")),
        Frame("battle_ui/icon_multiplayer", 110, 110, icon_multiplayer),
        Frame("battle_ui/tutorial_pathway_layer", 512, 128, pathway_layer),
    ]
    for kind in elements.ELEMENTS:
        result.append(Frame("battle_ui/popup_end_element_" + kind, 150, 150, f(end_element, kind=kind)))
    for name in ("resume", "exit", "sound", "music"):
        result.append(Frame("battle_ui/button_pause_" + name, 300, 200, f(pause_button, name=name)))
    for spell in SPELLS:
        result.append(Frame("battle_ui/button_effect_icon_" + spell, 176, 176, f(spell_button, part="icon", spell=spell)))
    for step in range(RING_STEPS):
        result.append(Frame("battle_ui/button_effect_ring_f%d" % step, 176, 176, f(spell_button, part="ring", step=step)))
    return result
