"""Two headless games and a lobby on loopback: each signs in on the shop's game-services panel and
meets the other through the lobby, by quick match, by a private room's code that one game shows and
the other types, and by an invitation by name that the other's panel counts and accepts; both then
start the two-player battle. The test looks at both scenes as it goes, since the lobby answers in
real time while headless frames run as fast as the machine allows."""
import os
import shutil
import subprocess
import unittest

from game_run import GameRun, LiveGame, find_visible, subtree, visible_texts

LOBBY = os.environ.get("PYRAVEL_LOBBY", "pyravel-lobby")
OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-lobby")
STEP, MAX_FRAME = 10, 6000
PANEL, CHOICE = 520, 580


class LobbyMatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        os.makedirs(OUT)
        cls.lobby = subprocess.Popen([LOBBY, "--bind", "127.0.0.1", "--port", "0"], stdout=subprocess.PIPE,
                                     text=True)
        line = cls.lobby.stdout.readline()
        assert line.startswith("listening on "), line
        cls.port = int(line.split()[-1])

    @classmethod
    def tearDownClass(cls):
        cls.lobby.terminate()
        cls.lobby.wait(timeout=10)

    def start(self, flow, names):
        """Two games; each flow has its own names, since the lobby holds a name until the game that
        had it is seen to be gone."""
        folder = os.path.join(OUT, flow)
        games = []
        for name in names:
            # Level 3 with every tutorial step done: the panel is open to the player, no guide.
            GameRun(os.path.join(folder, name)).seed_store(
                {"max_level": 3, "tutorial_progress": 13, "shop_page": "elements"})
            game = LiveGame(os.path.join(folder, name), frames=MAX_FRAME + 100, size="640x360",
                            extra=["--lobby", "127.0.0.1:%d" % self.port, "--mp-name", name])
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

    def test_quick_match(self):
        names = ("Anna", "Bert")
        first, second = games = self.start("quick", names)
        for game in games:
            self.sign_in(game)
        for game in games:
            choice = game.look(CHOICE)
            self.assertIn("QUICK MATCH", [text.upper() for text in visible_texts(choice)])
            game.send(CHOICE + 20, "tap button0")
        self.both_in_battle(games, names, CHOICE + 20)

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
        self.both_in_battle(games, names, frame + 40)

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
        self.both_in_battle(games, names, frame + 10)


if __name__ == "__main__":
    unittest.main()
