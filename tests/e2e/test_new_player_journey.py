"""A new player's first steps through the real game: the guided first battle, the cooldown lesson
in the shop, the guided second battle and the first tip of the level-3 shop.

The battles draw their waves from a generator seeded with the launch time, so how long a battle
lasts differs from run to run, while everything up to a battle's end is timed by the player's own
taps. The journey is therefore played as three launches on one store, each ending once its battle
is surely over and its summary shown: the script never has to guess when a battle ends (nor when
to tap the summary's OK). The pictures stay in the output folder, a folder per launch."""
import os
import shutil
import unittest

from game_run import GameRun, find_visible, subtree

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "new-player-journey"))

# Long enough for the slowest first or second battle that the towers (and the scripted shots) win.
BATTLE_RUN_FRAMES = 9000
TORNADO_ICON = "battle_ui/button_effect_icon_tornado"
HAND_FRAME = "ui/tutorial_hand"
COOLDOWN_PRICE = 248


def centre(node):
    x, y, w, h = node["bounds"]
    return x + w / 2.0, y + h / 2.0


def find_frame(nodes, frame, visible_only=True):
    return next((n for n in nodes if n.get("frame") == frame and (n["visible"] or not visible_only)), None)


def pathway_taps(first_frame, last_frame, pathways, x):
    """A finger on each pathway in turn, about once per element cooldown for all four."""
    lines = []
    for i, frame in enumerate(range(first_frame, last_frame, 48)):
        y = pathways[i % len(pathways)]
        lines += ["%d touch-down 0 %d %d" % (frame, x, y), "%d touch-up 0 %d %d" % (frame + 2, x, y)]
    return lines


