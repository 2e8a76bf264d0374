"""The game services' servers for a test: PostgreSQL in a temporary folder and a redis-server, each on a
free loopback port, and pyravel-lobby processes serving the services on both. All are stopped again."""
import glob
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import time

LOBBY = os.environ.get("PYRAVEL_LOBBY", "pyravel-lobby")
READY_WITHIN = 60.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _wait(condition, what):
    deadline = time.monotonic() + READY_WITHIN
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what + " did not start")
        time.sleep(0.05)


class Postgres:
    """As root the server runs as Debian's postgres user, since PostgreSQL refuses root."""

    def __init__(self):
        self.bin = sorted(glob.glob("/usr/lib/postgresql/*/bin"))[-1]
        self.folder = tempfile.mkdtemp(prefix="pyravel-pg-")
        self.user = None
        if os.geteuid() == 0:
            entry = pwd.getpwnam("postgres")
            self.user = entry.pw_uid
            os.chown(self.folder, entry.pw_uid, entry.pw_gid)
        self.data = os.path.join(self.folder, "data")
        subprocess.run([self.bin + "/initdb", "-D", self.data, "-U", "pyravel", "--auth=trust", "-E", "UTF8",
                        "--locale=C", "--no-instructions"], check=True, stdout=subprocess.DEVNULL, user=self.user)
        self.port = free_port()
        self.process = None
        self.start()

    def url(self):
        return "postgresql://pyravel@127.0.0.1:%d/postgres" % self.port

    def ready(self):
        return subprocess.run([self.bin + "/pg_isready", "-h", "127.0.0.1", "-p", str(self.port), "-U", "pyravel"],
                              stdout=subprocess.DEVNULL).returncode == 0

    def start(self):
        self.process = subprocess.Popen(
            [self.bin + "/postgres", "-D", self.data, "-p", str(self.port), "-c", "listen_addresses=127.0.0.1",
             "-c", "unix_socket_directories=" + self.folder, "-c", "log_min_messages=warning"],
            user=self.user, stdout=subprocess.DEVNULL)
        _wait(self.ready, "PostgreSQL")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)


class Redis:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="pyravel-redis-")
        self.port = free_port()
        self.process = subprocess.Popen(
            ["redis-server", "--bind", "127.0.0.1", "--port", str(self.port), "--save", "", "--appendonly", "no",
             "--dir", self.folder], stdout=subprocess.DEVNULL)
        _wait(lambda: self.cli("PING") == "PONG", "Redis")

    def url(self):
        return "redis://127.0.0.1:%d" % self.port

    def cli(self, *arguments):
        done = subprocess.run(["redis-cli", "-h", "127.0.0.1", "-p", str(self.port)] + list(arguments),
                              capture_output=True, text=True)
        return done.stdout.strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)


class ServiceLobby:
    """pyravel-lobby serving matches and the game services; port is where it listens (ENet), and with
    websocket where browsers reach it too (websocket_port)."""

    def __init__(self, redis, postgres, websocket=False):
        command = [LOBBY, "--bind", "127.0.0.1", "--port", "0", "--redis", redis.url(), "--database", postgres.url()]
        if websocket:
            command += ["--websocket-port", "0"]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        # "listening on PORT", then " websocket port PORT" with a WebSocket gate.
        words = line.split()
        assert words[:2] == ["listening", "on"], line
        self.port = int(words[2])
        self.websocket_port = int(words[-1]) if websocket else None

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.process.stdout.close()
