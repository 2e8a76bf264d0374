"""The game services for real: headless games, pyravel-lobby processes, PostgreSQL and Redis on
loopback, all started here. Two games link to one account with the code one of them shows, and a
game saved on the first loads on the second; a game that signs in while the service is away keeps
everything on its computer, says so, and sends it once when the service is back."""
import os
import plistlib
import re
import shutil
import signal
import time
import unittest

from game_run import GameRun, LiveGame, find_visible, subtree, visible_texts
from service_servers import Postgres, Redis, ServiceLobby, free_port

OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-services")
STEP, MAX_FRAME = 10, 4000
# The code stands after the sentence that says how to use it.
CODE = re.compile(r"ONCE\):\s*([2-9A-HJKMNP-Z]{8})\b")


class GameServices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        os.makedirs(OUT)
        cls.postgres = Postgres()
        cls.redis = Redis()

    @classmethod
    def tearDownClass(cls):
        cls.redis.stop()
        cls.postgres.stop()

    def lobby(self):
        lobby = ServiceLobby(self.redis, self.postgres)
        self.addCleanup(lobby.stop)
        return lobby

    def game(self, name, level, port, first=True):
        folder = os.path.join(OUT, name)
        if first:
            # Every tutorial step done: the panel is open to the player, no guide.
            GameRun(folder).seed_store({"max_level": level, "tutorial_progress": 13, "shop_page": "elements"})
        game = LiveGame(folder, frames=MAX_FRAME, size="1280x720",
                        extra=["--lobby", "127.0.0.1:%d" % port, "--mp-name", name])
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
        """Looks at the game every STEP frames until condition(texts) holds; the texts then (in capitals,
        as the game's font shows them)."""
        texts = ""
        while game.frame_now + STEP < MAX_FRAME:
            game.frame_now += STEP
            texts = " | ".join(visible_texts(game.look(game.frame_now))).upper()
            if condition(texts):
                return texts
        self.fail("%s: not seen by frame %d; the game showed: %s" % (what, MAX_FRAME, texts))

    def tap(self, game, name):
        game.frame_now += 2
        game.send(game.frame_now, "tap " + name)

    def open_panel(self, game):
        game.send(120, "tap startLabel")  # a player past the first battle goes to the shop
        game.send(400, "tap gameServices")
        game.frame_now = 460

    def sign_in(self, game, with_code=None):
        self.tap(game, "gameServices_login")
        self.until(game, lambda t: "NEW ACCOUNT" in t, "the sign-in dialog")
        if with_code is None:
            self.tap(game, "button0")
            return
        self.tap(game, "button1")
        self.until(game, lambda t: "LINK ANOTHER DEVICE" in t, "the code's dialog")
        game.frame_now += 2
        game.send(game.frame_now, "type " + with_code)
        self.tap(game, "button0")

    def until_panel_says(self, game, login, account):
        """Looks until the panel's login entry and the line above it read these (in capitals)."""
        shown = None
        while game.frame_now + STEP < MAX_FRAME:
            game.frame_now += STEP
            nodes = game.look(game.frame_now)
            entry, line = find_visible(nodes, "gameServices_login"), find_visible(nodes, "gameServices_account")
            label = [node["text"].upper() for node in subtree(nodes, entry) if "text" in node] if entry else [None]
            shown = (label[0], line["text"].upper() if line else None)
            if shown == (login, account):
                return
        self.fail("the panel showed %s by frame %d, not %s" % (shown, MAX_FRAME, (login, account)))

    def account_file(self, game):
        return os.path.join(game.data, "account.txt")

    def wait_for_account(self, game):
        self.until(game, lambda t: os.path.exists(self.account_file(game)), "the account on this device")

    def test_a_game_saved_on_one_computer_loads_on_another_linked_by_a_code(self):
        east, west = self.lobby(), self.lobby()
        ann = self.game("Ann", 7, east.port)
        self.open_panel(ann)
        self.sign_in(ann)
        self.wait_for_account(ann)
        with open(self.account_file(ann)) as f:
            secret = f.read().split("\n")[1]
        self.assertEqual(os.stat(self.account_file(ann)).st_mode & 0o077, 0, "the secret is the player's alone")

        self.tap(ann, "gameServices_snapshots")
        self.until(ann, lambda t: "SAVED GAMES" in t and "SAVE |" in t, "the saved games")
        self.tap(ann, "button0")
        self.until(ann, lambda t: "SAVED." in t, "the service's word that it saved")
        self.tap(ann, "button0")
        self.tap(ann, "gameServices_login")
        self.until(ann, lambda t: "SIGNED IN AS ANN" in t, "the account's dialog")
        self.tap(ann, "button0")
        shown = self.until(ann, lambda t: CODE.search(t) is not None, "the code to link a device")
        code = CODE.search(shown).group(1)
        self.tap(ann, "button0")

        bert = self.game("Bert", 3, west.port)
        self.open_panel(bert)
        self.sign_in(bert, with_code=code)
        self.wait_for_account(bert)
        with open(self.account_file(bert)) as f:
            account, bert_secret, name = f.read().split("\n")[:3]
        self.assertEqual(name, "Ann", "the linked device plays as the account")
        self.until_panel_says(bert, "SIGN OUT", "SIGNED IN AS ANN")
        self.assertNotEqual(bert_secret, secret, "each device has a secret of its own")

        self.tap(bert, "gameServices_snapshots")
        listed = self.until(bert, lambda t: "LOAD 1" in t, "the account's saved games")
        self.assertIn("LEVEL 7", listed)
        self.tap(bert, "button1")
        self.until(bert, lambda t: "YOUR SAVED GAME WAS LOADED" in t, "the game's word that it loaded")
        # Signing out forgets the secret on this computer only: the other one still reaches the account.
        self.tap(bert, "button0")
        # The game starts again from its menu with the loaded store.
        self.until(bert, lambda t: "TAP TO START" in t, "the menu")
        self.tap(bert, "startLabel")
        self.until(bert, lambda t: "LEVEL 7" in t, "the shop with the loaded level")
        bert.frame_now += 60
        self.tap(bert, "gameServices")
        bert.frame_now += 60
        self.tap(bert, "gameServices_login")
        self.until(bert, lambda t: "SIGNED IN AS ANN" in t, "the account's dialog")
        self.tap(bert, "button1")
        self.until(bert, lambda t: not os.path.exists(self.account_file(bert)), "this device signed out")
        self.assertEqual(bert.quit(), 0)
        self.assertEqual(bert.store()["max_level"], 7, "the saved game replaced the second computer's store")
        self.tap(ann, "gameServices_snapshots")
        self.until(ann, lambda t: "LOAD 1" in t, "the saved games, still there for the first computer")
        self.assertEqual(ann.quit(), 0)

    def test_a_device_the_service_no_longer_knows_is_shown_signed_out(self):
        lobby = self.lobby()
        dora = self.game("Dora", 4, lobby.port)
        self.open_panel(dora)
        self.sign_in(dora)
        self.wait_for_account(dora)
        self.until_panel_says(dora, "SIGN OUT", "SIGNED IN AS DORA")
        self.assertEqual(dora.quit(), 0)
        # A secret the service never gave out, as when the account was removed on the service.
        with open(self.account_file(dora)) as f:
            account, _, name = f.read().split("\n")[:3]
        with open(self.account_file(dora), "w") as f:
            f.write("%s\n%s\n%s\n" % (account, "0" * 32, name))

        again = self.game("Dora", 4, lobby.port, first=False)
        self.open_panel(again)
        # The shop's visit sends what waits; the refusal signs this device out, and the panel says so.
        self.until_panel_says(again, "SIGN IN", "NOT SIGNED IN")
        self.assertFalse(os.path.exists(self.account_file(again)))
        self.assertEqual(again.quit(), 0)

    def sign_in_while_away(self, name):
        """Signs in while nothing answers: the game keeps everything here and wants an account later."""
        away = free_port()  # nothing listens there
        game = self.game(name, 5, away)
        self.open_panel(game)
        self.tap(game, "gameServices_login")
        self.until(game, lambda t: "CANNOT BE REACHED" in t, "the word that the service is away")
        self.tap(game, "button0")
        self.until(game, lambda t: os.path.exists(os.path.join(game.data, "services-outbox.plist")), "the outbox")
        self.assertFalse(os.path.exists(self.account_file(game)))
        self.assertEqual(game.quit(), 0)

    def test_signing_out_while_the_wanted_account_is_being_made_keeps_the_device_signed_out(self):
        self.sign_in_while_away("Finn")
        names = int(self.redis.cli("HLEN", "pyravel:services:names"))
        lobby = self.lobby()
        # Held still, the service takes the shop's request for the account but answers it only later.
        os.kill(lobby.process.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, lobby.process.pid, signal.SIGCONT)
        again = self.game("Finn", 5, lobby.port, first=False)
        self.open_panel(again)
        self.until_panel_says(again, "SIGN OUT", "SIGNED IN AS FINN")
        self.tap(again, "gameServices_login")
        self.until_panel_says(again, "SIGN IN", "NOT SIGNED IN")
        os.kill(lobby.process.pid, signal.SIGCONT)
        deadline = time.monotonic() + 30
        while int(self.redis.cli("HLEN", "pyravel:services:names")) == names and time.monotonic() < deadline:
            again.frame_now += STEP
            again.look(again.frame_now)
        self.assertEqual(int(self.redis.cli("HLEN", "pyravel:services:names")), names + 1,
                         "the late request was served")
        # Its answer reaches the game after the player signed out: the device stays signed out.
        for _ in range(30):
            again.frame_now += STEP
            again.look(again.frame_now)
        self.assertFalse(os.path.exists(self.account_file(again)))
        self.until_panel_says(again, "SIGN IN", "NOT SIGNED IN")
        self.assertEqual(again.quit(), 0)

    def test_progress_recorded_while_the_service_is_away_is_sent_once_it_is_back(self):
        self.sign_in_while_away("Cleo")
        self.assertEqual(self.redis.cli("ZCARD", "pyravel:services:board"), "0")

        # The service is back: the next visit to the shop makes the account and sends the level.
        lobby = self.lobby()
        again = self.game("Cleo", 5, lobby.port, first=False)
        self.open_panel(again)
        self.wait_for_account(again)
        with open(self.account_file(again)) as f:
            account = f.read().split("\n")[0]
        deadline = time.monotonic() + 30
        while self.redis.cli("ZSCORE", "pyravel:services:board", account) == "" and time.monotonic() < deadline:
            again.frame_now += STEP
            again.look(again.frame_now)
        self.assertEqual(self.redis.cli("HGET", "pyravel:services:names", account), "Cleo")
        self.assertEqual(int(float(self.redis.cli("ZSCORE", "pyravel:services:board", account))) >> 32, 5)
        self.assertEqual(again.quit(), 0)
        with open(os.path.join(again.data, "services-outbox.plist"), "rb") as f:
            outbox = plistlib.load(f)
        self.assertEqual((outbox["level"], outbox["wants_account"]), (0, False), "sent once, then taken out")


if __name__ == "__main__":
    unittest.main()
