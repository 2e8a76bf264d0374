"""A new player's journey through the real game, from the title to a won level 5: the guided first
battle, the shop's lessons and four more battles, in one run. The player is this test: it looks at
the scene after every few frames and taps what a player would, aiming at the monster nearest the
elements. The run's seed is fixed, so the journey repeats exactly; its pictures and frame
statistics stay in the output folder."""
import json
import os
import shutil
import subprocess
import unittest

from game_run import LiveGame, find_visible

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "journey"))
SIM = os.environ.get("PYRAVEL_SIM", "pyravel-sim")

SEED = 20261224
WIDTH, HEIGHT = 640, 360
LOOK_EVERY = 20  # frames between two looks at the scene
LAST_FRAME = 60000  # a bound for the whole journey, far above what it needs
GOAL_LEVEL = 6  # level 5 won
HAND = "ui/tutorial_hand"
SPELL_ICON = "battle_ui/button_effect_icon_"
TORNADO_ICON = SPELL_ICON + "tornado"
# Every so many frames the player tries a spell on the nearest monster (one that is still
# recharging, or too dear for the mana left, is simply not cast).
SPELL_EVERY = 240
COOLDOWN_PRICE = 248
# Pathway heights of a 16:9 screen of this size, top to bottom.
PATHWAYS = [238, 193, 148, 103]


def centre(node):
    x, y, w, h = node["bounds"]
    return x + w / 2.0, y + h / 2.0


def find_frame(nodes, frame):
    return next((n for n in nodes if n.get("frame") == frame and n["visible"]), None)


