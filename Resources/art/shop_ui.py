# The shop's pictures: page pictures, item boxes and icons, popups, game-services icons, pagination.
import functools

import elements
import towers
from style import (BAD, ELEMENT_COLORS, GOOD, PANEL, SPELL_COLORS, TOWER_COLORS, WHITE, body, circle, flat, glow,
                   gloss, ink, lighter, outline_width, polygon, rounded_rect, sparkle, star_points)
from ui_kit import BLUE_BUTTON, BUTTON, button_shape, coin, gem, icon, panel
from pyravel_assets.canvas import Frame

PAGES = {
    "elements": ["cooldown"],
    **{"element_" + e: ["health", "damage", "crit_chance", "pierce_chance"] for e in elements.ELEMENTS},
    "effect_healing": ["recharge_time", "healingrate", "mana_costs"],
    "effect_frost": ["recharge_time", "frosttime", "mana_costs"],
    "effect_tornado": ["recharge_time", "damage", "mana_costs"],
    **{"element_%s_tiles" % e: ["damage", "num", "crit_chance"] for e in elements.ELEMENTS},
    **{"tower_" + t: ["cooldown", "splash_chance", "damage", "crit_chance"] for t in towers.TOWERS},
}
GAME_SERVICES = ("login", "multiplayer", "leaderboards", "snapshots", "achievements", "mp_invitations")
SERVICE_ICONS = {"login": "person", "multiplayer": "multiplayer", "leaderboards": "trophy", "snapshots": "cloud",
                 "achievements": "star", "mp_invitations": "envelope"}
NEUTRAL = (0.96, 0.86, 0.6)


def attribute_names():
    """Every upgradeable attribute: page name + "_" + attribute, the profile's names."""
    return [page + "_" + a for page, attrs in PAGES.items() for a in attrs]


def _theme(page):
    for name, color in list(ELEMENT_COLORS.items()) + list(TOWER_COLORS.items()) + list(SPELL_COLORS.items()):
        if "_" + name in page:
            return color
    return NEUTRAL


