# Reads the game's score text form: parts with General MIDI instruments, note lines, sections.
#
#   # comment                           a word that starts with '#' and the rest of its line
#   tempo 120                           quarter notes per minute (or: loop SECONDS, see below)
#   meter 4                             quarter notes per bar; bar lines '|' are checked against it
#   grid 4                              steps per quarter note: a note length of 1 is a sixteenth
#   loop 62                             the score is a loop of this many seconds; the tempo is fitted
#   sox highpass 200 fade q 0 0.4 0.1   shaping after rendering (sox effects, may repeat)
#   part lead program 73 volume 100 pan 64 reverb 40 chorus 0 velocity 90 [drums]
#   section A ... end                   named note lines, played by 'play A B A'; 'A+C' plays two
#                                       sections at once
#   lead | e5/2 a5 g5 c5+e5/4! r/2 ~/2 |
#
# A note token is PITCH[+PITCH...][/LENGTH][!|?][>BEND]: pitches like c4, f#5, eb3, or drum names on
# a drum part (see DRUMS; its program picks the kit); r rests; ~ holds the notes before it. A length
# left out repeats the previous one. ! plays louder, ? softer. >BEND glides by BEND semitones over
# the note (one gliding part per channel).
from fractions import Fraction

DRUMS = {
    "k": 36, "kick": 36, "kick2": 35, "stick": 37, "s": 38, "snare": 38, "clap": 39, "snare2": 40,
    "floor": 41, "h": 42, "hat": 42, "floor2": 43, "pedal": 44, "tom": 45, "o": 46, "ohat": 46,
    "tom2": 47, "tom3": 48, "crash": 49, "tom4": 50, "ride": 51, "china": 52, "bell": 53, "tamb": 54,
    "splash": 55, "cowbell": 56, "crash2": 57, "vibra": 58, "ride2": 59, "bongo": 60, "bongo2": 61,
    "conga": 62, "conga2": 63, "conga3": 64, "timbale": 65, "timbale2": 66, "agogo": 67, "agogo2": 68,
    "cabasa": 69, "maracas": 70, "whistle": 71, "whistle2": 72, "guiro": 73, "guiro2": 74,
    "claves": 75, "wood": 76, "wood2": 77, "cuica": 78, "cuica2": 79, "tri": 80, "tri2": 81,
}
NOTE_STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
ACCENT = 20
SOFT = -25
PART_OPTIONS = ("program", "volume", "pan", "reverb", "chorus", "velocity")


class ScoreError(ValueError):
    pass


class Note:
    def __init__(self, start, length, pitch, velocity, bend):
        self.start = start      # in quarter notes, a Fraction
        self.length = length
        self.pitch = pitch
        self.velocity = velocity
        self.bend = bend        # semitones glided over the note, 0 for none


class Part:
    def __init__(self, name, options, drums):
        self.name = name
        self.drums = drums
        self.program = options.get("program", 0)
        self.volume = options.get("volume", 100)
        self.pan = options.get("pan", 64)
        self.reverb = options.get("reverb", 0)
        self.chorus = options.get("chorus", 0)
        self.velocity = options.get("velocity", 96)
        self.notes = []


class Score:
    def __init__(self):
        self.tempo = Fraction(120)
        self.meter = 4
        self.grid = 4
        self.loop_seconds = None
        self.sox = []
        self.parts = {}
        self.length = Fraction(0)   # in quarter notes

    def seconds(self):
        return float(self.length * 60 / self.tempo)


def _pitch_number(token, part, line_no):
    if part.drums:
        if token not in DRUMS:
            raise ScoreError("line %d: unknown drum %r" % (line_no, token))
        return DRUMS[token]
    name = token[0]
    rest = token[1:]
    if name not in NOTE_STEPS or not rest:
        raise ScoreError("line %d: bad pitch %r" % (line_no, token))
    step = NOTE_STEPS[name]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    if not rest.isdigit():
        raise ScoreError("line %d: bad pitch %r" % (line_no, token))
    number = 12 * (int(rest) + 1) + step
    if not 0 <= number <= 127:
        raise ScoreError("line %d: pitch %r out of range" % (line_no, token))
    return number


class _Voice:
    """Where one part's line stands: the time, the sticky length and the notes a '~' extends."""

    def __init__(self, part, start):
        self.part = part
        self.time = start
        self.length = Fraction(1)
        self.sounding = []
        self.bar_start = start


