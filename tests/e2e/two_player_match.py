#!/usr/bin/env python3
"""Two real game processes play one two-player match on loopback, headless and scripted.

Each process starts at the title with a player who has reached the shop, opens the shop's
game-services panel and starts a two-player game: the first one waits for the other (--mp-listen),
the second connects to it, directly or through the UDP impairment relay. The listening side
defends (it taps its pathways in turn), the connecting side stands idle, so the idle side loses.
Both write a match trace (--mp-trace); this driver reads the traces and checks that both ended,
that the results agree, and that after every package the receiver's mirror digest equals the
sender's digest for that package. Faults: the connecting process killed or cut off mid-battle,
garbage datagrams at the listening process, the connecting side's window losing the focus for 20 s
(another window clicked, the window minimised for a while) mid-battle. Prints one JSON line of figures per run.

Each run makes one connection attempt, as over a poor line it has to hold by itself, and checks its
timings: both battles start within CONNECT_LIMIT seconds, a match ends within MATCH_LIMIT; the
loser's "battleLost" reaches the winner, whose popup shows within MESSAGE_LIMIT_MS of the loser's
fall; both sides lose only when the second fall came within MESSAGE_LIMIT_MS of the first (before
the first one's "battleLost" could arrive); a killed or cut-off peer ends the defender's battle
within ABORT_LIMIT_MS; garbage datagrams grow the listening process by at most GARBAGE_GROWTH_KIB.
"""

import argparse
import json
import os
import random
import re
import signal
import socket
import subprocess
import sys
import time

from draw_call_bound import MAX_DRAW_CALLS, busiest, frames_of

WIDTH, HEIGHT = 960, 540
FPS = 60
# Where the English shop puts its entries at 960 x 540 (design coordinates, y up).
TITLE_TAP = (480, 270)
ONLINE_BUTTON = (397, 497)
TWO_PLAYERS_ENTRY = (480, 353)
# Pathway centres at 960 x 540, top to bottom; a tap right of the elements fires one.
PATHWAY_Y = (358, 290, 222, 154)
PATHWAY_TAP_X = 420
MAX_FRAMES = 6 * 60 * FPS
# Wall-clock bounds of one run, in seconds.
CONNECT_LIMIT = 60
MATCH_LIMIT = 330
# What "battleLost" may take over the poorest line: its delay and a few resends, each within a second.
MESSAGE_LIMIT_MS = 3000
GARBAGE_GROWTH_KIB = 1024
AFTER_END = 5
# Aborted within the silence limit plus the link's own peer timeout, with room for a slow machine.
ABORT_LIMIT_MS = 25000
SHOT_EVERY = 60
# The idle side clicks another window a few seconds into the battle and comes back 20 s later; for
# a part of that time its window is minimised too.
FOCUS_LOST_AT = 800
FOCUS_LOST_FRAMES = 20 * FPS
HIDDEN_AT, SHOWN_AT = 1000, 1400

STORE_FILE = "com.vorn.pyravel.gamedata"
STORE_LEVEL = 5
STORE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
<key>max_level</key><integer>%d</integer>
<key>tutorial_progress</key><integer>13</integer>
</dict>
</plist>
""" % STORE_LEVEL
SIGNED_IN = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
<key>signed_in</key><true/>
</dict>
</plist>
"""


def fail(message):
    print("two_player_match: " + message, file=sys.stderr)
    sys.exit(1)


def tap(lines, frame, point):
    lines.append("%d touch-down 0 %d %d" % (frame, point[0], point[1]))
    lines.append("%d touch-up 0 %d %d" % (frame + 3, point[0], point[1]))


def defending_taps(first, last):
    """Every pathway in turn, a little faster than the element cooldown allows, from frame first to
    frame last: (frame, script line) pairs at WIDTH x HEIGHT."""
    taps = []
    for k, frame in enumerate(range(first, last, 9)):
        point = (PATHWAY_TAP_X, PATHWAY_Y[k % 4])
        taps += [(frame, "touch-down 0 %d %d" % point), (frame + 3, "touch-up 0 %d %d" % point)]
    return taps