class Player:
    """Decides, from one look at the scene, what to do next."""

    def __init__(self, game):
        self.game = game
        self.frame = 0
        self.scenes = []  # the scenes in the order they were seen
        self.cast_tornado = False
        self.next_spell = 0

    def tap(self, name):
        self.game.send(self.frame + 1, "tap " + name)
        self.frame += 3  # let the tap take effect before the next look

    def touch(self, x, y):
        self.game.send(self.frame + 1, "touch-down 0 %d %d" % (x, y))
        self.game.send(self.frame + 3, "touch-up 0 %d %d" % (x, y))
        self.frame += 3

    def drag(self, start, end):
        self.game.send(self.frame + 1, "touch-down 0 %d %d" % start)
        for i in range(1, 5):
            point = [start[k] + (end[k] - start[k]) * i / 4.0 for k in (0, 1)]
            self.game.send(self.frame + 1 + 6 * i, "touch-move 0 %d %d" % tuple(point))
        self.game.send(self.frame + 30, "touch-up 0 %d %d" % end)
        self.frame += 30

    def act(self, nodes):
        scene = nodes[0]["kind"]
        if not self.scenes or self.scenes[-1] != scene:
            self.scenes.append(scene)
        for name in ("ok", "hint_ok", "tutorial_button", "tutorial_pathway", "startLabel"):
            if find_visible(nodes, name):
                return self.tap(name)
        hand = find_frame(nodes, HAND)
        if scene == "ShopScene":
            # In the shop's lessons the hand shows what to tap; otherwise it is on to the next battle.
            for name in ("upgrade_elements_cooldown", "battle"):
                target = find_visible(nodes, name)
                if hand and target and target["bounds"][0] <= centre(hand)[0] <= target["bounds"][0] + target["bounds"][2]:
                    return self.tap(name)
            if not hand and find_visible(nodes, "battle"):
                return self.tap("battle")
        if scene == "BattleScene":
            tornado = find_frame(nodes, TORNADO_ICON)
            if hand and tornado and not self.cast_tornado:
                # The tornado lesson: onto the pathway the first monster walks in on.
                self.cast_tornado = True
                return self.drag(centre(tornado), (WIDTH - 1.2 * 45, PATHWAYS[2]))
            self.aim(nodes)

    def aim(self, nodes):
        """Fires the element of the pathway whose monster is nearest the elements, and now and then
        casts a spell onto it."""
        monsters = [n for n in nodes if n["kind"] == "MonsterNode" and n["visible"]]
        in_sight = [m for m in monsters if 0 < centre(m)[0] < WIDTH]
        if not in_sight:
            return
        nearest = min(in_sight, key=lambda m: centre(m)[0])
        x, y = centre(nearest)
        pathway = min(PATHWAYS, key=lambda p: abs(p - y))
        spells = ["tornado", "frost", "healing"]
        icon = find_frame(nodes, SPELL_ICON + spells[(self.frame // SPELL_EVERY) % 3])
        if icon and self.frame >= self.next_spell:
            self.next_spell = self.frame + SPELL_EVERY
            # Healing helps the element the monster walks to; the others strike the monster.
            target = (60, pathway) if icon["frame"].endswith("healing") else (x, pathway)
            return self.drag(centre(icon), target)
        self.touch(WIDTH / 2, pathway)


def simulated_coins(level):
    """The coins the simulator's active bot earns winning a level with a fresh profile."""
    played = subprocess.run([SIM, "play", "--level", str(level), "--bot", "active", "--srand48", str(level)],
                            capture_output=True, text=True, check=True)
    return json.loads(played.stdout)


class JourneyToLevelFive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        cls.game = LiveGame(OUT, LAST_FRAME, size="%dx%d" % (WIDTH, HEIGHT),
                            extra=["--seed", str(SEED), "--stats", os.path.join(OUT, "stats.jsonl"),
                                   "--screenshot-at", "3000,12000,24000"])
        cls.player = Player(cls.game)
        cls.reached = 1
        cls.battles = []  # the level of every battle played, lost ones included
        while cls.player.frame + LOOK_EVERY < LAST_FRAME - 100:
            cls.player.frame += LOOK_EVERY
            nodes = cls.game.look(cls.player.frame)
            entering = nodes[0]["kind"] != (cls.player.scenes[-1] if cls.player.scenes else None)
            cls.player.act(nodes)
            if entering and nodes[0]["kind"] == "BattleScene":
                cls.battles.append(cls.game.store().get("max_level", 1))
            if nodes[0]["kind"] == "ShopScene":
                cls.reached = cls.game.store().get("max_level", 1)
                if cls.reached >= GOAL_LEVEL:
                    break
        cls.status = cls.game.finish()

    def test_level_five_is_won(self):
        self.assertEqual(self.status, 0)
        self.assertGreaterEqual(self.reached, GOAL_LEVEL, "frames played: %d" % self.player.frame)
        self.assertEqual(self.player.scenes[:3], ["MenuScene", "BattleScene", "ShopScene"])
        self.assertEqual(sorted(set(self.battles)), list(range(1, GOAL_LEVEL)), "every level was played")
        self.assertIn("ShopScene", self.player.scenes)

    def test_the_store_holds_the_journey(self):
        store = self.game.store()
        self.assertEqual(store["max_level"], GOAL_LEVEL)
        self.assertEqual(store["elements_cooldown"], 2, "bought in the shop's lesson")
        self.assertGreaterEqual(store["tutorial_progress"], 8)
        # What the battles played can pay, from the simulator's bot, which wins these levels with
        # every monster destroyed: no more than that for every battle, lost ones included, and no
        # less than half of it for each level won.
        best = {level: simulated_coins(level)["coins"] for level in set(self.battles)}
        self.assertLessEqual(store["num_coins"], 100 - COOLDOWN_PRICE + sum(best[level] for level in self.battles))
        self.assertGreater(store["num_coins"], 100 - COOLDOWN_PRICE + sum(best.values()) // 2)

    def test_nothing_the_game_asked_for_was_missing(self):
        with open(os.path.join(OUT, "stats.jsonl")) as f:
            summary = json.loads(f.read().splitlines()[-1])["summary"]
        self.assertEqual(summary["missingLookups"],
                         {"spriteFrames": 0, "textures": 0, "sounds": 0, "localeKeys": 0})


if __name__ == "__main__":
    unittest.main()
