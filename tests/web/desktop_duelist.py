#!/usr/bin/env python3
"""A desktop player for the browser's duels: the real desktop game, headless and in real time, signed
in on the shop's game-services panel with its two-player choice open, then told what to do one line
at a time on standard input by the browser test that drives the other side:

  quick           asks for a quick match and plays until its battle runs
  code CODE       joins a friend's private room by its code, likewise
  invite NAME     invites the player of that name, likewise once the invitation is taken
  defend          defends (taps its pathways in turn) until the battle's end popup, then quits
  quit            quits at once, as a player closing the window would

It answers each with one JSON line on standard output ({"battle": texts}, {"end": result, "store":
entries, "applied": packages, "exit": status}) and says {"ready": true} once the choice shows; it
tells {"error": why} and ends when something does not come about.
Usage: desktop_duelist.py --lobby HOST:PORT --name NAME --work DIR --level L, with the game and the
store tool in PYRAVEL_GAME and PYRAVEL_STORE_TOOL (as for the desktop's end-to-end tests).
"""
import argparse
import json
import os
import select
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from game_run import GameRun, LiveGame, find_visible, visible_texts  # noqa: E402
from two_player_match import HEIGHT, WIDTH, defending_taps  # noqa: E402

STEP, BATTLE_STEP = 10, 30
# When the shop's panel has opened, as the desktop's lobby test finds it.
PANEL = 520
MEETING_FRAMES = 90 * 60
BATTLE_FRAMES = 150 * 60


def say(**answer):
    print(json.dumps(answer), flush=True)


class Commands:
    """The lines on standard input, taken as they come, without waiting for one."""

    def __init__(self):
        self.buffer = b""
        self.ended = False

    def next(self):
        """The next whole line; None when none has come yet, "quit" once the input has ended."""
        while b"\n" not in self.buffer:
            if self.ended:
                return "quit"
            if not select.select([0], [], [], 0)[0]:
                return None
            chunk = os.read(0, 4096)
            self.ended = not chunk
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()


class Duelist:
    def __init__(self, args):
        shutil.rmtree(args.work, ignore_errors=True)
        GameRun(args.work).seed_store({"max_level": args.level, "tutorial_progress": 13, "shop_page": "elements"})
        self.trace = os.path.join(args.work, "trace.txt")
        self.game = LiveGame(args.work, frames=PANEL + MEETING_FRAMES + BATTLE_FRAMES + 1000,
                             size="%dx%d" % (WIDTH, HEIGHT),
                             extra=["--lobby", args.lobby, "--mp-name", args.name, "--realtime",
                                    "--mp-trace", self.trace])
        self.frame = 0

    def until(self, condition, frames, step=STEP):
        """Advances the game until condition(scene) holds; the scene then, or None after frames."""
        last = self.frame + frames
        while self.frame < last:
            self.frame += step
            scene = self.game.look(self.frame)
            if condition(scene):
                return scene
        return None

    def open_choice(self):
        # A player past the first battle goes to the shop; there the panel, its sign-in and its entry.
        for frame, line in ((120, "tap startLabel"), (400, "tap gameServices"), (460, "tap gameServices_login"),
                            (PANEL, "tap gameServices_multiplayer")):
            self.game.send(frame, line)
        self.frame = PANEL
        return self.until(lambda s: "QUICK MATCH" in [t.upper() for t in visible_texts(s)], 600)

    def meet(self, lines):
        for line in lines:
            self.frame += 20
            self.game.send(self.frame, line)
        scene = self.until(lambda s: s[0]["kind"] == "BattleScene", MEETING_FRAMES)
        return visible_texts(scene) if scene else None

    def defend(self):
        taps = defending_taps(self.frame + 60, self.frame + BATTLE_FRAMES)
        last = self.frame + BATTLE_FRAMES
        title = None
        while title is None and self.frame < last:
            self.frame += BATTLE_STEP
            while taps and taps[0][0] <= self.frame:
                self.game.send(*taps.pop(0))
            scene = self.game.look(self.frame)
            title = find_visible(scene, "end_title_result")
        return title["text"].strip().lower().rstrip("!") if title else None

    def applied(self):
        try:
            with open(self.trace) as f:
                return sum(1 for line in f if line.split()[1:2] == ["apply"])
        except FileNotFoundError:
            return 0


def main():
    parser = argparse.ArgumentParser()
    for option in ("--lobby", "--name", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--level", type=int, default=5)
    args = parser.parse_args()
    duelist = Duelist(args)
    try:
        if duelist.open_choice() is None:
            return say(error="the two-player choice did not show")
        say(ready=True)
        commands = Commands()
        while True:
            line = commands.next()
            if line is None:
                # Between commands the game goes on, as its player waits.
                duelist.until(lambda scene: True, STEP)
                continue
            words = line.split()
            if words[:1] == ["quick"]:
                texts = duelist.meet(["tap button0"])
            elif words[:1] == ["code"] and len(words) == 2:
                # With a friend, then a friend's code.
                texts = duelist.meet(["tap button1", "tap button1", "type " + words[1].lower(), "tap button0"])
            elif words[:1] == ["invite"] and len(words) >= 2:
                # With a friend, then an invitation by name.
                texts = duelist.meet(["tap button1", "tap button2", "type " + " ".join(words[1:]), "tap button0"])
            elif words[:1] == ["quit"]:
                return say(exit=duelist.game.quit())
            elif words[:1] == ["defend"]:
                result = duelist.defend()
                status = duelist.game.quit()
                return say(end=result, store=duelist.game.store(), applied=duelist.applied(), exit=status)
            else:
                return say(error="unknown command " + line.strip())
            if texts is None:
                return say(error="no battle came")
            say(battle=texts)
    finally:
        if duelist.game.process.poll() is None:
            duelist.game.process.kill()
            duelist.game.process.wait()


if __name__ == "__main__":
    main()
