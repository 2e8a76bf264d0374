"""A battle of the real program recorded with --record, then played again with --replay and by the
simulator: both must end as the battle on screen ended, to the same state checksum. Part of it runs
fast-forward (the HUD's button on, the F key off), and some shots come from the keys."""
import json
import os
import shutil
import subprocess
import unittest

from game_run import GAME, GameRun, find_visible

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "replay"))
SIM = os.environ.get("PYRAVEL_SIM", "pyravel-sim")

SUMMARY = 6000
# Pathway heights of a 640 x 360 screen, top to bottom: the player fires all four elements, pauses
# once and lets the battle run to its end.
PATHWAYS = (238, 193, 148, 103)
SCRIPT = ["120 tap startLabel", "400 tap battle"]
SCRIPT += ["%d touch-down 0 400 %d" % (frame, PATHWAYS[(frame // 90) % 4]) for frame in range(600, 3000, 90)]
SCRIPT += ["%d touch-up 0 400 %d" % (frame + 2, PATHWAYS[(frame // 90) % 4]) for frame in range(600, 3000, 90)]
SCRIPT += ["1520 tap pause", "1580 tap resume", "1700 tap fastForward", "2300 key f"]
SCRIPT += ["%d key %d" % (frame, 1 + (frame // 100) % 4) for frame in range(3050, 3600, 100)]


def replay(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


class Replay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        cls.game = GameRun(OUT, size="640x360")
        cls.game.seed_store({"max_level": 3, "tutorial_progress": 13, "shop_page": "elements"})
        cls.file = os.path.join(OUT, "battle.replay")
        cls.finished = cls.game.run(sorted(SCRIPT, key=lambda line: int(line.split()[0])), frames=SUMMARY,
                                    dumps=[SUMMARY], extra=["--record", cls.file])

    def test_the_recorded_battle_plays_again_as_it_ended_on_screen(self):
        self.assertEqual(self.finished.returncode, 0, self.finished.stderr)
        with open(self.file) as f:
            text = f.read()
        self.assertIn("\nfire ", text)
        self.assertIn("\npause ", text)
        self.assertEqual([line.split()[2] for line in text.splitlines() if line.startswith("speed ")], ["2", "1"],
                         "fast-forward on and off, recorded")
        self.assertIn(" 0x1.111112p-6\n", text, "the frame's own step, also when fast")
        title = find_visible(self.game.dump(SUMMARY), "end_title_result")["text"].strip().lower()
        expected = "won" if title.startswith("won") else "lost"

        played = replay([GAME, "--replay", self.file])
        self.assertEqual(played.returncode, 0, played.stderr)
        outcome = json.loads(played.stdout)
        self.assertEqual(outcome["result"], expected)
        self.assertEqual(outcome["kills"], int(find_visible(self.game.dump(SUMMARY), "end_kills")["text"]))

        simulated = replay([SIM, "replay", self.file])
        self.assertEqual(simulated.returncode, 0, simulated.stderr)
        self.assertEqual(json.loads(simulated.stdout), outcome)

    def test_damaged_and_foreign_replays_are_refused(self):
        with open(self.file) as f:
            lines = f.read().splitlines()
        cases = {
            "cut short": "\n".join(lines[: len(lines) // 2]) + "\n",
            "another version": "\n".join(["version 0.0-other" if l.startswith("version ") else l for l in lines]) + "\n",
            "another outcome": "\n".join([l.rsplit(" ", 1)[0] + " 1" if l.startswith("outcome ") else l
                                          for l in lines]) + "\n",
        }
        for what, text in cases.items():
            with self.subTest(what):
                path = os.path.join(OUT, "bad.replay")
                with open(path, "w") as f:
                    f.write(text)
                refused = replay([GAME, "--replay", path])
                self.assertEqual(refused.returncode, 1, refused.stdout)
                self.assertIn("replay", refused.stderr)
        self.assertEqual(replay([GAME, "--replay", OUT]).returncode, 1, "a folder is no replay")


if __name__ == "__main__":
    unittest.main()
