"""Two headless games and a lobby on loopback: each signs in on the shop's game-services panel and
meets the other through the lobby, by quick match, by a private room's code that one game shows and
the other types, and by an invitation by name that the other's panel counts and accepts; both then
play the two-player battle to its end through the lobby's relay: the first game defends, the second
stands idle and loses. A lobby that dies mid-battle ends both battles as aborted. The games keep pace
with the clock, as the battle exchange needs, and the test looks at both scenes as it goes."""
import json
import os
import shutil
import subprocess
import time
import unittest

from game_run import GameRun, LiveGame, find_visible, subtree, visible_texts
from two_player_match import HEIGHT, WIDTH, MatchTrace, defending_taps, judge_ending, judge_exchange, judge_rewards

LOBBY = os.environ.get("PYRAVEL_LOBBY", "pyravel-lobby")
OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-lobby")
STEP, MAX_FRAME = 10, 6000
LEVEL = 3
PANEL, CHOICE = 520, 580
# A battle left undefended is lost within two minutes of play; looks at the battle are this far apart.
BATTLE_FRAMES, BATTLE_STEP = 120 * 60, 30


class LobbyMatch(unittest.TestCase):
    @staticmethod
    def serve():
        """A lobby on an ephemeral loopback port: the process and its port."""
        lobby = subprocess.Popen([LOBBY, "--bind", "127.0.0.1", "--port", "0"], stdout=subprocess.PIPE, text=True)
        line = lobby.stdout.readline()
        assert line.startswith("listening on "), line
        return lobby, int(line.split()[-1])

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        os.makedirs(OUT)
        cls.lobby, cls.port = cls.serve()

    @classmethod
    def tearDownClass(cls):
        cls.lobby.terminate()
        cls.lobby.wait(timeout=10)
        cls.lobby.stdout.close()

    def start(self, flow, names, port=None):
        """Two games; each flow has its own names, since the lobby holds a name until the game that
        had it is seen to be gone."""
        folder = os.path.join(OUT, flow)
        games = []
        for name in names:
            # Level 3 with every tutorial step done: the panel is open to the player, no guide.
            GameRun(os.path.join(folder, name)).seed_store(
                {"max_level": LEVEL, "tutorial_progress": 13, "shop_page": "elements"})
            game = LiveGame(os.path.join(folder, name), frames=MAX_FRAME + BATTLE_FRAMES + 100,
                            size="%dx%d" % (WIDTH, HEIGHT),
                            extra=["--lobby", "127.0.0.1:%d" % (port or self.port), "--mp-name", name, "--realtime",
                                   "--mp-trace", os.path.join(folder, name, "trace.txt")])
            self.addCleanup(self.end, game)
            games.append(game)
        return games

    @staticmethod
    def end(game):
        game.process.kill()
        game.process.wait(timeout=30)
        game.stderr.close()

    @staticmethod
    def sign_in(game, multiplayer=True):
        game.send(120, "tap startLabel")       # a player past the first battle goes to the shop
        game.send(400, "tap gameServices")
        game.send(460, "tap gameServices_login")
        if multiplayer:
            game.send(PANEL, "tap gameServices_multiplayer")

    def until(self, games, condition, frame):
        """Advances both games STEP frames at a time until condition(scenes) holds; the frame then."""
        while frame < MAX_FRAME:
            frame += STEP
            scenes = [game.look(frame) for game in games]
            if condition(scenes):
                return frame, scenes
        self.fail("not reached by frame %d" % MAX_FRAME)

    def both_in_battle(self, games, names, frame):
        frame, scenes = self.until(games, lambda scenes: all(s[0]["kind"] == "BattleScene" for s in scenes), frame)
        for scene, opponent in zip(scenes, reversed(names)):
            self.assertIn(opponent, " ".join(visible_texts(scene)), "each is told whom it meets")
        return frame

    def play_to_the_end(self, games, names, frame):
        """The first game defends, the second stands idle; both battles end, each with its popup, and
        both games then close as a player would. Returns the match's figures."""
        taps = defending_taps(frame + 60, frame + BATTLE_FRAMES)
        last = frame + BATTLE_FRAMES
        titles = None
        while titles is None or None in titles:
            self.assertLess(frame, last, "the battles did not end")
            frame += BATTLE_STEP
            while taps and taps[0][0] <= frame:
                games[0].send(*taps.pop(0))
            titles = [find_visible(game.look(frame), "end_title_result") for game in games]
        for game in games:
            self.assertEqual(game.quit(), 0)
        traces = [MatchTrace(name, os.path.join(game.folder, "trace.txt")) for game, name in zip(games, names)]
        figures = {}
        self.assertIsNone(judge_exchange(traces, figures))
        self.assertIsNone(judge_ending(traces, figures))
        shown = [title["text"].strip().lower().rstrip("!") for title in titles]
        self.assertEqual(shown, [figures["results"][name] for name in names], "the popups say what the traces say")
        self.assertEqual(shown[1], "lost")
        self.assertIsNone(judge_rewards(figures["results"], {name: game.store() for game, name in zip(games, names)},
                                        LEVEL))
        print(json.dumps(figures))
        return figures

    def quick_match(self, games, names):
        for game in games:
            self.sign_in(game)
        for game in games:
            choice = game.look(CHOICE)
            self.assertIn("QUICK MATCH", [text.upper() for text in visible_texts(choice)])
            game.send(CHOICE + 20, "tap button0")
        return self.both_in_battle(games, names, CHOICE + 20)

    def test_quick_match(self):
        names = ("Anna", "Bert")
        games = self.start("quick", names)
        self.play_to_the_end(games, names, self.quick_match(games, names))

    def test_a_lobby_that_dies_mid_battle_ends_both_battles_as_aborted(self):
        lobby, port = self.serve()
        self.addCleanup(lobby.stdout.close)
        self.addCleanup(lobby.wait, 10)
        self.addCleanup(lobby.kill)
        names = ("Gina", "Hugo")
        games = self.start("lobby-killed", names, port)
        frame = self.quick_match(games, names)
        traces = [MatchTrace(name, os.path.join(game.folder, "trace.txt")) for game, name in zip(games, names)]
        frame, _ = self.until(games, lambda scenes: all(trace.first("apply") for trace in traces), frame)
        lobby.kill()
        killed = time.monotonic_ns() // 1000000
        # Within the link's time-out for a silent lobby, or at the latest the battle's silence limit.
        last = frame + 30 * 60
        while not all(trace.first("popup") for trace in traces):
            self.assertLess(frame, last, "the battles did not end")
            frame += BATTLE_STEP
            for game in games:
                game.look(frame)
        self.assertEqual([trace.first("popup")[2] for trace in traces], ["aborted", "aborted"])
        print(json.dumps({"killToPopupMs": [int(trace.first("popup")[0]) - killed for trace in traces]}))
        for game in games:
            self.assertEqual(game.quit(), 0)

    def test_a_private_room_code(self):
        names = ("Cleo", "Dirk")
        first, second = games = self.start("room", names)
        for game in games:
            self.sign_in(game)
            game.look(CHOICE)
        first.send(CHOICE + 20, "tap button1")  # with a friend
        first.send(CHOICE + 40, "tap button0")  # a new room
        frame, scenes = self.until(games, lambda s: any("\n" in t for t in visible_texts(s[0])
                                                        if t.upper().startswith("GIVE")), CHOICE + 40)
        code = next(t for t in visible_texts(scenes[0]) if t.upper().startswith("GIVE")).split("\n")[-1]
        self.assertRegex(code, "^[2-9A-HJKMNP-Z]{8}$")
        second.send(frame + 10, "tap button1")  # with a friend
        second.send(frame + 20, "tap button1")  # enter a code
        second.send(frame + 30, "type " + code.lower())
        second.send(frame + 40, "tap button0")
        self.play_to_the_end(games, names, self.both_in_battle(games, names, frame + 40))

    def test_an_invitation_by_name(self):
        names = ("Emma", "Finn")
        first, second = games = self.start("invitation", names)
        self.sign_in(first, multiplayer=False)
        self.sign_in(second)
        first.look(CHOICE)
        second.look(CHOICE)
        second.send(CHOICE + 20, "tap button1")  # with a friend
        second.send(CHOICE + 40, "tap button2")  # invite
        second.send(CHOICE + 60, "type " + names[0])
        second.send(CHOICE + 80, "tap button0")

        def invited(scenes):
            entry = find_visible(scenes[0], "gameServices_mp_invitations")
            return entry is not None and "1" in visible_texts(subtree(scenes[0], entry))

        frame, _ = self.until(games, invited, CHOICE + 80)
        first.send(frame + 10, "tap gameServices_mp_invitations")
        self.play_to_the_end(games, names, self.both_in_battle(games, names, frame + 10))


if __name__ == "__main__":
    unittest.main()
