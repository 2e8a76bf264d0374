# Review aid: one sheet with the spectrogram of every built sound, so they can be looked at side by side.
import glob
import os
import subprocess
import tempfile

from PIL import Image

COLUMNS = 4


def _spectrogram(task):
    ogg, png = task
    name = os.path.splitext(os.path.basename(ogg))[0]
    subprocess.run(["sox", ogg, "-n", "remix", "-", "spectrogram", "-x", "560", "-y", "160", "-z", "80",
                    "-t", name, "-o", png], check=True)
    return png


def sound_sheet(resource_root, sheet_path, pool):
    sounds = sorted(glob.glob(os.path.join(resource_root, "sfx", "*.ogg")))
    if not sounds:
        raise SystemExit("no sounds under " + resource_root)
    with tempfile.TemporaryDirectory() as tmp:
        tasks = [(ogg, os.path.join(tmp, "%03d.png" % i)) for i, ogg in enumerate(sounds)]
        images = [Image.open(png).convert("RGB") for png in pool.map(_spectrogram, tasks)]
    width = max(image.width for image in images)
    height = max(image.height for image in images)
    rows = -(-len(images) // COLUMNS)
    sheet = Image.new("RGB", (COLUMNS * width, rows * height))
    for index, image in enumerate(images):
        sheet.paste(image, ((index % COLUMNS) * width, (index // COLUMNS) * height))
    sheet.save(sheet_path, format="PNG", compress_level=6)