class NewPlayerJourney(unittest.TestCase):
    def assertWonWithCoins(self, nodes):
        """The battle's summary says it was won; returns the coins it paid."""
        result = find_visible(nodes, "end_title_result")
        self.assertIsNotNone(result, "the battle has ended")
        self.assertEqual(result["text"].strip().lower(), "won!")
        coins = find_visible(nodes, "end_coins")["text"]
        self.assertTrue(coins.isdigit(), coins)
        return int(coins)

    def launch(self, game, name, script, frames, moments):
        """One launch of the game on the journey's store, with a picture and a scene dump at each
        moment in a folder of its own, so that no launch reads another's."""
        game.shots = os.path.join(OUT, name)
        finished = game.run(script, frames, dumps=moments, pictures=moments)
        self.assertEqual(finished.returncode, 0, finished.stderr)
        for frame in moments:
            self.assertGreater(os.path.getsize(game.picture(frame)), 0)

    def assertHandPointsAt(self, nodes, name):
        hand = find_frame(nodes, HAND_FRAME)
        self.assertIsNotNone(hand, "the hand shows where to tap")
        target = find_visible(nodes, name)
        self.assertIsNotNone(target, name)
        x, _, w, _ = target["bounds"]
        self.assertTrue(x <= centre(hand)[0] <= x + w, "the hand points at %s" % name)

    def test_first_battles_and_shop_visits_are_guided(self):
        shutil.rmtree(OUT, ignore_errors=True)
        game = GameRun(OUT, size="640x360")
        screen = self.play_first_battle(game)
        self.play_cooldown_lesson_and_second_battle(game, screen)
        self.visit_the_level_three_shop(game)

    def play_first_battle(self, game):
        """Steps 0-3 of the first battle, won by the towers; returns what the second battle's script
        needs of the screen."""
        script = [
            "120 tap startLabel",
            "270 tap tutorial_button",    # step 0: the welcome
            "540 tap tutorial_pathway",   # step 1: the first shot, once the first monster is in sight
            "790 tap tutorial_button",    # step 2: the cooldown, once that monster is gone
            "900 tap tutorial_button",    # step 3: the level progress
        ]
        steps = {250: "welcome", 530: "first shot", 780: "cooldown", 890: "level progress"}
        self.launch(game, "first-battle", script, BATTLE_RUN_FRAMES, list(steps) + [BATTLE_RUN_FRAMES])

        welcome = game.dump(250)
        self.assertEqual(welcome[0]["kind"], "BattleScene")
        self.assertIsNotNone(find_visible(welcome, "tutorial_button"))
        tornado = find_frame(welcome, TORNADO_ICON, visible_only=False)
        self.assertIsNotNone(tornado)
        self.assertFalse(tornado["visible"], "the first battle has no spells")
        highlight = find_visible(game.dump(530), "tutorial_pathway")
        self.assertIsNotNone(highlight, "the first shot is shown on pathway 1")
        for frame in (780, 890):
            self.assertIsNotNone(find_visible(game.dump(frame), "tutorial_button"), steps[frame])

        earned = self.assertWonWithCoins(game.dump(BATTLE_RUN_FRAMES))
        store = game.store()
        self.assertEqual(store["max_level"], 2, "the first battle is won")
        self.assertEqual(store["num_coins"], 100 + earned, "the start money and the first battle's coins")
        self.assertGreaterEqual(store["tutorial_progress"], 4)

        # Pathway 1 is the highlighted one; the others lie one pathway height apart, 0 at the top.
        width = welcome[0]["bounds"][2]
        _, y, _, height = highlight["bounds"]
        pathways = [y + height / 2.0 + (1 - i) * height for i in range(4)]
        return {"width": width, "pathway height": height, "pathways": pathways, "tornado": centre(tornado)}

    def play_cooldown_lesson_and_second_battle(self, game, screen):
        coins = game.store()["num_coins"]
        tornado_x, tornado_y = screen["tornado"]
        target_x, target_y = screen["width"] - 1.2 * screen["pathway height"], screen["pathways"][2]
        script = [
            "120 tap startLabel",                     # a returning player goes to the shop
            "240 tap upgrade_elements_cooldown",      # step 4: buy the cooldown at the hand
            "360 tap battle",                         # step 5: on to the battle
            "510 tap tutorial_button",                # step 6: the spells
            "600 tap hint_ok",                        # the new monster's hint
        ]
        # Step 7: drag the tornado from its button onto pathway 2, where the first monster walks in.
        script += ["800 touch-down 0 %d %d" % (tornado_x, tornado_y)]
        for i in range(1, 5):
            x = tornado_x + (target_x - tornado_x) * i / 4.0
            y = tornado_y + (target_y - tornado_y) * i / 4.0
            script += ["%d touch-move 0 %d %d" % (800 + 6 * i, x, y)]
        script += ["830 touch-up 0 %d %d" % (target_x, target_y)]
        script += pathway_taps(900, 4000, screen["pathways"], screen["width"] / 2.0)
        self.launch(game, "lesson-and-second-battle", script, BATTLE_RUN_FRAMES,
                    [230, 350, 500, 590, 790, BATTLE_RUN_FRAMES])

        lesson = game.dump(230)
        self.assertEqual(lesson[0]["kind"], "ShopScene")
        self.assertHandPointsAt(lesson, "upgrade_elements_cooldown")
        push = game.dump(350)
        self.assertEqual(push[0]["kind"], "ShopScene")
        self.assertHandPointsAt(push, "battle")
        self.assertIsNotNone(find_visible(game.dump(500), "tutorial_button"), "the spells step")
        self.assertIsNotNone(find_visible(game.dump(590), "hint_ok"), "the pinkie's hint")
        tornado_step = game.dump(790)
        self.assertEqual(tornado_step[0]["kind"], "BattleScene")
        self.assertIsNotNone(find_frame(tornado_step, HAND_FRAME), "the hand shows the tornado's way")

        earned = self.assertWonWithCoins(game.dump(BATTLE_RUN_FRAMES))
        store = game.store()
        self.assertEqual(store["max_level"], 3, "the second battle is won")
        self.assertEqual(store["elements_cooldown"], 2, "bought in the lesson")
        self.assertEqual(store["tutorial_progress"], 8, "every step up to the tornado was shown")
        self.assertEqual(store["num_coins"], coins - COOLDOWN_PRICE + earned,
                         "the lesson's price and the battle's pay")

    def visit_the_level_three_shop(self, game):
        coins = game.store()["num_coins"]
        self.launch(game, "level-three-shop", ["120 tap startLabel"], 400, [300])
        shop = game.dump(300)
        self.assertEqual(shop[0]["kind"], "ShopScene")
        self.assertIsNotNone(find_visible(shop, "tutorial_button"), "the first tip of the level-3 shop")
        counter = next(n for n in shop if n.get("frame") == "ui/coins")
        button = next(n for n in reversed(shop[:shop.index(counter)])
                      if n["kind"] == "Button" and n["depth"] < counter["depth"])
        texts = [n["text"] for n in subtree(shop, button) if "text" in n]
        self.assertIn(str(coins), texts, "the shop shows the stored coins")
        store = game.store()
        self.assertEqual(store["max_level"], 3)
        self.assertEqual(store["num_coins"], coins)


if __name__ == "__main__":
    unittest.main()
