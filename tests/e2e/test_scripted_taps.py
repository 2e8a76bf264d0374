"""Scripted taps find the game's nodes by name, and scene dumps show where the run is."""
import tempfile
import unittest

from game_run import GameRun, find_visible


class ScriptedTaps(unittest.TestCase):
    def test_a_tap_on_the_start_label_opens_the_first_battle(self):
        with tempfile.TemporaryDirectory() as folder:
            game = GameRun(folder, size="640x360")
            finished = game.run(["120 tap startLabel"], frames=400, dumps=[100, 400])
            self.assertEqual(finished.returncode, 0, finished.stderr)
            self.assertEqual(game.dump(100)[0]["kind"], "MenuScene")
            battle = game.dump(400)
            self.assertEqual(battle[0]["kind"], "BattleScene")
            self.assertIsNotNone(find_visible(battle, "pause"))
            self.assertIsNotNone(find_visible(battle, "tutorial_button"), "the first battle starts its tutorial")

    def test_a_name_not_on_screen_stops_the_run(self):
        with tempfile.TemporaryDirectory() as folder:
            game = GameRun(folder, size="640x360")
            finished = game.run(["30 tap no_such_node", "40 key back"], frames=60, dumps=[20, 50])
            self.assertNotEqual(finished.returncode, 0)
            self.assertIn('no visible node named "no_such_node"', finished.stderr)
            self.assertEqual(game.dump(20)[0]["kind"], "MenuScene")
            with self.assertRaises(FileNotFoundError):
                game.dump(50)


if __name__ == "__main__":
    unittest.main()
