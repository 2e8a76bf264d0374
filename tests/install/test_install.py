"""The game as `cmake --install` lays it out: runs from any folder, and the desktop finds it."""
import configparser
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from PIL import Image

BUILD = os.environ["PYRAVEL_BUILD_DIR"]
APP_ID = os.environ["PYRAVEL_APP_ID"]
ICON_SIZES = [int(size) for size in os.environ["PYRAVEL_ICON_SIZES"].split(",")]


def _run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


class InstalledGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="pyravel-install-")
        cls.prefix = os.path.join(cls.work, "prefix")
        result = _run([os.environ["CMAKE_COMMAND"], "--install", BUILD, "--prefix", cls.prefix])
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.share = os.path.join(cls.prefix, "share")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def _game(self, *arguments, prefix=None):
        """Runs the installed game from a folder of its own, with nothing pointing at the build."""
        elsewhere = tempfile.mkdtemp(dir=self.work)
        environment = {key: value for key, value in os.environ.items() if not key.startswith("PYRAVEL_")}
        command = [os.path.join(prefix or self.prefix, "bin", "pyravel"), *arguments]
        return _run(command, cwd=elsewhere, env=environment), elsewhere

    def test_installed_game_runs_headless_from_another_folder(self):
        result, folder = self._game("--headless", "--size", "640x360", "--data-dir", "data", "--frames", "60",
                                    "--screenshot-at", "59", "--screenshot-dir", "shots")
        self.assertEqual(result.returncode, 0, result.stderr)
        with Image.open(os.path.join(folder, "shots", "59.png")) as shot:
            self.assertEqual(shot.size, (640, 360))
            # The menu's pictures were loaded: a frame without resources is one flat colour.
            self.assertGreater(len(shot.convert("RGB").getcolors(maxcolors=1 << 20)), 100)
        self.assertTrue(os.path.isfile(os.path.join(folder, "data", "com.vorn.pyravel.gamedata")))

    def test_moved_tree_still_finds_its_files_and_a_broken_one_says_so(self):
        moved = os.path.join(self.work, "moved")
        shutil.copytree(self.prefix, moved, symlinks=True)
        result, _ = self._game("--headless", "--frames", "1", "--data-dir", "data", prefix=moved)
        self.assertEqual(result.returncode, 0, result.stderr)
        shutil.rmtree(os.path.join(moved, "share", "pyravel"))
        result, _ = self._game("--headless", "--frames", "1", "--data-dir", "data", prefix=moved)
        self.assertEqual(result.returncode, 1)
        self.assertIn("--resources", result.stderr)

    def test_tools_are_installed_beside_the_game(self):
        for tool in ("pyravel-sim", "pyravel-store", "pyravel-lobby"):
            result = _run([os.path.join(self.prefix, "bin", tool), "--help"])
            self.assertEqual(result.returncode, 0, tool + ": " + result.stderr)

    def test_desktop_entry_is_valid_and_names_what_is_installed(self):
        entry_path = os.path.join(self.share, "applications", APP_ID + ".desktop")
        result = _run([os.environ["DESKTOP_FILE_VALIDATE"], entry_path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(entry_path, encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", group["Exec"].split()[0]), os.X_OK))
        self.assertEqual(group["Icon"], APP_ID)

    def test_icons_have_every_hicolor_size(self):
        for size in ICON_SIZES:
            path = os.path.join(self.share, "icons", "hicolor", "%dx%d" % (size, size), "apps", APP_ID + ".png")
            with Image.open(path) as icon:
                self.assertEqual(icon.size, (size, size), path)
                self.assertEqual(icon.mode, "RGBA")
                # Rounded corners: transparent outside, opaque in the middle.
                self.assertEqual(icon.getpixel((0, 0))[3], 0)
                self.assertEqual(icon.getpixel((size // 2, size // 2))[3], 255)

    def test_appstream_metadata_is_valid_and_launches_the_entry(self):
        path = os.path.join(self.share, "metainfo", APP_ID + ".metainfo.xml")
        result = _run([os.environ["APPSTREAMCLI"], "validate", "--no-net", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual(component.findtext("provides/binary"), "pyravel")

    def test_manual_page_is_found_by_man_and_lists_every_option(self):
        environment = dict(os.environ, MANPATH=os.path.join(self.share, "man"), MANWIDTH="100", LC_ALL="C.UTF-8")
        page = _run(["man", "pyravel"], env=environment)
        self.assertEqual(page.returncode, 0, page.stderr)
        warnings = _run(["man", "--warnings", "-l", os.path.join(self.share, "man", "man6", "pyravel.6")],
                        env=environment)
        self.assertEqual(warnings.stderr, "")
        usage, _ = self._game("--help")
        options = set(re.findall(r"^\s+(--[a-z-]+)", usage.stdout, re.MULTILINE))
        self.assertIn("--headless", options)
        for option in sorted(options):
            self.assertIn(option, page.stdout, option + " is missing from the manual page")


if __name__ == "__main__":
    unittest.main()