def item_icon(ctx, w, h, attribute, tint=NEUTRAL):
    line = outline_width(w)
    cx, cy, r = w / 2, h / 2, w * 0.44
    body(ctx, circle(cx, cy, r), lighter(tint, 0.35), 0, h, line)
    k = r * 0.62
    if attribute == "cooldown":
        body(ctx, polygon([(cx - k * 0.7, cy - k), (cx + k * 0.7, cy - k), (cx, cy), (cx + k * 0.7, cy + k),
                           (cx - k * 0.7, cy + k), (cx, cy)]), (0.95, 0.9, 0.75), cy - k, cy + k, line)
        flat(ctx, polygon([(cx - k * 0.35, cy + k * 0.75), (cx + k * 0.35, cy + k * 0.75), (cx, cy + k * 0.3)]),
             (1.0, 0.7, 0.2))
    elif attribute == "health":
        heart(ctx, cx, cy + k * 0.1, k, line, BAD)
    elif attribute == "damage":
        body(ctx, polygon(star_points(cx, cy, k * 1.1, k * 0.5, 7)), (1.0, 0.6, 0.2), cy - k, cy + k, line)
        flat(ctx, polygon(star_points(cx, cy, k * 0.55, k * 0.25, 7)), (1.0, 0.95, 0.6))
    elif attribute in ("crit_chance", "tiles_crit_chance"):
        for rr, col in ((1.0, BAD), (0.66, WHITE), (0.33, BAD)):
            body(ctx, circle(cx, cy, k * rr), col, cy - k, cy + k, line * 0.8)
        sparkle(ctx, cx + k * 0.7, cy - k * 0.7, k * 0.45, (1.0, 0.9, 0.3))
    elif attribute == "pierce_chance":
        for dx in (-0.45, 0.45):
            body(ctx, rounded_rect(cx + dx * k - k * 0.12, cy - k * 0.8, k * 0.24, k * 1.6, k * 0.1),
                 (0.6, 0.5, 0.4), cy - k, cy + k, line * 0.8)
        body(ctx, polygon([(cx - k * 1.1, cy - k * 0.12), (cx + k * 0.6, cy - k * 0.12), (cx + k * 0.6, cy - k * 0.35),
                           (cx + k * 1.1, cy), (cx + k * 0.6, cy + k * 0.35), (cx + k * 0.6, cy + k * 0.12),
                           (cx - k * 1.1, cy + k * 0.12)]), (0.85, 0.88, 0.95), cy - k, cy + k, line)
    elif attribute == "recharge_time":
        body(ctx, circle(cx, cy, k), WHITE, cy - k, cy + k, line)
        ctx.new_path()
        ctx.move_to(cx, cy - k * 0.7)
        ctx.line_to(cx, cy)
        ctx.line_to(cx + k * 0.5, cy + k * 0.2)
        ink(ctx, line)
    elif attribute == "healingrate":
        heart(ctx, cx, cy + k * 0.1, k, line, (0.5, 0.9, 0.45))
        icon(ctx, "plus", cx, cy, k * 0.4, line * 0.7)
    elif attribute == "frosttime":
        icon(ctx, "frost", cx, cy, k, line)
    elif attribute == "mana_costs":
        body(ctx, polygon([(cx, cy - k), (cx + k * 0.7, cy + k * 0.2), (cx, cy + k), (cx - k * 0.7, cy + k * 0.2)]),
             (0.35, 0.55, 1.0), cy - k, cy + k, line)
        gloss(ctx, cx - k * 0.2, cy, k * 0.15, k * 0.25, 0.6)
    elif attribute == "num":
        for i in range(3):
            body(ctx, rounded_rect(cx - k + i * k * 0.55, cy - k * 0.2 - i * k * 0.25, k * 0.9, k * 0.7, k * 0.12),
                 lighter(tint, 0.1 * i), cy - k, cy + k, line)
    elif attribute == "splash_chance":
        body(ctx, polygon(star_points(cx, cy, k * 1.1, k * 0.7, 12)), (0.75, 0.8, 1.0), cy - k, cy + k, line)
        body(ctx, circle(cx, cy, k * 0.4), WHITE, cy - k, cy + k, line * 0.8)
    else:
        raise KeyError(attribute)


def heart(ctx, x, y, r, line, color):
    def path(c):
        c.move_to(x, y + r * 0.9)
        c.curve_to(x - r * 1.6, y - r * 0.2, x - r * 0.6, y - r * 1.3, x, y - r * 0.45)
        c.curve_to(x + r * 0.6, y - r * 1.3, x + r * 1.6, y - r * 0.2, x, y + r * 0.9)
        c.close_path()
    body(ctx, path, color, y - r, y + r, line)
    gloss(ctx, x - r * 0.4, y - r * 0.3, r * 0.2, r * 0.13, 0.6)


def _short(attribute):
    if attribute.endswith("tiles_crit_chance"):
        return "crit_chance"
    for suffix in ("crit_chance", "pierce_chance", "splash_chance", "recharge_time", "mana_costs", "cooldown",
                   "health", "damage", "healingrate", "frosttime", "num"):
        if attribute.endswith(suffix):
            return suffix
    raise KeyError(attribute)


