# Renders the game's desktop icon in the sizes of the hicolor icon theme.
import os

from PIL import Image

from .canvas import Frame, render


def build_icons(name, out_root, sizes):
    """Writes out_root/hicolor/NxN/apps/<name>.png for every size."""
    import app_icon
    frame = Frame(name, app_icon.SIZE, app_icon.SIZE, app_icon.draw_icon)
    for size in sizes:
        pixels = render(frame, size / app_icon.SIZE)
        folder = os.path.join(out_root, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        Image.fromarray(pixels, "RGBA").save(os.path.join(folder, name + ".png"), format="PNG", compress_level=9)
