"""A headless game on the game services' panel, played as a person would: it looks at the scene every
few frames and taps what it needs (signing in, a new account or a code, saved games, the link code)."""
import os
import re

from game_run import GameRun, LiveGame, find_visible, subtree, visible_texts

STEP, MAX_FRAME = 10, 4000
# The code stands after the sentence that says how to use it.
CODE = re.compile(r"ONCE\):\s*([2-9A-HJKMNP-Z]{8})\b")


class ServicesGame(LiveGame):
    """One game with the lobby at port, in folder/NAME; a first run starts from a store at the level
    with every tutorial step done (the panel open to the player, no guide)."""

    def __init__(self, folder, name, level, port, first=True):
        folder = os.path.join(folder, name)
        if first:
            GameRun(folder).seed_store({"max_level": level, "tutorial_progress": 13, "shop_page": "elements"})
        super().__init__(folder, frames=MAX_FRAME, size="1280x720",
                         extra=["--lobby", "127.0.0.1:%d" % port, "--mp-name", name])
        self.frame_now = 0

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
        if not self.stderr.closed:
            self.stderr.close()

    def until(self, condition, what):
        """Looks at the game every STEP frames until condition(texts) holds; the texts then (in capitals,
        as the game's font shows them)."""
        texts = ""
        while self.frame_now + STEP < MAX_FRAME:
            self.frame_now += STEP
            texts = " | ".join(visible_texts(self.look(self.frame_now))).upper()
            if condition(texts):
                return texts
        raise AssertionError("%s: not seen by frame %d; the game showed: %s" % (what, MAX_FRAME, texts))

    def tap(self, name):
        self.frame_now += 2
        self.send(self.frame_now, "tap " + name)

    def open_panel(self):
        self.send(120, "tap startLabel")  # a player past the first battle goes to the shop
        self.send(400, "tap gameServices")
        self.frame_now = 460

    def sign_in(self, with_code=None):
        self.tap("gameServices_login")
        self.until(lambda t: "NEW ACCOUNT" in t, "the sign-in dialog")
        if with_code is None:
            self.tap("button0")
            return
        self.tap("button1")
        self.until(lambda t: "LINK ANOTHER DEVICE" in t, "the code's dialog")
        self.frame_now += 2
        self.send(self.frame_now, "type " + with_code)
        self.tap("button0")

    def until_panel_says(self, login, account):
        """Looks until the panel's login entry and the line above it read these (in capitals)."""
        shown = None
        while self.frame_now + STEP < MAX_FRAME:
            self.frame_now += STEP
            nodes = self.look(self.frame_now)
            entry, line = find_visible(nodes, "gameServices_login"), find_visible(nodes, "gameServices_account")
            label = [node["text"].upper() for node in subtree(nodes, entry) if "text" in node] if entry else [None]
            shown = (label[0], line["text"].upper() if line else None)
            if shown == (login, account):
                return
        raise AssertionError("the panel showed %s by frame %d, not %s" % (shown, MAX_FRAME, (login, account)))

    def account_file(self):
        return os.path.join(self.data, "account.txt")

    def wait_for_account(self):
        self.until(lambda t: os.path.exists(self.account_file()), "the account on this device")

    def account(self):
        """The account's id, this device's secret and the account's name."""
        with open(self.account_file()) as f:
            return f.read().split("\n")[:3]

    def save_on_service(self):
        self.tap("gameServices_snapshots")
        self.until(lambda t: "SAVED GAMES" in t and "SAVE |" in t, "the saved games")
        self.tap("button0")
        self.until(lambda t: "SAVED." in t, "the service's word that it saved")
        self.tap("button0")

    def link_code(self, account_name):
        """Asks for a code to link another device to the account of that name; the code shown."""
        self.tap("gameServices_login")
        self.until(lambda t: "SIGNED IN AS " + account_name.upper() in t, "the account's dialog")
        self.tap("button0")
        shown = self.until(lambda t: CODE.search(t) is not None, "the code to link a device")
        self.tap("button0")
        return CODE.search(shown).group(1)