def _number(text, kind, line_no):
    try:
        return Fraction(text)
    except (ValueError, ZeroDivisionError):
        raise ScoreError("line %d: bad %s %r" % (line_no, kind, text)) from None


def _read_token(voice, token, grid, line_no):
    part = voice.part
    bend = 0
    if ">" in token:
        token, bend_text = token.split(">", 1)
        bend = float(_number(bend_text, "bend", line_no))
    velocity = part.velocity
    while token and token[-1] in "!?":
        velocity += ACCENT if token[-1] == "!" else SOFT
        token = token[:-1]
    if "/" in token:
        token, length_text = token.split("/", 1)
        voice.length = _number(length_text, "length", line_no)
        if voice.length <= 0:
            raise ScoreError("line %d: a length must be positive" % line_no)
    length = voice.length / grid
    if token == "r":
        voice.sounding = []
    elif token == "~":
        for note in voice.sounding:
            note.length += length
    else:
        voice.sounding = []
        for pitch in token.split("+"):
            note = Note(voice.time, length, _pitch_number(pitch, part, line_no), max(1, min(127, velocity)), bend)
            part.notes.append(note)
            voice.sounding.append(note)
    voice.time += length


def _read_line(score, voice, words, line_no):
    bar = Fraction(score.meter)
    for token in words:
        if token == "|":
            if voice.time != voice.bar_start and voice.time - voice.bar_start != bar:
                raise ScoreError("line %d: a bar of %s quarters, not %d" %
                                 (line_no, voice.time - voice.bar_start, score.meter))
            voice.bar_start = voice.time
            continue
        _read_token(voice, token, score.grid, line_no)


def _options(words, line_no):
    options, drums, i = {}, False, 0
    while i < len(words):
        if words[i] == "drums":
            drums, i = True, i + 1
        elif words[i] in PART_OPTIONS and i + 1 < len(words):
            value = _number(words[i + 1], words[i], line_no)
            if value != int(value) or not 0 <= value <= 127:
                raise ScoreError("line %d: %s must be a whole number from 0 to 127" % (line_no, words[i]))
            options[words[i]] = int(value)
            i += 2
        else:
            raise ScoreError("line %d: unknown part option %r" % (line_no, words[i]))
    return options, drums


def parse(text):
    score = Score()
    sections = {}
    current = None
    direct = {}
    order = None
    for line_no, raw in enumerate(text.splitlines(), start=1):
        words = raw.split()
        if "#" in (word[0] for word in words):
            words = words[:[word[0] for word in words].index("#")]
        if not words:
            continue
        head, rest = words[0], words[1:]
        if head == "tempo":
            score.tempo = Fraction(rest[0])
        elif head == "meter":
            score.meter = int(rest[0])
        elif head == "grid":
            score.grid = int(rest[0])
        elif head == "loop":
            score.loop_seconds = Fraction(rest[0])
        elif head == "sox":
            score.sox.extend(rest)
        elif head == "part":
            options, drums = _options(rest[1:], line_no)
            score.parts[rest[0]] = Part(rest[0], options, drums)
        elif head == "section":
            current = sections.setdefault(rest[0], [])
        elif head == "end":
            current = None
        elif head == "play":
            order = rest
        elif head in score.parts:
            (current if current is not None else direct.setdefault(None, [])).append((head, rest, line_no))
        else:
            raise ScoreError("line %d: unknown word %r" % (line_no, head))
    blocks = [direct.get(None, [])] if order is None else []
    for item in order or []:
        block = []
        for name in item.split("+"):
            if name not in sections:
                raise ScoreError("unknown section %r in play" % name)
            block.extend(sections[name])
        blocks.append(block)
    start = Fraction(0)
    for block in blocks:
        voices = {}
        end = start
        for name, words, line_no in block:
            voice = voices.setdefault(name, _Voice(score.parts[name], start))
            _read_line(score, voice, words, line_no)
            end = max(end, voice.time)
        start = end
    score.length = start
    if score.loop_seconds is not None:
        if score.length == 0:
            raise ScoreError("a loop needs notes")
        score.tempo = score.length * 60 / score.loop_seconds
    return score


def parse_file(path):
    with open(path, encoding="utf-8") as f:
        try:
            return parse(f.read())
        except ScoreError as error:
            raise ScoreError("%s: %s" % (path, error)) from None
