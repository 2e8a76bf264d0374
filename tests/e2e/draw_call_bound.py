"""The draw-call bound every busy scene of the real program stays within, read from --stats files."""
import json

MAX_DRAW_CALLS = 20


def frames_of(stats_path, scene):
    """The per-frame figures of the frames that showed the scene (its kind, e.g. "BattleScene")."""
    with open(stats_path) as f:
        rows = [json.loads(line) for line in f]
    return [row for row in rows if row.get("scene") == scene]


def busiest(frames):
    """The frame with the most draw calls, or None."""
    return max(frames, key=lambda row: row["drawCalls"], default=None)
