"""A battle of the real program from the shop to its summary: an upgrade bought with exactly the coins
it costs, the battle paused with the sound muted, resumed, played to the end popup, and left for the
shop with OK. The store afterwards holds what the player was shown. The pictures stay in the output
folder."""
import os
import shutil
import unittest

from draw_call_bound import MAX_DRAW_CALLS, busiest, frames_of
from game_run import GameRun, find_visible, subtree, visible_texts

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "battle-end"))

# The battle's monsters are random: left undefended it is lost after 65 to 80 s of play (about
# frame 3800 to 4600 here); by frame 6000 it has surely ended and its summary counted up.
PAUSED, SUMMARY, SHOP = 790, 6000, 6300
# The first cooldown upgrade's price: the player holds exactly that much.
COOLDOWN_PRICE = 248
SCRIPT = [
    "120 tap startLabel",  # the menu: a player past the first battle goes to the shop
    "300 tap upgrade_elements_cooldown",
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
        cls.game.seed_store({"max_level": 3, "tutorial_progress": 13, "shop_page": "elements",
                             "num_coins": COOLDOWN_PRICE})
        cls.stats = os.path.join(OUT, "stats.jsonl")
        cls.finished = cls.game.run(SCRIPT, frames=SHOP, dumps=[PAUSED, SUMMARY, SHOP],
                                    pictures=[PAUSED, SUMMARY], extra=["--stats", cls.stats])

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

    def test_the_battle_and_its_popups_stay_within_the_draw_call_bound(self):
        frames = frames_of(self.stats, "BattleScene")
        shown = {row["frame"] for row in frames}
        self.assertTrue({PAUSED, SUMMARY} <= shown, "the pause and end popups over the battle are counted")
        frame = busiest(frames)
        self.assertLessEqual(frame["drawCalls"], MAX_DRAW_CALLS, frame)

    def test_ok_leads_to_the_shop_and_the_mute_is_kept(self):
        self.assertEqual(self.game.dump(SHOP)[0]["kind"], "ShopScene")
        self.assertIs(self.game.store().get("sounds_mute"), True)

    def test_the_store_holds_the_purchase_and_the_rewards_the_summary_showed(self):
        nodes = self.game.dump(SUMMARY)
        shown = {name: int(find_visible(nodes, "end_" + name)["text"]) for name in ("coins", "gems")}
        won = find_visible(nodes, "end_title_result")["text"].strip().lower() == "won!"
        store = self.game.store()
        self.assertEqual(store.get("elements_cooldown"), 2, "the exact balance buys the upgrade")
        self.assertEqual(shown["gems"], 1 if won else 0, "a won battle pays one gem, a lost one none")
        # Nothing was left after the purchase: what the store holds is what the battle paid.
        self.assertEqual({"coins": store.get("num_coins", 0), "gems": store.get("num_gems", 0)}, shown)
        self.assertEqual(store.get("max_level"), 4 if won else 3)


if __name__ == "__main__":
    unittest.main()
