# Writes a score as a Standard MIDI File (format 1): a tempo track, then one track per part.
import struct

TICKS = 480                 # per quarter note
DRUM_CHANNEL = 9
BEND_RANGE = 12             # semitones, set on every part through the pitch-bend-range parameter
BEND_STEPS = 32             # pitch-bend messages per gliding note
CENTRE = 8192

# Events at one tick: settings first, then note-offs, then the bends and note-ons that start notes.
SETTING, NOTE_OFF, BEND, NOTE_ON = range(4)


def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _track(events, end_tick):
    events = sorted(events, key=lambda e: (e[0], e[1]))
    data = bytearray()
    last = 0
    for tick, _, message in events:
        data += _varlen(tick - last) + message
        last = tick
    data += _varlen(max(0, end_tick - last)) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def _ticks(quarters):
    return int(round(quarters * TICKS))


def _bend_message(channel, value):
    value = max(0, min(16383, int(round(value))))
    return bytes([0xE0 | channel, value & 0x7F, value >> 7])


def _part_events(part, channel):
    # Volume, pan, reverb and chorus sends, then the pitch-bend range through its registered parameter.
    controls = [(7, part.volume), (10, part.pan), (91, part.reverb), (93, part.chorus),
                (101, 0), (100, 0), (6, BEND_RANGE), (38, 0)]
    events = [(0, SETTING, bytes([0xB0 | channel, number, value])) for number, value in controls]
    events.append((0, SETTING, bytes([0xC0 | channel, part.program])))
    gliding = any(note.bend for note in part.notes)
    for note in part.notes:
        start, end = _ticks(note.start), _ticks(note.start + note.length)
        events.append((start, NOTE_ON, bytes([0x90 | channel, note.pitch, note.velocity])))
        events.append((end, NOTE_OFF, bytes([0x80 | channel, note.pitch, 0])))
        if gliding:
            events.append((start, BEND, _bend_message(channel, CENTRE)))
        if note.bend:
            target = note.bend / BEND_RANGE * (CENTRE - 1)
            for k in range(1, BEND_STEPS):
                tick = start + (end - start) * k // BEND_STEPS
                events.append((tick, SETTING, _bend_message(channel, CENTRE + target * k / BEND_STEPS)))
    return events


def channels(parts):
    """Drum parts share the percussion channel; the others take the rest in order."""
    free = [c for c in range(16) if c != DRUM_CHANNEL]
    result = {}
    for part in parts:
        if part.drums:
            result[part.name] = DRUM_CHANNEL
        elif free:
            result[part.name] = free.pop(0)
        else:
            raise ValueError("more than 15 melodic parts")
    return result


def write(score, path, tail_seconds):
    """The tail keeps the file running after the last note so that the renderer lets it ring out."""
    tempo = int(round(60_000_000 / score.tempo))
    end_tick = _ticks(score.length) + int(round(tail_seconds * 1_000_000 / tempo * TICKS))
    tracks = [_track([(0, SETTING, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))], end_tick)]
    parts = list(score.parts.values())
    assigned = channels(parts)
    for part in parts:
        tracks.append(_track(_part_events(part, assigned[part.name]), end_tick))
    with open(path, "wb") as out:
        out.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS) + b"".join(tracks))
