"""Two headless games and a lobby on loopback: each signs in on the shop's game-services panel, asks
for a quick match and starts the two-player battle with the opponent the lobby found for it. The
pictures stay in the output folder."""
import os
import shutil
import subprocess
import threading
import unittest

from game_run import GameRun, find_visible, visible_texts

LOBBY = os.environ.get("PYRAVEL_LOBBY", "pyravel-lobby")
OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-lobby")

# Headless frames run as fast as the machine allows, the lobby in real time: drawing every frame
# paces both games alike, so the search and the seed agreement fit well before BATTLE (and the
# battle, left undefended, lasts far longer than the frames after it starts).
CHOICE, BATTLE = 560, 2000
SCRIPT = [
    "120 tap startLabel",                 # a player past the first battle goes to the shop
    "400 tap gameServices",
    "460 tap gameServices_login",
    "520 tap gameServices_multiplayer",   # the host asks how to play
    "600 tap button0",                    # quick match
]


class LobbyMatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        os.makedirs(OUT)
        cls.lobby = subprocess.Popen([LOBBY, "--bind", "127.0.0.1", "--port", "0"], stdout=subprocess.PIPE,
                                     text=True)
        line = cls.lobby.stdout.readline()
        assert line.startswith("listening on "), line
        port = line.split()[-1]
        cls.games = {name: GameRun(os.path.join(OUT, name), size="320x180") for name in ("Anna", "Bert")}
        cls.finished = {}

        def play(name):
            game = cls.games[name]
            # Level 3 with every tutorial step done: the panel is open to it.
            game.seed_store({"max_level": 3, "tutorial_progress": 13, "shop_page": "elements"})
            cls.finished[name] = game.run(SCRIPT, frames=BATTLE, dumps=[CHOICE, BATTLE], pictures=[CHOICE, BATTLE],
                                          extra=["--lobby", "127.0.0.1:" + port, "--mp-name", name,
                                                 "--draw-all-frames"])

        threads = [threading.Thread(target=play, args=(name,)) for name in cls.games]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    @classmethod
    def tearDownClass(cls):
        cls.lobby.terminate()
        cls.lobby.wait(timeout=10)

    def test_both_runs_play_every_line(self):
        for name, finished in self.finished.items():
            self.assertEqual(finished.returncode, 0, name + ": " + finished.stderr)

    def test_the_host_asks_how_to_play(self):
        for game in self.games.values():
            nodes = game.dump(CHOICE)
            self.assertIsNotNone(find_visible(nodes, "hostDialogs"))
            self.assertIn("QUICK MATCH", [text.upper() for text in visible_texts(nodes)])

    def test_each_plays_the_two_player_battle_against_the_other(self):
        for name, other in (("Anna", "Bert"), ("Bert", "Anna")):
            nodes = self.games[name].dump(BATTLE)
            self.assertEqual(nodes[0]["kind"], "BattleScene", name)
            texts = " ".join(visible_texts(nodes))
            self.assertIn(other, texts, name + " is told whom the lobby found")


if __name__ == "__main__":
    unittest.main()