def script(connect_frame, defend, focus_lost):
    lines = []
    tap(lines, 60, TITLE_TAP)
    tap(lines, 300, ONLINE_BUTTON)
    tap(lines, connect_frame, TWO_PLAYERS_ENTRY)
    if defend:
        lines += ["%d %s" % line for line in defending_taps(connect_frame + 120, MAX_FRAMES)]
    if focus_lost:
        lines += ["%d window focus-lost" % FOCUS_LOST_AT, "%d window hidden" % HIDDEN_AT,
                  "%d window shown" % SHOWN_AT, "%d window focus-gained" % (FOCUS_LOST_AT + FOCUS_LOST_FRAMES)]
    return "\n".join(lines) + "\n"


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class MatchTrace:
    """The lines one game wrote with --mp-trace: "MILLISECONDS EVENT DETAILS...", split in words."""

    def __init__(self, name, trace):
        self.name = name
        self.trace = trace

    def lines(self):
        try:
            with open(self.trace) as f:
                return [line.split() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def first(self, event):
        return next((line for line in self.lines() if line[1] == event), None)


class Side(MatchTrace):
    def __init__(self, folder, args, name, defend, options, focus_lost=False):
        self.dir = os.path.join(folder, name)
        MatchTrace.__init__(self, name, os.path.join(self.dir, "trace.txt"))
        self.data = os.path.join(self.dir, "data")
        self.shots = os.path.join(self.dir, "shots")
        self.stats = os.path.join(self.dir, "stats.jsonl")
        os.makedirs(self.data)
        store = os.path.join(self.data, STORE_FILE)
        with open(store, "w") as f:
            f.write(STORE)
        subprocess.run([args.store_tool, "sign", store], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(self.data, "gameservices.plist"), "w") as f:
            f.write(SIGNED_IN)
        script_file = os.path.join(self.dir, "script.txt")
        with open(script_file, "w") as f:
            f.write(script(340 if defend else 400, defend, focus_lost))
        shots = ",".join(str(frame) for frame in range(SHOT_EVERY, MAX_FRAMES, SHOT_EVERY))
        command = [args.pyravel, "--headless", "--realtime", "--size", "%dx%d" % (WIDTH, HEIGHT),
                   "--lang", "en", "--data-dir", self.data, "--frames", str(MAX_FRAMES),
                   "--script", script_file, "--screenshot-at", shots, "--screenshot-dir", self.shots,
                   "--mp-name", name, "--mp-trace", self.trace, "--stats", self.stats] + options
        self.log = open(os.path.join(self.dir, "log.txt"), "w")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        return self.process.returncode

    def rss_kib(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            match = re.search(r"VmRSS:\s+(\d+)", f.read())
        return int(match.group(1)) if match else 0


def wait_until(condition, seconds, sides):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        if all(side.process.poll() is not None for side in sides):
            return condition()
        time.sleep(0.2)
    return False


def compare_mirror(sender, receiver):
    """Pairs each package the receiver applied with the one the sender sent (by the hash of its
    bytes, in order, as packages may be lost) and lists those after which the digests differ."""
    sent = [(line[3], line[4]) for line in sender.lines() if line[1] == "send"]
    applied = [(line[2], line[3]) for line in receiver.lines() if line[1] == "apply"]
    mismatches = []
    position = 0
    for package, digest in applied:
        index = next((i for i in range(position, len(sent)) if sent[i][0] == package), None)
        if index is None:
            mismatches.append(package + " never sent after the previous one")
            continue
        if sent[index][1] != digest:
            mismatches.append(package)
        position = index + 1
    return len(sent), len(applied), mismatches


def judge_exchange(traces, figures):
    """Adds each end's result and each direction's package counts to the figures; says what is
    wrong with the mirrors, or returns None."""
    popups = {trace.name: trace.first("popup") for trace in traces}
    figures["results"] = {name: popup[2] if popup else None for name, popup in popups.items()}
    for sender, receiver in (traces, traces[::-1]):
        sent, applied, mismatches = compare_mirror(sender, receiver)
        figures[sender.name + "->" + receiver.name] = {"sent": sent, "applied": applied,
                                                       "mismatches": len(mismatches)}
        if mismatches:
            return "mirror of %s at %s differs after packages %s" % (sender.name, receiver.name, mismatches[:10])
    return None


def judge_ending(traces, figures):
    """For a match played to its end (after judge_exchange): one lost and the other won, or both
    lost within the message delay; adds the battle's length and the time from the loser's fall to
    the winner's popup. Says what is wrong, or returns None."""
    results = sorted(figures["results"].values(), key=str)
    if results not in (["lost", "won"], ["lost", "lost"]):
        return "results do not agree: %s" % figures["results"]
    for trace in traces:
        if trace.first("apply") is None:
            return "%s applied no package" % trace.name
    lost = sorted((trace for trace in traces if trace.first("end")[2] == "lost"),
                  key=lambda trace: int(trace.first("end")[0]))
    winners = [trace for trace in traces if trace.first("popup")[2] == "won"]
    if winners:
        figures["fallToWinnerPopupMs"] = int(winners[0].first("popup")[0]) - int(lost[0].first("end")[0])
        if figures["fallToWinnerPopupMs"] > MESSAGE_LIMIT_MS:
            return "the winner's popup came %d ms after the loser's fall" % figures["fallToWinnerPopupMs"]
    else:
        figures["betweenFallsMs"] = int(lost[1].first("end")[0]) - int(lost[0].first("end")[0])
        if figures["betweenFallsMs"] > MESSAGE_LIMIT_MS:
            return "both lost, %d ms apart: the first fall's battleLost should have come first" % (
                figures["betweenFallsMs"])
    figures["battleSeconds"] = (int(lost[0].first("end")[0]) - int(lost[0].first("start")[0])) / 1000
    return None


def judge_draw_calls(sides, figures):
    """The shop with its game-services panel open, and the two-player battle with its end popup,
    stay within the draw-call bound."""
    for scene in ("ShopScene", "BattleScene"):
        for side in sides:
            frame = busiest(frames_of(side.stats, scene))
            if frame is None:
                return "%s showed no %s" % (side.name, scene)
            figures.setdefault("maxDrawCalls", {}).setdefault(scene, {})[side.name] = frame["drawCalls"]
            if frame["drawCalls"] > MAX_DRAW_CALLS:
                return "%s's %s needed %d draw calls at frame %d (bound %d)" % (
                    side.name, scene, frame["drawCalls"], frame["frame"], MAX_DRAW_CALLS)
    return None


def judge_rewards(results, stores, level):
    """What each player's store holds after a match played to its end: a win is counted and paid two
    gems, a loss neither, and no two-player battle changes the level the store had before. Says what
    is wrong, or None."""
    for name, result in results.items():
        store = stores[name]
        won = 1 if result == "won" else 0
        held = {"wins": store.get("num_won_mp_battles", 0), "gems": store.get("num_gems", 0),
                "level": store.get("max_level")}
        wanted = {"wins": won, "gems": 2 * won, "level": level}
        if held != wanted:
            return "%s %s, and the store holds %s instead of %s" % (name, result, held, wanted)
    return None


def stored_entries(store_tool, data):
    """The store's entries in a game's data folder, as the store tool shows them."""
    shown = subprocess.run([store_tool, "show", os.path.join(data, STORE_FILE)], capture_output=True,
                           text=True, check=True)
    return json.loads(shown.stdout)


def send_garbage(port, seed):
    generator = random.Random(seed)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        for _ in range(200):
            size = generator.choice([1, 4, 12, 48, 300, 1400, 4000])
            sender.sendto(bytes(generator.getrandbits(8) for _ in range(size)), ("127.0.0.1", port))
        for _ in range(20):
            sender.sendto(b"\xff" * 65000, ("127.0.0.1", port))


def start_processes(args):
    """The relay (or none) and both games."""
    folder = args.work
    port = free_udp_port()
    relay = None
    peer_port = port
    if args.relay:
        relay = subprocess.Popen([args.relay, "--target", str(port), "--seed", str(args.seed),
                                  "--loss", str(args.loss), "--delay", str(args.delay),
                                  "--jitter", str(args.jitter), "--duplicate", str(args.duplicate),
                                  "--reorder", str(args.reorder)],
                                 stdout=subprocess.PIPE, text=True)
        peer_port = int(relay.stdout.readline())
    defender = Side(folder, args, "Anna", True, ["--mp-listen", "--mp-port", str(port)])
    idle = Side(folder, args, "Bert", False, ["--mp-host", "127.0.0.1", "--mp-port", str(peer_port)],
                args.fault == "focus")
    return relay, [defender, idle], port


def play(args, relay, sides, figures):
    """From the start of both battles to their ends (or the fault and the defender's end)."""
    defender, idle = sides
    if args.fault in ("kill", "cut"):
        time.sleep(15)
        struck = time.monotonic_ns() // 1000000
        if args.fault == "kill":
            idle.process.kill()
        else:
            relay.send_signal(signal.SIGUSR1)
        if not wait_until(lambda: defender.first("popup"), ABORT_LIMIT_MS / 1000, sides):
            fail("the defender did not end after the %s" % args.fault)
        figures["strikeToPopupMs"] = int(defender.first("popup")[0]) - struck
    elif not wait_until(lambda: all(side.first("popup") for side in sides), MATCH_LIMIT, sides):
        fail("the match did not end in time (see %s)" % args.work)
    time.sleep(AFTER_END)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pyravel", required=True)
    parser.add_argument("--store-tool", required=True)
    parser.add_argument("--relay")
    parser.add_argument("--work", required=True)
    parser.add_argument("--fault", choices=["none", "kill", "cut", "garbage", "focus"], default="none")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--loss", type=float, default=0.0)
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--jitter", type=float, default=0.0)
    parser.add_argument("--duplicate", type=float, default=0.0)
    parser.add_argument("--reorder", type=float, default=0.0)
    args = parser.parse_args()
    if os.path.exists(args.work):
        subprocess.run(["rm", "-rf", args.work], check=True)
    os.makedirs(args.work)

    figures = {"fault": args.fault, "loss": args.loss, "delay": args.delay, "jitter": args.jitter,
               "duplicate": args.duplicate, "reorder": args.reorder, "seed": args.seed}
    relay, sides, port = start_processes(args)
    defender, idle = sides
    try:
        if args.fault == "garbage":
            # The listening process, waiting in the shop, gets junk from a stranger first.
            time.sleep(8)
            before = defender.rss_kib()
            send_garbage(port, args.seed)
            growth = defender.rss_kib() - before
            if growth > GARBAGE_GROWTH_KIB:
                fail("garbage datagrams grew the listening process by %d KiB" % growth)
        started = wait_until(lambda: all(side.first("start") for side in sides), CONNECT_LIMIT, sides)
        if started:
            play(args, relay, sides, figures)
    finally:
        statuses = [side.stop() for side in sides]
        if relay:
            relay.send_signal(signal.SIGTERM)
            figures["relay"] = json.loads(relay.communicate(timeout=10)[0].strip() or "{}")
    if not started:
        fail("the battles did not start within %d s (see %s)" % (CONNECT_LIMIT, args.work))

    ends = {side.name: side.first("popup") for side in sides}
    problem = judge_exchange(sides, figures)
    if problem:
        fail(problem)
    if args.fault in ("none", "garbage", "focus"):
        problem = judge_ending(sides, figures) or judge_draw_calls(sides, figures) or judge_rewards(
            figures["results"], {side.name: stored_entries(args.store_tool, side.data) for side in sides}, STORE_LEVEL)
        if problem:
            fail(problem)
        if statuses != [0, 0]:
            fail("exit statuses %s" % statuses)
        if args.fault == "focus":
            figures["idleEndFrame"] = int(ends["Bert"][4])
            if figures["idleEndFrame"] <= FOCUS_LOST_AT:
                fail("the idle side's battle ended before its window lost the focus")
    else:
        if figures["results"]["Anna"] != "aborted":
            fail("the defender should end aborted: %s" % figures["results"])
        if args.fault != "kill" and statuses[0] != 0:
            fail("the defender's exit status is %s" % statuses[0])
    keep_pictures(sides, ends)
    print(json.dumps(figures))


def keep_pictures(sides, ends):
    """Keeps the shots a person wants to see: the battle shortly before the end, and the end popup
    once its counters have run."""
    for side in sides:
        end = ends[side.name]
        if not end or not os.path.isdir(side.shots):
            continue
        frame = int(end[4])
        wanted = {max(SHOT_EVERY, (frame - 5 * FPS) // SHOT_EVERY * SHOT_EVERY),
                  (frame // SHOT_EVERY + 4) * SHOT_EVERY}
        for name in os.listdir(side.shots):
            if int(name.split(".")[0]) not in wanted:
                os.remove(os.path.join(side.shots, name))


if __name__ == "__main__":
    main()
