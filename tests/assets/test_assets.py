"""Checks the built resource root: every name the game loads exists, frame lists are sound,
the font covers the locale table, sounds keep their lengths, and a rebuild gives the same bytes."""
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

SOURCE = os.environ.get("PYRAVEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
ROOT = os.environ.get("PYRAVEL_RESOURCE_ROOT", os.path.join(SOURCE, "build", "default", "Resources"))
TOOL = os.path.join(SOURCE, "tools", "assets", "build_assets.py")
REQUIRED = os.path.join(SOURCE, "Resources", "required-names.txt")
SCORE = os.path.join(SOURCE, "Resources", "sounds", "effects", "coins_var_2.score")
SOUNDFONT = os.environ.get("PYRAVEL_GM_SOUNDFONT", "/usr/share/sounds/sf2/FluidR3_GM.sf2")
sys.path.insert(0, os.path.join(SOURCE, "tools", "assets"))

from pyravel_assets import audio, checks, font, locale, soundcheck  # noqa: E402

PAIR = re.compile(r"^\{(-?\d+),(-?\d+)\}$")
RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")


def frame_lists():
    for folder, _, files in os.walk(os.path.join(ROOT, "graphics")):
        for name in sorted(files):
            if name.endswith(".plist"):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    yield path, plistlib.load(f)


def mirror(target):
    """A copy of the resource root where only the small text files are real copies."""
    for folder, _, files in os.walk(ROOT):
        out = os.path.join(target, os.path.relpath(folder, ROOT))
        os.makedirs(out, exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            if name.endswith((".plist", ".csv")):
                shutil.copyfile(src, os.path.join(out, name))
            else:
                os.symlink(src, os.path.join(out, name))


class BuiltResources(unittest.TestCase):
    def test_every_required_name_is_present(self):
        self.assertEqual(checks.check_resources(ROOT, REQUIRED), [])

    def test_a_missing_frame_sound_or_key_is_reported(self):
        cases = [
            ("frame", "missing frame battle_ui/pause_icon in battle (sd)"),
            ("sound", "missing sound tower_shot"),
            ("locale", "missing locale key tutorial_7"),
        ]
        for kind, expected in cases:
            with self.subTest(kind=kind), tempfile.TemporaryDirectory() as tmp:
                mirror(tmp)
                if kind == "frame":
                    for index in range(1, 6):
                        path = os.path.join(tmp, "graphics", "sd", "battle_%d.plist" % index)
                        with open(path, "rb") as f:
                            data = plistlib.load(f)
                        data["frames"].pop("battle_ui/pause_icon", None)
                        with open(path, "wb") as f:
                            plistlib.dump(data, f)
                elif kind == "sound":
                    os.remove(os.path.join(tmp, "sfx", "tower_shot.ogg"))
                else:
                    path = os.path.join(tmp, "data", "locale.csv")
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.replace("\ntutorial_7;", "\ntutorial_seven;"))
                self.assertIn(expected, checks.check_resources(tmp, REQUIRED))

    def test_frame_lists_read_and_every_rectangle_lies_inside_its_atlas(self):
        count = 0
        for path, data in frame_lists():
            meta = data["metadata"]
            self.assertEqual(meta["format"], 2, path)
            self.assertEqual(meta["textureFileName"], os.path.basename(path)[:-6] + ".png")
            width, height = map(int, PAIR.match(meta["size"]).groups())
            limit = 1024 if "/sd/" in path else 2048
            self.assertLessEqual(max(width, height), limit, path)
            taken = []
            for name, frame in data["frames"].items():
                x, y, w, h = map(int, RECT.match(frame["frame"]).groups())
                sx, sy, sw, sh = map(int, RECT.match(frame["sourceColorRect"]).groups())
                src_w, src_h = map(int, PAIR.match(frame["sourceSize"]).groups())
                ox, oy = map(int, PAIR.match(frame["offset"]).groups())
                self.assertTrue(0 <= x and 0 <= y and x + w <= width and y + h <= height, (path, name))
                self.assertEqual((sw, sh), (w, h), name)
                self.assertTrue(0 <= sx and 0 <= sy and sx + sw <= src_w and sy + sh <= src_h, name)
                # Offset: centre of the kept rectangle minus the centre of the source, y up.
                self.assertEqual(2 * ox, 2 * sx + sw - src_w, name)
                self.assertEqual(2 * oy, src_h - 2 * sy - sh, name)
                self.assertFalse(frame["rotated"])
                taken.append((x, y, w, h))
                count += 1
            taken.sort()
            for (ax, ay, aw, ah), (bx, by, bw, bh) in zip(taken, taken[1:]):
                overlap = ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah
                self.assertFalse(overlap, path)
        self.assertGreater(count, 1000)

    def test_font_reference_heights_follow_the_resolutions(self):
        heights = {}
        for path, data in frame_lists():
            if "/hd/fonts_" in path or "/hd/general_" in path:
                for resolution in font.RESOLUTIONS:
                    frame = data["frames"].get("default/%s/48" % resolution)
                    if frame:
                        heights[resolution] = int(PAIR.match(frame["sourceSize"]).groups()[1])
        self.assertEqual(heights, font.RESOLUTIONS)

    def test_glyphs_in_the_interface_atlas_keep_the_font_atlas_levels(self):
        # The font atlases load with 4 bits per channel; glyphs kept in the 8-bit interface atlas
        # must hold only values those show (v * 17), or the same text would look different there.
        checked = 0
        for path, data in frame_lists():
            if "/general_" not in path:
                continue
            pixels = np.asarray(Image.open(path[: -len(".plist")] + ".png").convert("RGBA"))
            for name, frame in data["frames"].items():
                if name.startswith(font.FONT_NAME + "/"):
                    x, y, w, h = map(int, RECT.match(frame["frame"]).groups())
                    self.assertFalse((pixels[y:y + h, x:x + w] % 17).any(), "%s in %s" % (name, path))
                    checked += 1
        self.assertGreater(checked, 100)

    def test_locale_table_reads_with_the_game_rules(self):
        languages, keys, problems = locale.check_table(os.path.join(ROOT, "data", "locale.csv"))
        self.assertEqual(problems, [])
        self.assertIn("en", languages)
        self.assertIn("de", languages)
        rows = dict(locale.read_rows(os.path.join(ROOT, "data", "locale.csv")))
        self.assertIn("\n", rows["tutorial_0"]["de"])
        self.assertEqual(rows["menu_video_ad_reward"]["en"].count("%"), 1)

    def test_every_sound_keeps_its_length_loop_peak_and_loudness(self):
        with open(os.path.join(ROOT, "manifest.json")) as f:
            sounds = json.load(f)["sounds"]
        self.assertEqual(sorted(sounds), sorted(e[1] for e in checks.read_required(REQUIRED) if e[0] == "sound"))
        for name, sound in sorted(sounds.items()):
            path = os.path.join(ROOT, sound["file"])
            self.assertEqual(soundcheck.problems(name, path, sound["limit"], sound["loop"], sound["music"]), [])
            if sound["music"]:
                self.assertAlmostEqual(soundcheck.vorbis_info(path)[2], sound["limit"], places=2)

    def test_a_rebuild_gives_identical_bytes(self):
        with tempfile.TemporaryDirectory() as tmp:
            for run in ("a", "b"):
                out = os.path.join(tmp, run)
                subprocess.run([sys.executable, TOOL, "atlas", "general_noscale", "--out", out, "--review",
                                os.path.join(tmp, "review"), "--stamp", os.path.join(tmp, run + ".json")], check=True)
                subprocess.run([sys.executable, TOOL, "sound", SCORE, "--limit", "1", "--kind", "effects",
                                "--soundfont", SOUNDFONT, "--out", out, "--stamp", os.path.join(tmp, run + "s.json")],
                               check=True)
            for name in ("graphics/general_noscale_1.png", "graphics/general_noscale_1.plist", "sfx/coins_var_2.ogg"):
                with open(os.path.join(tmp, "a", name), "rb") as a, open(os.path.join(tmp, "b", name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)
                with open(os.path.join(tmp, "a", name), "rb") as a, open(os.path.join(ROOT, name), "rb") as c:
                    self.assertEqual(a.read(), c.read(), name)


class SoundChecks(unittest.TestCase):
    """Each check of a finished sound, shown failing on a file made bad in one way."""

    def encode(self, samples, name):
        path = os.path.join(self.tmp, name + ".ogg")
        audio.encode(samples, path, 1, "3", self.tmp)
        return path

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.tmp = self._dir.name
        # One second of 440 Hz holds a whole number of cycles, so it loops without a seam.
        tone = np.sin(2 * np.pi * 440 * np.arange(soundcheck.RATE) / soundcheck.RATE)[:, None] * 0.1
        good = os.path.join(self.tmp, "good.ogg")
        audio.level_and_encode(tone, good, 1, False, True, self.tmp)
        self.good = good
        self.samples = soundcheck.decode(good)

    def tearDown(self):
        self._dir.cleanup()

    def test_a_good_loop_passes(self):
        self.assertEqual(soundcheck.problems("tone", self.good, 1, True, False), [])

    def test_each_fault_is_reported(self):
        x = self.samples
        burst = np.zeros_like(x)
        burst[20000:20088, 0] = 0.98 * np.sin(2 * np.pi * 2000 * np.arange(88) / soundcheck.RATE)
        cases = [
            ("too long", np.tile(x, (2, 1))[:int(1.5 * soundcheck.RATE)], False, "longer than its 1 s"),
            ("click", x[:-123], True, "the loop point clicks"),
            ("clipping", np.clip(x * 4, -1, 1), False, "clips"),
            ("too quiet", x * 0.1, False, "loudness"),
            ("peak", x + burst, False, "true peak"),
        ]
        for name, samples, loop, expected in cases:
            with self.subTest(name):
                problems = soundcheck.problems(name, self.encode(samples, name.replace(" ", "_")), 1, loop, False)
                self.assertTrue(any(expected in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
