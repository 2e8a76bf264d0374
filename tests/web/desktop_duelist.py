#!/usr/bin/env python3
"""A desktop player for the browser's duels: the real desktop game, headless and in real time, signed
in on the shop's game-services panel with its two-player choice open, then told what to do one line
at a time on standard input by the browser test that drives the other side:

  quick           asks for a quick match and plays until its battle runs
  code CODE       joins a friend's private room by its code, likewise
  defend          defends (taps its pathways in turn) until the battle's end popup, then quits

It answers each with one JSON line on standard output ({"battle": texts}, {"end": result, "store":
entries, "applied": packages, "exit": status}) and says {"ready": true} once the choice shows; it
tells {"error": why} and ends when something does not come about.
Usage: desktop_duelist.py --pyravel P --store-tool S --lobby HOST:PORT --name NAME --work DIR --level L
"""
import argparse
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

STEP, BATTLE_STEP = 10, 30
# Where the shop's panel and its choice are, as the desktop's lobby test finds them.
PANEL, CHOICE = 520, 580
MEETING_FRAMES = 90 * 60
BATTLE_FRAMES = 150 * 60


def say(**answer):
    print(json.dumps(answer), flush=True)


class Duelist:
    def __init__(self, args):
        from game_run import GameRun, LiveGame
        from two_player_match import HEIGHT, WIDTH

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
        from game_run import visible_texts
        return self.until(lambda s: "QUICK MATCH" in [t.upper() for t in visible_texts(s)], 600)

    def meet(self, lines):
        from game_run import visible_texts
        for line in lines:
            self.frame += 20
            self.game.send(self.frame, line)
        scene = self.until(lambda s: s[0]["kind"] == "BattleScene", MEETING_FRAMES)
        return visible_texts(scene) if scene else None

    def defend(self):
        from game_run import find_visible
        from two_player_match import defending_taps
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
    for option in ("--pyravel", "--store-tool", "--lobby", "--name", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--level", type=int, default=5)
    args = parser.parse_args()
    os.environ["PYRAVEL_GAME"] = args.pyravel
    os.environ["PYRAVEL_STORE_TOOL"] = args.store_tool
    duelist = Duelist(args)
    try:
        if duelist.open_choice() is None:
            return say(error="the two-player choice did not show")
        say(ready=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["quick"]:
                texts = duelist.meet(["tap button0"])
            elif words[:1] == ["code"] and len(words) == 2:
                # With a friend, then a friend's code.
                texts = duelist.meet(["tap button1", "tap button1", "type " + words[1].lower(), "tap button0"])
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
