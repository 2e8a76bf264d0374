"""Runs the real game headless with a script of timed inputs and reads back what it left behind:
scene dumps (N.json), pictures (N.png) and the store."""
import json
import os
import plistlib
import subprocess
import time

GAME = os.environ.get("PYRAVEL_GAME", "pyravel")
STORE_TOOL = os.environ.get("PYRAVEL_STORE_TOOL", "pyravel-store")
STORE_FILE = "com.vorn.pyravel.gamedata"


class GameRun:
    """One headless run in its own folder: data/ holds the store, shots/ the pictures and dumps."""

    def __init__(self, folder, size="1280x720"):
        self.folder = folder
        self.size = size
        self.data = os.path.join(folder, "data")
        self.shots = os.path.join(folder, "shots")
        os.makedirs(self.data, exist_ok=True)

    def run(self, script, frames, dumps=(), pictures=(), extra=(), timeout=300):
        """Plays the script (a list of lines "FRAME verb ..."); extra options go to the game as they
        are. Returns the finished process."""
        script_path = os.path.join(self.folder, "script.txt")
        with open(script_path, "w") as f:
            f.write("\n".join(script) + "\n")
        command = [GAME, "--headless", "--size", self.size, "--lang", "en", "--data-dir", self.data,
                   "--frames", str(frames), "--script", script_path, "--screenshot-dir", self.shots]
        if dumps:
            command += ["--dump-scene-at", ",".join(map(str, dumps))]
        if pictures:
            command += ["--screenshot-at", ",".join(map(str, pictures))]
        return subprocess.run(command + list(extra), capture_output=True, text=True, timeout=timeout)

    def dump(self, frame):
        """The nodes of the scene dump written after that frame."""
        with open(os.path.join(self.shots, "%d.json" % frame)) as f:
            return json.load(f)["nodes"]

    def picture(self, frame):
        return os.path.join(self.shots, "%d.png" % frame)

    def store_path(self):
        return os.path.join(self.data, STORE_FILE)

    def seed_store(self, entries):
        """Starts the run from a store holding these entries, signed as the game signs it."""
        with open(self.store_path(), "wb") as f:
            plistlib.dump(entries, f)
        subprocess.run([STORE_TOOL, "sign", self.store_path()], check=True)

    def store(self):
        """The store's entries as the store tool shows them."""
        shown = subprocess.run([STORE_TOOL, "show", self.store_path()], capture_output=True, text=True,
                               check=True)
        return json.loads(shown.stdout)


def find_visible(nodes, name):
    """The first visible node of that name, as a scripted tap would pick it, or None."""
    return next((node for node in nodes if node["visible"] and node["name"] == name), None)


def subtree(nodes, node):
    """The node and every node below it, in dump order."""
    start = nodes.index(node)
    end = start + 1
    while end < len(nodes) and nodes[end]["depth"] > node["depth"]:
        end += 1
    return nodes[start:end]


def visible_texts(nodes):
    """The texts of the visible labels among the nodes, in order."""
    return [node["text"] for node in nodes if node["visible"] and "text" in node]


class LiveGame:
    """The real game headless with its script read from standard input ("--script -"): the test
    looks at the scene after a frame and only then decides the next inputs, as a player would."""

    LOOK_TIMEOUT = 60.0

    def __init__(self, folder, frames, size="1280x720", extra=(), lang="en", prefix=()):
        """prefix: a command the game runs under (it must end by running its arguments)."""
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.shots = os.path.join(folder, "shots")
        os.makedirs(self.data, exist_ok=True)
        os.makedirs(self.shots, exist_ok=True)
        self.frame = 0  # inputs up to this frame have been sent
        self.stderr = open(os.path.join(folder, "stderr.txt"), "w")
        command = [GAME, "--headless", "--size", size, "--lang", lang, "--data-dir", self.data,
                   "--frames", str(frames), "--script", "-", "--screenshot-dir", self.shots] + list(extra)
        self.process = subprocess.Popen(list(prefix) + command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, text=True)

    def send(self, frame, line):
        """One script line ("tap NAME", "touch-down 0 X Y", ...) for a frame not before the last one."""
        assert frame >= self.frame, "script lines go forward in time"
        self.frame = frame
        self.process.stdin.write("%d %s\n" % (frame, line))

    def look(self, frame):
        """The scene's nodes after that frame; the game then waits for inputs from the next frame on."""
        self.send(frame, "dump")
        self.send(frame + 1, "wait")
        self.process.stdin.flush()
        path = os.path.join(self.shots, "%d.json" % frame)
        deadline = time.monotonic() + self.LOOK_TIMEOUT
        while not os.path.exists(path):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("the game ended or stalled before frame %d" % frame)
            time.sleep(0.002)
        with open(path) as f:
            nodes = json.load(f)["nodes"]
        os.remove(path)
        return nodes

    def finish(self, timeout=60):
        """Closes the script; the game runs to its last frame. Returns its exit status."""
        self.process.stdin.close()
        status = self.process.wait(timeout=timeout)
        self.stderr.close()
        return status

    def quit(self, timeout=30):
        """Closes the script and the window, as a player leaving the game would. Returns the exit status."""
        self.process.stdin.close()
        self.process.terminate()
        status = self.process.wait(timeout=timeout)
        self.stderr.close()
        return status

    def store(self):
        shown = subprocess.run([STORE_TOOL, "show", os.path.join(self.data, STORE_FILE)], capture_output=True,
                               text=True, check=True)
        return json.loads(shown.stdout)
