"""The busiest one-player battle (level 30, all three spells cast, monsters on the pathways, both
towers shooting) stays within its draw-call bound: the atlas pages keep what is drawn in turn together."""
import os
import shutil
import unittest

import busy_battle
from draw_call_bound import MAX_DRAW_CALLS, busiest, frames_of
from game_run import GameRun

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "battle-draw-calls"))


class BattleDrawCalls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        cls.game = GameRun(OUT, size=busy_battle.SIZE)
        cls.game.seed_store(busy_battle.STORE)
        cls.stats = os.path.join(OUT, "stats.jsonl")
        cls.finished = cls.game.run(busy_battle.script(), frames=busy_battle.FRAMES,
                                    dumps=[busy_battle.SPELLS_SHOWN],
                                    extra=["--stats", cls.stats, "--seed", str(busy_battle.SEED)])

    def test_the_scripted_battle_is_as_busy_as_meant(self):
        self.assertEqual(self.finished.returncode, 0, self.finished.stderr)
        nodes = [node for node in self.game.dump(busy_battle.SPELLS_SHOWN) if node["visible"]]
        frames = [node.get("frame", "") for node in nodes]
        for spell in ("healing", "frost", "tornado"):
            self.assertTrue(any(frame.startswith("effects/" + spell) for frame in frames), spell)
        # Both towers, each with what it shows of its shot.
        self.assertGreaterEqual(sum(frame.startswith("towers/") for frame in frames), 2)
        # With the run's seed, level 30 has several monsters on the field by now.
        self.assertGreaterEqual(sum(node["kind"] == "MonsterNode" for node in nodes), 4)

    def test_no_battle_frame_needs_more_than_the_bound(self):
        frames = frames_of(self.stats, "BattleScene")
        self.assertGreater(len(frames), 300)
        frame = busiest(frames)
        self.assertLessEqual(frame["drawCalls"], MAX_DRAW_CALLS, frame)


if __name__ == "__main__":
    unittest.main()
