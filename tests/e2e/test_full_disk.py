"""A returning player whose disk is full: the real game on a small file system of its own, filled
to the last byte. The game says once, in its own message, that progress cannot be saved, plays on,
and says so again once a save reaches the disk after space was freed; the store then holds
everything done meanwhile. In English and German; the pictures stay in the output folder."""
import csv
import json
import os
import shutil
import subprocess
import unittest

from game_run import STORE_FILE, STORE_TOOL, LiveGame, find_visible, subtree, visible_texts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "full-disk"))
LOCALE = os.path.join(HERE, "..", "..", "Resources", "data", "locale.csv")
RETURNING_PLAYER = os.path.join(HERE, "returning-player.gamedata")  # 500 coins, level 60
# A file system of its own, in a mount namespace of the game's own (no root needed where user
# namespaces are allowed): the store copied in, the rest filled up, then the game started.
MOUNT_AND_FILL = ("mount -t tmpfs -o size=256k tmpfs \"$0\" && cp \"$1\" \"$0/%s\" && "
                  "{ dd if=/dev/zero of=\"$0/filler\" bs=4k 2>/dev/null; true; } && shift && exec \"$@\"" % STORE_FILE)
UPGRADE_PRICE = 248


def locale_texts(language):
    with open(LOCALE, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter=";"))
    column = rows[0].index(language)
    return {row[0]: row[column] for row in rows[1:] if len(row) > column}


def dialog_text(nodes):
    """The host dialog's text as one line (the dialog wraps it), or None when no dialog shows."""
    dialogs = find_visible(nodes, "hostDialogs")
    if not dialogs or not find_visible(nodes, "button0"):
        return None
    texts = visible_texts(subtree(nodes, dialogs))
    return " ".join(texts[0].split()) if texts else None


def one_line(text):
    return " ".join(text.split())


class FullDisk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        probe = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "mount", "-t", "tmpfs",
                                "tmpfs", "/mnt"], capture_output=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("no mount namespace for a small file system here: %s" % probe.stderr)

    def play(self, language):
        texts = locale_texts(language)
        folder = os.path.join(OUT, language)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        data = os.path.join(folder, "data")
        game = LiveGame(folder, frames=100000, size="640x360", lang=language, extra=("--screenshot-at", "90,260"),
                        prefix=("unshare", "--user", "--map-root-user", "--mount", "sh", "-c", MOUNT_AND_FILL,
                                data, RETURNING_PLAYER))
        # The game's own view of its data folder, which only its mount namespace shows.
        seen_data = "/proc/%d/root%s" % (game.process.pid, data)
        try:
            # The first save fails (the launch notes the player): told at once.
            nodes = game.look(90)
            self.assertEqual(dialog_text(nodes), one_line(texts["system_save_failed"]))
            game.send(92, "tap button0")
            # Into the shop, which saves the visit: it fails again, and the player is not told twice.
            game.send(100, "tap startLabel")
            nodes = game.look(200)
            self.assertTrue(find_visible(nodes, "upgrade_elements_cooldown"), "in the shop")
            self.assertIsNone(dialog_text(nodes))
            # Space freed; the next save (a purchase) reaches the disk and the player hears of it.
            os.remove(os.path.join(seen_data, "filler"))
            game.send(201, "tap upgrade_elements_cooldown")
            nodes = game.look(260)
            self.assertEqual(dialog_text(nodes), one_line(texts["system_save_resumed"]))
            shown = subprocess.run([STORE_TOOL, "show", os.path.join(seen_data, STORE_FILE)], capture_output=True,
                                   text=True, check=True)
            stored = json.loads(shown.stdout)
            # Everything since the start is in the file: the launch's note, the visit, the purchase.
            self.assertIn("tracker_user_id", stored)
            self.assertIn("count_till_rate_me", stored)
            self.assertEqual(stored["num_coins"], 500 - UPGRADE_PRICE)
            self.assertEqual(stored["elements_cooldown"], 2)
            game.send(262, "tap button0")
            nodes = game.look(300)
            self.assertIsNone(dialog_text(nodes))
        finally:
            game.quit()

    def test_english(self):
        self.play("en")

    def test_german(self):
        self.play("de")


if __name__ == "__main__":
    unittest.main()
