"""Checks the built resource root: every name the game loads exists, frame lists are sound,
the font covers the locale table, sounds keep their lengths, and a rebuild gives the same bytes."""
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("PYRAVEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
ROOT = os.environ.get("PYRAVEL_RESOURCE_ROOT", os.path.join(SOURCE, "build", "default", "Resources"))
TOOL = os.path.join(SOURCE, "tools", "assets", "build_assets.py")
REQUIRED = os.path.join(SOURCE, "Resources", "required-names.txt")
sys.path.insert(0, os.path.join(SOURCE, "tools", "assets"))

from pyravel_assets import checks, font, locale  # noqa: E402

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
            if "/hd/fonts_" in path:
                for resolution in font.RESOLUTIONS:
                    frame = data["frames"].get("default/%s/48" % resolution)
                    if frame:
                        heights[resolution] = int(PAIR.match(frame["sourceSize"]).groups()[1])
        self.assertEqual(heights, font.RESOLUTIONS)

    def test_locale_table_reads_with_the_game_rules(self):
        languages, keys, problems = locale.check_table(os.path.join(ROOT, "data", "locale.csv"))
        self.assertEqual(problems, [])
        self.assertIn("en", languages)
        self.assertIn("de", languages)
        rows = dict(locale.read_rows(os.path.join(ROOT, "data", "locale.csv")))
        self.assertIn("\n", rows["tutorial_0"]["de"])
        self.assertEqual(rows["menu_video_ad_reward"]["en"].count("%"), 1)

    def test_sounds_fit_their_table_lengths(self):
        for entry in checks.read_required(REQUIRED):
            if entry[0] == "sound":
                seconds = checks.ogg_seconds(os.path.join(ROOT, "sfx", entry[1] + ".ogg"))
                self.assertGreater(seconds, 0.04, entry[1])
                self.assertLessEqual(seconds, float(entry[2]), entry[1])
                if entry[1].startswith("music_"):
                    self.assertAlmostEqual(seconds, float(entry[2]), places=2)

    def test_a_rebuild_gives_identical_bytes(self):
        with tempfile.TemporaryDirectory() as tmp:
            for run in ("a", "b"):
                out = os.path.join(tmp, run)
                subprocess.run([sys.executable, TOOL, "atlas", "general_noscale", "--out", out, "--review",
                                os.path.join(tmp, "review"), "--stamp", os.path.join(tmp, run + ".json")], check=True)
                subprocess.run([sys.executable, TOOL, "sound", "coins_var_2", "--out", out, "--stamp",
                                os.path.join(tmp, run + "s.json")], check=True)
            for name in ("graphics/general_noscale_1.png", "graphics/general_noscale_1.plist", "sfx/coins_var_2.ogg"):
                with open(os.path.join(tmp, "a", name), "rb") as a, open(os.path.join(tmp, "b", name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)
                with open(os.path.join(tmp, "a", name), "rb") as a, open(os.path.join(ROOT, name), "rb") as c:
                    self.assertEqual(a.read(), c.read(), name)


if __name__ == "__main__":
    unittest.main()
