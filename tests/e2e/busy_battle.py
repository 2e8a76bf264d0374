"""The busiest one-player battle we script, at 1280 x 720: level 30, the player fires the elements
and casts all three spells while monsters walk on the pathways and both towers shoot. Shared by the
draw-call test and the frame benchmark."""
SIZE = "1280x720"
STORE = {"max_level": 30, "tutorial_progress": 13, "num_gems": 50}
# Design coordinates at this size: the spell buttons (healing, frost, tornado) and the pathways.
SPELL_BUTTONS = {"healing": (946, 64), "frost": (1074, 64), "tornado": (1204, 64)}
PATHWAYS = (478, 387, 296, 205)
# All three spells are on screen at this frame.
SPELLS_SHOWN = 850
# The battle is lost some time after frame 1100 (its summary is not part of the busy picture).
FRAMES = 1000
# The battle's waves come from this seed, so the busy frame is the same on every run.
SEED = 30


def _cast(frame, spell, x, pathway):
    bx, by = SPELL_BUTTONS[spell]
    y = PATHWAYS[pathway]
    return [(frame, "touch-down 0 %d %d" % (bx, by)), (frame + 2, "touch-move 0 %d %d" % (x, y)),
            (frame + 4, "touch-move 0 %d %d" % (x + 2, y)), (frame + 6, "touch-up 0 %d %d" % (x + 2, y))]


def script():
    timed = [(120, "tap startLabel"), (400, "tap battle")]
    timed += _cast(800, "tornado", 900, 0) + _cast(820, "frost", 950, 1) + _cast(840, "healing", 900, 2)
    for frame in range(600, FRAMES, 45):
        if not 796 <= frame <= 850:
            pathway = PATHWAYS[(frame // 45) % 4]
            timed += [(frame, "touch-down 0 400 %d" % pathway), (frame + 2, "touch-up 0 400 %d" % pathway)]
    return ["%d %s" % line for line in sorted(timed, key=lambda line: line[0])]

