"""Starts from one signed-in data folder, headless, as a player goes about them: the services panel
says the player is signed in, and as whom, at every start and on every way into the shop (from the
title, after the shop was built again in another language, after a second visit); the login entry
then signs out, and at the next start it signs in again."""
import os
import shutil
import unittest

from game_run import GameRun, LiveGame, find_visible, subtree

OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-signed-in-starts")
STEP, MAX_FRAMES = 10, 6000
STARTS = 3
# What the local stand-in keeps for a player who signed in on this computer.
SIGNED_IN = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>signed_in</key><true/></dict></plist>
"""


class SignedInStarts(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(OUT, ignore_errors=True)
        run = GameRun(OUT)
        run.seed_store({"max_level": 7, "tutorial_progress": 13, "shop_page": "elements"})
        with open(os.path.join(run.data, "gameservices.plist"), "w") as f:
            f.write(SIGNED_IN)

    def start(self):
        game = LiveGame(OUT, frames=MAX_FRAMES, extra=["--mp-name", "Ann"])
        self.addCleanup(self.end, game)
        game.frame_now = 0
        return game

    @staticmethod
    def end(game):
        if game.process.poll() is None:
            game.process.kill()
            game.process.wait(timeout=30)
        if not game.stderr.closed:
            game.stderr.close()

    def until(self, game, condition, what):
        """Looks every STEP frames until condition(nodes) holds; the nodes then."""
        while game.frame_now + STEP < MAX_FRAMES:
            game.frame_now += STEP
            nodes = game.look(game.frame_now)
            if condition(nodes):
                return nodes
        self.fail("%s: not seen by frame %d" % (what, MAX_FRAMES))

    def tap(self, game, name, until=None, what=""):
        """Taps the node once it is there, again every half second (a scene ignores taps while it
        comes in) until condition(nodes) holds; the nodes then."""
        until = until or (lambda nodes: True)
        while game.frame_now + 30 < MAX_FRAMES:
            nodes = self.until(game, lambda nodes: find_visible(nodes, name) is not None, name)
            game.frame_now += 2
            game.send(game.frame_now, "tap " + name)
            for _ in range(3):
                game.frame_now += STEP
                nodes = game.look(game.frame_now)
                if until(nodes):
                    return nodes
        self.fail("%s: not seen by frame %d" % (what or name, MAX_FRAMES))

    @staticmethod
    def panel(nodes):
        """What the panel's login entry and the line above it say, in capitals."""
        entry, line = find_visible(nodes, "gameServices_login"), find_visible(nodes, "gameServices_account")
        label = [node["text"].upper() for node in subtree(nodes, entry) if "text" in node] if entry else [None]
        return label[0], line["text"].upper() if line else None

    def expect_panel(self, game, shown, where):
        """Opens the panel from the shop and waits for it to settle on what it says."""
        self.tap(game, "gameServices", lambda nodes: self.panel(nodes)[0] is not None, "the panel " + where)
        game.frame_now += 40  # shown and done with its animation
        self.assertEqual(self.panel(game.look(game.frame_now)), shown, where)

    def close_panel(self, game):
        self.tap(game, "gameServices_ok", lambda nodes: find_visible(nodes, "gameServices_ok") is None)

    def leave_title(self, game):
        self.tap(game, "startLabel", lambda nodes: find_visible(nodes, "startLabel") is None)

    def choose_next_language(self, game):
        self.tap(game, "settingsButton", lambda nodes: find_visible(nodes, "settings_language") is not None)
        # The shop is built again in the language chosen, without the settings open.
        self.tap(game, "settings_language", lambda nodes: find_visible(nodes, "settings_language") is None)

    def test_every_start_and_every_way_into_the_shop_shows_who_is_signed_in(self):
        signed_in = ("SIGN OUT", "SIGNED IN AS ANN")
        for start in range(STARTS):
            game = self.start()
            self.leave_title(game)
            self.expect_panel(game, signed_in, "at start %d" % (start + 1))
            self.close_panel(game)
            self.assertEqual(game.quit(), 0)

        game = self.start()
        self.leave_title(game)
        self.expect_panel(game, signed_in, "from the title")
        self.close_panel(game)
        self.choose_next_language(game)  # "as the system" to English
        self.choose_next_language(game)  # to German
        self.expect_panel(game, ("ABMELDEN", "ANGEMELDET ALS ANN"), "in the shop built again in German")
        self.close_panel(game)
        game.frame_now += 2
        game.send(game.frame_now, "key back")
        self.leave_title(game)
        self.expect_panel(game, ("ABMELDEN", "ANGEMELDET ALS ANN"), "on the second visit")
        # The entry does what it says: it signs out, and the panel says so.
        self.tap(game, "gameServices_login", lambda nodes: self.panel(nodes) == ("ANMELDEN", "NICHT ANGEMELDET"),
                 "signed out")
        self.close_panel(game)
        self.choose_next_language(game)  # back to "as the system", which the test runs as English
        self.assertEqual(game.quit(), 0)

        game = self.start()
        self.leave_title(game)
        self.expect_panel(game, ("SIGN IN", "NOT SIGNED IN"), "at the start after signing out")
        self.tap(game, "gameServices_login", lambda nodes: self.panel(nodes) == signed_in, "signed in again")
        self.assertEqual(game.quit(), 0)


if __name__ == "__main__":
    unittest.main()