def page_preview(ctx, w, h, page):
    panel(ctx, w * 0.04, h * 0.05, w * 0.92, h * 0.9, lighter(_theme(page), 0.6))
    if page == "elements":
        for i, kind in enumerate(elements.ELEMENTS):
            _draw_scaled(ctx, elements.draw_element, elements.SIZE, w * (0.28 + 0.44 * (i % 2)),
                         h * (0.32 + 0.38 * (i // 2)), w * 0.42, kind=kind, mode="idle", t=0.0)
    elif page.endswith("_tiles"):
        kind = page.split("_")[1]
        for i in range(3):
            _draw_scaled(ctx, elements.draw_tile, 64, w * (0.3 + 0.2 * i), h * 0.72, w * 0.2, kind=kind,
                         end=(i == 2), height=128)
        _draw_scaled(ctx, elements.draw_element, elements.SIZE, w * 0.35, h * 0.42, w * 0.5, kind=kind,
                     mode="attack", t=0.6)
    elif page.startswith("element_"):
        _draw_scaled(ctx, elements.draw_element, elements.SIZE, w / 2, h / 2, w * 0.8, kind=page.split("_")[1],
                     mode="idle", t=0.0)
    elif page.startswith("tower_"):
        _draw_scaled(ctx, towers.draw_tower, 240, w / 2, h / 2, w * 0.85, kind=page.split("_")[1], charge=0.8)
    else:
        spell = page.split("_")[1]
        glow(ctx, w / 2, h / 2, w * 0.45, SPELL_COLORS[spell], 0.6)
        body(ctx, circle(w / 2, h / 2, w * 0.3), SPELL_COLORS[spell], h / 2 - w * 0.3, h / 2 + w * 0.3,
             outline_width(w))
        icon(ctx, spell, w / 2, h / 2, w * 0.2)


def _draw_scaled(ctx, draw, size, cx, cy, width, height=None, **kwargs):
    height = height or size
    k = width / size
    ctx.save()
    ctx.translate(cx - width / 2, cy - height * k / 2)
    ctx.scale(k, k)
    draw(ctx, size, height, **kwargs)
    ctx.restore()


def itembox(ctx, w, h):
    panel(ctx, w * 0.01, h * 0.04, w * 0.98, h * 0.92, PANEL, h * 0.3)
    flat(ctx, circle(w * 0.14, h / 2, h * 0.42), (0.9, 0.82, 0.65))


def textbox(ctx, w, h):
    body(ctx, rounded_rect(w * 0.01, h * 0.04, w * 0.98, h * 0.92, h * 0.3), (0.16, 0.2, 0.32), 0, h,
         outline_width(h * 0.6), 0.94)


def upgrade_button(ctx, w, h, currency):
    button_shape(ctx, w, h, GOOD if currency == "coin" else BLUE_BUTTON)
    (coin if currency == "coin" else gem)(ctx, w * 0.8, h * 0.45, h * 0.28)


def complete_icon(ctx, w, h):
    body(ctx, circle(w / 2, h / 2, w * 0.44), (1.0, 0.85, 0.3), 0, h, outline_width(w))
    icon(ctx, "check", w / 2, h / 2, w * 0.3)


def video_button(ctx, w, h, currency):
    button_shape(ctx, w, h, (0.45, 0.8, 0.35))
    icon(ctx, "video", w * 0.36, h * 0.45, h * 0.28)
    (coin if currency == "coins" else gem)(ctx, w * 0.72, h * 0.45, h * 0.24)
    icon(ctx, "plus", w * 0.56, h * 0.45, h * 0.1)


def service_icon(ctx, w, h, name):
    icon(ctx, SERVICE_ICONS.get(name, "star"), w / 2, h / 2, w * 0.42)


def games_icon(ctx, w, h):
    body(ctx, rounded_rect(w * 0.08, h * 0.25, w * 0.84, h * 0.5, h * 0.25), (0.3, 0.32, 0.42), 0, h, outline_width(w))
    icon(ctx, "plus", w * 0.3, h * 0.5, w * 0.1)
    for dx, dy, col in ((0.66, -0.08, BAD), (0.76, 0.06, GOOD)):
        flat(ctx, circle(w * dx, h * (0.5 + dy), w * 0.06), col)


def popup_too_expensive(ctx, w, h):
    panel(ctx, w * 0.03, h * 0.03, w * 0.94, h * 0.78)
    body(ctx, polygon([(w * 0.4, h * 0.8), (w * 0.5, h * 0.95), (w * 0.6, h * 0.8)]), PANEL, h * 0.8, h * 0.95,
         outline_width(w * 0.6))


def no_currency(ctx, w, h, currency):
    (coin if currency == "coins" else gem)(ctx, w * 0.45, h * 0.5, w * 0.36)
    icon(ctx, "cross", w * 0.72, h * 0.72, w * 0.2)


def popup_rate_me(ctx, w, h):
    panel(ctx, w * 0.02, h * 0.04, w * 0.96, h * 0.94)
    for i in range(5):
        body(ctx, polygon(star_points(w * (0.26 + 0.12 * i), h * 0.5, w * 0.05, w * 0.022)), (1.0, 0.82, 0.2),
             0, h, outline_width(w * 0.15))


def close_button(ctx, w, h):
    button_shape(ctx, w, h, BAD, round_=True)
    icon(ctx, "cross", w / 2, h * 0.46, w * 0.22, color=WHITE)


def pagination(ctx, w, h):
    """Points left; the game mirrors it for the right-hand arrow."""
    pts = [(w * 0.1, h * 0.5), (w * 0.85, h * 0.1), (w * 0.7, h * 0.5), (w * 0.85, h * 0.9)]
    body(ctx, polygon(pts), BUTTON, h * 0.1, h * 0.9, outline_width(w))
    gloss(ctx, w * 0.55, h * 0.32, w * 0.14, h * 0.06, 0.5, -0.5)


def fade_layer(ctx, w, h, side):
    import cairo
    # Drawn on the popup's canvas: the list area spans the middle 65 % of its height.
    top, bottom = h * 0.175, h * 0.825
    span = h * 0.08
    y0, y1 = (top, top + span) if side == "top" else (bottom, bottom - span)
    grad = cairo.LinearGradient(0, y0, 0, y1)
    grad.add_color_stop_rgba(0, *PANEL, 1)
    grad.add_color_stop_rgba(1, *PANEL, 0)
    ctx.set_source(grad)
    ctx.rectangle(w * 0.06, min(y0, y1), w * 0.88, span)
    ctx.fill()


def scrollbar(ctx, w, h):
    body(ctx, rounded_rect(w * 0.15, h * 0.03, w * 0.7, h * 0.94, w * 0.35), (0.55, 0.45, 0.35), 0, h,
         outline_width(w * 2))


def frames():
    f = functools.partial
    result = [
        Frame("shop_ui/icon_game_services", 120, 120, games_icon),
        Frame("shop_ui/popup_too_expensive", 600, 640, popup_too_expensive),
        Frame("shop_ui/popup_rate_me", 760, 680, popup_rate_me),
        Frame("shop_ui/button_rate_me", 420, 140, f(_button, color=GOOD)),
        Frame("shop_ui/popup_payment_button_close", 120, 120, close_button),
        Frame("shop_ui/itembox", 700, 200, itembox),
        Frame("shop_ui/textbox", 700, 200, textbox),
        Frame("shop_ui/button_upgrade_coin", 240, 130, f(upgrade_button, currency="coin")),
        Frame("shop_ui/button_upgrade_gem", 240, 130, f(upgrade_button, currency="gem")),
        Frame("shop_ui/item_upgrade_complete_icon", 90, 90, complete_icon),
        Frame("shop_ui/button_pagination", 120, 200, pagination),
        Frame("shop_ui/achievements_popup_fade_layer_top", 840, 680, f(fade_layer, side="top")),
        Frame("shop_ui/achievements_popup_fade_layer_bottom", 840, 680, f(fade_layer, side="bottom")),
        Frame("shop_ui/achievements_popup_scrollbar", 30, 100, scrollbar),
    ]
    for currency in ("coins", "gems"):
        result.append(Frame("shop_ui/button_%s_video" % currency, 320, 120, f(video_button, currency=currency)))
        result.append(Frame("shop_ui/popup_too_expensive_icon_no_" + currency, 200, 200,
                            f(no_currency, currency=currency)))
    for name in GAME_SERVICES:
        result.append(Frame("shop_ui/icon_game_services_" + name, 120, 120, f(service_icon, name=name)))
    for page in PAGES:
        result.append(Frame("shop_ui/page_preview_" + page, 560, 640, f(page_preview, page=page)))
    shorts = sorted({a for attrs in PAGES.values() for a in attrs})
    for a in shorts:
        result.append(Frame("shop_ui/item_" + a, 150, 150, f(item_icon, attribute=a)))
    for name in attribute_names():
        result.append(Frame("shop_ui/item_" + name, 150, 150,
                            f(item_icon, attribute=_short(name), tint=_theme(name))))
    return result


def _button(ctx, w, h, color):
    button_shape(ctx, w, h, color)
