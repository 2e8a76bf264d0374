# Which frames each atlas group holds: every frame sits in the group of the scene that uses it.
import fnmatch
import importlib

# Pages per group, as the loaders count them.
ATLAS_COUNTS = {"general": 1, "general_noscale": 1, "intro": 2, "fonts": 2, "battle": 5, "shop": 4}
# Texture bytes per pixel in the format each group is loaded with.
BYTES_PER_PIXEL = {"general": 4, "general_noscale": 4, "intro": 4, "fonts": 2, "battle": 4, "shop": 4}
PIXEL_FORMATS = {"general": "RGBA8888", "general_noscale": "RGBA8888", "intro": "RGBA8888", "fonts": "RGBA4444",
                 "battle": "RGBA8888", "shop": "RGBA8888"}


def frames(group):
    """The drawn frames of a group, in packing order (related frames stay on one page)."""
    def m(name):
        return importlib.import_module(name)
    if group == "general":
        return m("general_ui").frames()
    if group == "general_noscale":
        return m("general_ui").noscale_frames()
    if group == "intro":
        return m("scenery").intro_frames()
    if group == "battle":
        return [f for name in ("elements", "monsters", "towers", "spells", "battle_ui") for f in m(name).frames()]
    if group == "shop":
        return m("shop_ui").frames()
    raise KeyError(group)


# Frames drawn one after another share a page, so that they go out in one draw call: the battle
# draws tiles, elements with their health bars and the towers, then the monsters with their health
# bars and the shots, then the spell marker, the spells and the interface. A page holds about five
# monster kinds: those met first share one. Frames seldom seen (dying elements, popups, the kinds of
# the later levels) fill the pages that are left. First match wins.
BATTLE_PAGES = (
    ("elements/*_tile*", "elements/*_idle_*", "elements/*_attack_*", "elements/venom", "battle_ui/element_health_*",
     "towers/*_attack_*"),
    ("monsters/leggie_*", "monsters/pinkie_*", "monsters/bomb_*", "monsters/splash_walk_*",
     "monsters/splash_attack_*", "monsters/spike_*", "battle_ui/monster_health_*", "elements/*_shot", "towers/shot"),
    ("monsters/atom_*", "monsters/sukkubus_*", "monsters/water_*", "monsters/firebird_*", "towers/explode_*"),
    ("effects/*", "battle_ui/effect_area", "elements/crit_damage_*", "battle_ui/button_effect*",
     "battle_ui/button_mana_*", "battle_ui/cooldown_*", "battle_ui/level_progress_*", "battle_ui/pause_icon"),
    ("*",),
)
# The shop draws its item boxes, item pictures and buttons in turns; the page previews of the
# carousel follow each other in page order. Popups come last: they are seldom open.
SHOP_PAGES = (
    tuple("shop_ui/page_preview_" + page for page in (
        "elements", "element_ice", "element_nature", "element_fire", "element_stone", "effect_healing",
        "effect_frost", "effect_tornado", "element_ice_tiles")),
    ("shop_ui/page_preview_*",),
    ("shop_ui/popup_*", "shop_ui/achievements_popup_*", "shop_ui/icon_game_services*", "shop_ui/button_rate_me"),
    ("*",),
)
PAGE_TABLES = {"battle": BATTLE_PAGES, "shop": SHOP_PAGES}


def page_hint(group, name):
    """A fixed page for frames that must stay together, or None to let the packer spread them."""
    if group == "intro":
        return 0 if name == "intro/bg_back" else 1
    for index, patterns in enumerate(PAGE_TABLES.get(group, ())):
        if any(fnmatch.fnmatchcase(name, pattern) for pattern in patterns):
            return index
    return None
