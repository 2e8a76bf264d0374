"""The game services for real: headless games, pyravel-lobby processes, PostgreSQL and Redis on
loopback, all started here. Two games link to one account with the code one of them shows, and a
game saved on the first loads on the second; a game that signs in while the service is away keeps
everything on its computer, says so, and sends it once when the service is back."""
import os
import plistlib
import shutil
import signal
import time
import unittest

from service_servers import Postgres, Redis, ServiceLobby, free_port
from services_game import STEP, ServicesGame

OUT = os.environ.get("PYRAVEL_E2E_OUT", "/tmp/pyravel-e2e-services")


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
        game = ServicesGame(OUT, name, level, port, first)
        self.addCleanup(game.end)
        return game

    def test_a_game_saved_on_one_computer_loads_on_another_linked_by_a_code(self):
        east, west = self.lobby(), self.lobby()
        ann = self.game("Ann", 7, east.port)
        ann.open_panel()
        ann.sign_in()
        ann.wait_for_account()
        secret = ann.account()[1]
        self.assertEqual(os.stat(ann.account_file()).st_mode & 0o077, 0, "the secret is the player's alone")

        ann.save_on_service()
        code = ann.link_code("Ann")

        bert = self.game("Bert", 3, west.port)
        bert.open_panel()
        bert.sign_in(with_code=code)
        bert.wait_for_account()
        account, bert_secret, name = bert.account()
        self.assertEqual(name, "Ann", "the linked device plays as the account")
        bert.until_panel_says("SIGN OUT", "SIGNED IN AS ANN")
        self.assertNotEqual(bert_secret, secret, "each device has a secret of its own")

        bert.tap("gameServices_snapshots")
        listed = bert.until(lambda t: "LOAD 1" in t, "the account's saved games")
        self.assertIn("LEVEL 7", listed)
        bert.tap("button1")
        bert.until(lambda t: "YOUR SAVED GAME WAS LOADED" in t, "the game's word that it loaded")
        # Signing out forgets the secret on this computer only: the other one still reaches the account.
        bert.tap("button0")
        # The game starts again from its menu with the loaded store.
        bert.until(lambda t: "TAP TO START" in t, "the menu")
        bert.tap("startLabel")
        bert.until(lambda t: "LEVEL 7" in t, "the shop with the loaded level")
        bert.frame_now += 60
        bert.tap("gameServices")
        bert.frame_now += 60
        bert.tap("gameServices_login")
        bert.until(lambda t: "SIGNED IN AS ANN" in t, "the account's dialog")
        bert.tap("button1")
        bert.until(lambda t: not os.path.exists(bert.account_file()), "this device signed out")
        self.assertEqual(bert.quit(), 0)
        self.assertEqual(bert.store()["max_level"], 7, "the saved game replaced the second computer's store")
        ann.tap("gameServices_snapshots")
        ann.until(lambda t: "LOAD 1" in t, "the saved games, still there for the first computer")
        self.assertEqual(ann.quit(), 0)

    def test_a_device_the_service_no_longer_knows_is_shown_signed_out(self):
        lobby = self.lobby()
        dora = self.game("Dora", 4, lobby.port)
        dora.open_panel()
        dora.sign_in()
        dora.wait_for_account()
        dora.until_panel_says("SIGN OUT", "SIGNED IN AS DORA")
        self.assertEqual(dora.quit(), 0)
        # A secret the service never gave out, as when the account was removed on the service.
        account, _, name = dora.account()
        with open(dora.account_file(), "w") as f:
            f.write("%s\n%s\n%s\n" % (account, "0" * 32, name))

        again = self.game("Dora", 4, lobby.port, first=False)
        again.open_panel()
        # The shop's visit sends what waits; the refusal signs this device out, and the panel says so.
        again.until_panel_says("SIGN IN", "NOT SIGNED IN")
        self.assertFalse(os.path.exists(again.account_file()))
        self.assertEqual(again.quit(), 0)

    def sign_in_while_away(self, name):
        """Signs in while nothing answers: the game keeps everything here and wants an account later."""
        away = free_port()  # nothing listens there
        game = self.game(name, 5, away)
        game.open_panel()
        game.tap("gameServices_login")
        game.until(lambda t: "CANNOT BE REACHED" in t, "the word that the service is away")
        game.tap("button0")
        game.until(lambda t: os.path.exists(os.path.join(game.data, "services-outbox.plist")), "the outbox")
        self.assertFalse(os.path.exists(game.account_file()))
        self.assertEqual(game.quit(), 0)

    def test_signing_out_while_the_wanted_account_is_being_made_keeps_the_device_signed_out(self):
        self.sign_in_while_away("Finn")
        names = int(self.redis.cli("HLEN", "pyravel:services:names"))
        lobby = self.lobby()
        # Held still, the service takes the shop's request for the account but answers it only later.
        os.kill(lobby.process.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, lobby.process.pid, signal.SIGCONT)
        again = self.game("Finn", 5, lobby.port, first=False)
        again.open_panel()
        again.until_panel_says("SIGN OUT", "SIGNED IN AS FINN")
        again.tap("gameServices_login")
        again.until_panel_says("SIGN IN", "NOT SIGNED IN")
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
        self.assertFalse(os.path.exists(again.account_file()))
        again.until_panel_says("SIGN IN", "NOT SIGNED IN")
        self.assertEqual(again.quit(), 0)

    def test_progress_recorded_while_the_service_is_away_is_sent_once_it_is_back(self):
        self.sign_in_while_away("Cleo")
        self.assertEqual(self.redis.cli("ZCARD", "pyravel:services:board"), "0")

        # The service is back: the next visit to the shop makes the account and sends the level.
        lobby = self.lobby()
        again = self.game("Cleo", 5, lobby.port, first=False)
        again.open_panel()
        again.wait_for_account()
        account = again.account()[0]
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
