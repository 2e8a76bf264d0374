"""A battle of the real program from the shop to its summary: paused with the sound muted, resumed,
played to the end popup, and left for the shop with OK. The pictures stay in the output folder."""
import os
import shutil
import unittest

from game_run import GameRun, find_visible, subtree, visible_texts

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "battle-end"))

# The battle's monsters are random: left undefended it is lost after 65 to 80 s of play (about
# frame 3800 to 4600 here); by frame 6000 it has surely ended and its summary counted up.
PAUSED, SUMMARY, SHOP = 790, 6000, 6300
SCRIPT = [
    "120 tap startLabel",  # the menu: a player past the first battle goes to the shop
    "400 tap battle",
    "700 tap pause",
    "760 tap sound",
    "820 tap resume",
    "%d tap ok" % (SUMMARY + 20),
]


class BattleEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        cls.game = GameRun(OUT, size="640x360")
        # Level 3 with every tutorial step done: no guide, no new monster to introduce.
        cls.game.seed_store({"max_level": 3, "tutorial_progress": 13, "shop_page": "elements"})
        cls.finished = cls.game.run(SCRIPT, frames=SHOP, dumps=[PAUSED, SUMMARY, SHOP],
                                    pictures=[PAUSED, SUMMARY])

    def test_the_run_plays_every_line(self):
        self.assertEqual(self.finished.returncode, 0, self.finished.stderr)

    def test_the_pause_popup_offers_its_four_buttons(self):
        nodes = self.game.dump(PAUSED)
        self.assertEqual(nodes[0]["kind"], "BattleScene")
        for name in ("resume", "exit", "sound", "music"):
            self.assertIsNotNone(find_visible(nodes, name), name)
        self.assertTrue(os.path.getsize(self.game.picture(PAUSED)) > 0)

    def test_the_summary_shows_title_kills_and_coins(self):
        nodes = self.game.dump(SUMMARY)
        title = find_visible(nodes, "end_title_result")
        self.assertIsNotNone(title)
        self.assertIn(title["text"].strip().lower(), ("won!", "lost"))
        self.assertEqual(find_visible(nodes, "end_title_level")["text"].lower(), "level 3")
        self.assertTrue(find_visible(nodes, "end_kills")["text"].isdigit())
        coins = find_visible(nodes, "end_coins")["text"]
        self.assertTrue(coins.isdigit() and int(coins) > 0, coins)
        popup = next(node for node in nodes if node["kind"] == "BattleEndPopup")
        self.assertIn("OK", visible_texts(subtree(nodes, popup)))
        self.assertTrue(os.path.getsize(self.game.picture(SUMMARY)) > 0)

    def test_ok_leads_to_the_shop_and_the_mute_is_kept(self):
        self.assertEqual(self.game.dump(SHOP)[0]["kind"], "ShopScene")
        self.assertIs(self.game.store().get("sounds_mute"), True)


if __name__ == "__main__":
    unittest.main()
