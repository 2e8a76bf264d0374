"""The real game driven by a game controller only (SDL's virtual joystick, through the script's pad
lines): A taps where the pad's pointer is, B goes back, and in a battle the face buttons fire the
pathways and Start pauses. The pictures stay in the output folder, the pad's pointer drawn on them."""
import os
import shutil
import unittest

from game_run import GameRun, find_visible

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "pad"))
TITLE, SHOP, TITLE_AGAIN, AIMED, BATTLE, PAUSED = 50, 300, 450, 690, 1000, 1100
SCRIPT = [
    "60 pad a",        # the title: a tap in the middle starts the game (the shop, past level 1)
    "310 pad b",       # back from the shop to the title
    "460 pad a",       # and into the shop again
    # The pointer walks to the battle button with the stick, and A presses it.
    "600 pad lefty -1", "617 pad lefty 0", "620 pad leftx -1", "637 pad leftx 0",
    "700 pad a",
    "1010 pad y", "1030 pad start",
]


class Pad(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        cls.game = GameRun(OUT, size="960x540")
        cls.game.seed_store({"max_level": 3, "tutorial_progress": 13, "keyboard_help_shown": True})
        cls.finished = cls.game.run(SCRIPT, frames=PAUSED, dumps=[TITLE, SHOP, TITLE_AGAIN, BATTLE, PAUSED],
                                    pictures=[SHOP, AIMED, BATTLE, PAUSED], extra=["--record", os.path.join(OUT, "replay")])

    def test_the_run_plays_every_line(self):
        self.assertEqual(self.finished.returncode, 0, self.finished.stderr)
        self.assertIn("pad: Pyravel script pad connected", self.finished.stderr)

    def test_a_and_b_walk_the_menus(self):
        self.assertEqual(self.game.dump(TITLE)[0]["kind"], "MenuScene")
        self.assertEqual(self.game.dump(SHOP)[0]["kind"], "ShopScene")
        self.assertEqual(self.game.dump(TITLE_AGAIN)[0]["kind"], "MenuScene")

    def test_the_stick_aims_a_and_the_face_buttons_and_start_play(self):
        self.assertEqual(self.game.dump(BATTLE)[0]["kind"], "BattleScene", "A pressed the battle button")
        with open(os.path.join(OUT, "replay")) as f:
            lines = f.read().splitlines()
        self.assertTrue(any(line.startswith("fire ") and line.endswith(" 0") for line in lines),
                        "Y fired the top pathway")
        self.assertIsNotNone(find_visible(self.game.dump(PAUSED), "resume"), "Start paused the battle")


if __name__ == "__main__":
    unittest.main()
