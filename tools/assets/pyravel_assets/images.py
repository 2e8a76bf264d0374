# Renders the full-screen pictures that are loaded as single files (backgrounds, splash).
import json
import os

from PIL import Image

from .canvas import Frame, render


def build_images(out_root, stamp_path):
    import scenery
    summary = {"images": {}}
    for name, width, height, draw in scenery.IMAGES:
        pixels = render(Frame(name, width, height, draw), 1.0)
        path = os.path.join(out_root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        image = Image.fromarray(pixels, "RGBA")
        if name.endswith(".jpg"):
            # Backgrounds are opaque and loaded as 24-bit RGB.
            image.convert("RGB").save(path, format="JPEG", quality=88, optimize=True)
            bpp, fmt = 3, "RGB888"
        else:
            image.save(path, format="PNG", compress_level=6)
            bpp, fmt = 4, "RGBA8888"
        summary["images"][name] = {"size": [width, height], "pixelFormat": fmt, "textureBytes": width * height * bpp}
    with open(stamp_path, "w") as out:
        json.dump(summary, out, indent=1, sort_keys=True)
