"""The desktop's side of the browser's game-services test: PostgreSQL, a redis-server and a
pyravel-lobby with a WebSocket gate on loopback, and a headless desktop game ("Ann", level 75) that
signs in online, saves its game on the service and asks for a code to link another device.

Prints one JSON line once the code is shown (the lobby's WebSocket port, the code, the account's id
and name, the level saved), then keeps the servers running until its standard input closes, and
stops them. The programs come from PYRAVEL_GAME, PYRAVEL_STORE_TOOL and PYRAVEL_LOBBY (as in tests/e2e);
the out folder is its argument."""
import json
import os
import shutil
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from service_servers import Postgres, Redis, ServiceLobby
from services_game import ServicesGame

NAME, LEVEL = "Ann", 75


def main(out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    stops = []
    try:
        postgres = Postgres()
        stops.append(postgres.stop)
        redis = Redis()
        stops.append(redis.stop)
        lobby = ServiceLobby(redis, postgres, websocket=True)
        stops.append(lobby.stop)
        ann = ServicesGame(out, NAME, LEVEL, lobby.port)
        stops.append(ann.end)
        ann.open_panel()
        ann.sign_in()
        ann.wait_for_account()
        ann.save_on_service()
        code = ann.link_code(NAME)
        # The board's row of the account, as the service keeps it.
        account = ann.account()[0]
        ann.until(lambda t: redis.cli("ZSCORE", "pyravel:services:board", account) != "", "the level on the board")
        assert ann.quit() == 0, "the desktop game ended with an error"
        print(json.dumps({"websocketPort": lobby.websocket_port, "code": code, "account": account, "name": NAME,
                          "level": LEVEL}), flush=True)
        sys.stdin.read()
    finally:
        for stop in reversed(stops):
            stop()


if __name__ == "__main__":
    # Ended by the test (or its runner): the servers are stopped all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main(sys.argv[1])
