# Which frames each atlas group holds: every frame sits in the group of the scene that uses it.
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


def page_hint(group, name):
    """A fixed page for frames that must stay together, or None to let the packer spread them."""
    if group == "intro":
        return 0 if name == "intro/bg_back" else 1
    return None
