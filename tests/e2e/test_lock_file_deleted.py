"""Two real games on one data directory after the first one's lock file was deleted: the second
starts and saves, and the first saves nothing more from then on (its progress would undo the
second's), telling its player once why."""
import csv
import os
import shutil
import subprocess
import unittest

from game_run import GAME, STORE_FILE, LiveGame, find_visible, subtree, visible_texts

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "lock-file-deleted"))
LOCALE = os.path.join(HERE, "..", "..", "Resources", "data", "locale.csv")
RETURNING_PLAYER = os.path.join(HERE, "returning-player.gamedata")  # 500 coins, level 60
LOCK_FILE = "com.vorn.pyravel.lock"


def english(key):
    with open(LOCALE, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter=";"))
    column = rows[0].index("en")
    return next(" ".join(row[column].split()) for row in rows[1:] if row[0] == key)


def dialog_text(nodes):
    dialogs = find_visible(nodes, "hostDialogs")
    if not dialogs or not find_visible(nodes, "button0"):
        return None
    texts = visible_texts(subtree(nodes, dialogs))
    return " ".join(texts[0].split()) if texts else None


class LockFileDeleted(unittest.TestCase):
    def test_the_first_game_stops_saving_once_a_second_has_the_folder(self):
        shutil.rmtree(OUT, ignore_errors=True)
        first = LiveGame(os.path.join(OUT, "first"), frames=100000, size="640x360",
                         extra=("--screenshot-at", "200,240"))
        shutil.copy(RETURNING_PLAYER, os.path.join(first.data, STORE_FILE))
        store = os.path.join(first.data, STORE_FILE)
        try:
            self.assertIsNone(dialog_text(first.look(100)))
            os.remove(os.path.join(first.data, LOCK_FILE))

            # The second game, on the same folder: it starts, visits the shop and saves the visit.
            script = os.path.join(OUT, "second-script.txt")
            with open(script, "w") as f:
                f.write("300 tap startLabel\n")
            second = subprocess.run([GAME, "--headless", "--size", "640x360", "--lang", "en", "--data-dir",
                                     first.data, "--frames", "400", "--script", script],
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(second.returncode, 0, second.stderr)
            with open(store, "rb") as f:
                saved_by_second = f.read()
            self.assertIn(b"count_till_rate_me", saved_by_second)

            # The first game goes on to the shop and buys an upgrade: none of it reaches the file.
            first.send(101, "tap startLabel")
            nodes = first.look(200)
            self.assertEqual(dialog_text(nodes), english("system_save_taken_over"))
            first.send(201, "tap button0")
            first.send(210, "tap upgrade_elements_cooldown")
            nodes = first.look(240)
            self.assertIsNone(dialog_text(nodes), "told once")
            with open(store, "rb") as f:
                self.assertEqual(f.read(), saved_by_second)
        finally:
            first.quit()
        with open(os.path.join(first.folder, "stderr.txt")) as f:
            self.assertIn("was replaced, so another game may be using the data directory", f.read())


if __name__ == "__main__":
    unittest.main()
