# The two music loops, composed as note patterns; every tail wraps to the start so the loops are seamless.
import numpy as np

from pyravel_assets.synth import band, env, note_freq as n, noise, osc, perc, place, samples, silence, sweep, tone

LIMITS = {"music_battle": 62, "music_menu": 52}


def _kick():
    return tone(sweep(130, 42, 0.3), 0.3, "sine", 0.001, 0.09) * 1.0


def _snare(seed):
    return band(noise(0.2, seed), 900, 7000) * perc(0.2, 0.05) * 0.5 + tone(190, 0.2, "triangle", 0.001, 0.04) * 0.3


def _hat(seed, open_=False):
    length = 0.18 if open_ else 0.05
    return band(noise(length, seed), 6000, 14000) * perc(length, 0.05 if open_ else 0.012) * 0.25


def _bass(name, length):
    f = n(name)
    x = osc(f, length, "saw") + 0.5 * osc(f / 2, length, "square")
    return band(x, 35, 700) * env(length, 0.004, 0.12, 0.5, 0.03) * 0.45


def _lead(name, length):
    t = np.arange(samples(length)) / 44100.0
    f = n(name) * (1 + 0.005 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t / 0.2, 0, 1))
    x = osc(f, length, "square") * 0.6 + osc(f * 2, length, "triangle") * 0.2
    return band(x, 200, 5000) * env(length, 0.01, 0.2, 0.6, 0.05) * 0.3


def _pad(names, length, detune):
    x = sum(osc(n(name) * detune, length, "triangle") + 0.5 * osc(n(name) * 1.003 * detune, length, "saw")
            for name in names)
    return band(x, 100, 3000) * env(length, 0.4, None, 1, 0.5) * 0.08


def _bell(name, length):
    return tone(n(name), length, "sine", 0.002, 0.4, harmonics=((2.0, 0.35), (3.01, 0.12))) * 0.25


def _render(bars, beats_per_bar, seconds, writer):
    left, right = silence(seconds), silence(seconds)
    beat = seconds / (bars * beats_per_bar)
    writer(left, right, beat)
    return np.stack([left, right], axis=1)


CHORDS_BATTLE = (("A2", ("A3", "C4", "E4")), ("F2", ("F3", "A3", "C4")), ("C3", ("C4", "E4", "G4")),
                 ("G2", ("G3", "B3", "D4")))
CHORDS_BATTLE_B = (("F2", ("F3", "A3", "C4")), ("G2", ("G3", "B3", "D4")), ("E2", ("E3", "G#3", "B3")),
                   ("A2", ("A3", "C4", "E4")))
MOTIF_A = ("E5", "-", "A5", "G5", "E5", "-", "C5", "D5", "E5", "-", "D5", "C5", "A4", "-", "-", "-",
           "F5", "-", "E5", "C5", "A4", "-", "C5", "-", "G5", "-", "F5", "E5", "D5", "-", "B4", "-")
MOTIF_B = ("C5", "D5", "F5", "-", "A5", "-", "G5", "F5", "D5", "-", "B4", "D5", "G5", "-", "-", "-",
           "G#4", "B4", "E5", "-", "B5", "-", "G#5", "E5", "A5", "-", "-", "-", "E5", "-", "C5", "-")


def _phrase(steps):
    """(step, length in steps) for each note of a phrase; "-" holds the previous note."""
    notes = []
    for i, name in enumerate(steps):
        if name == "-":
            if notes:
                notes[-1][1] += 1
        else:
            notes.append([i, 1])
    return [(i, length) for i, length in notes]


def battle():
    bars = 32

    def write(left, right, beat):
        for bar in range(bars):
            section = "intro" if bar < 4 else ("A" if bar < 12 or 20 <= bar < 28 else ("B" if bar < 20 else "outro"))
            chords = CHORDS_BATTLE_B if section == "B" else CHORDS_BATTLE
            root, chord = chords[bar % 4]
            start = bar * 4 * beat
            for k in range(4):
                for ch in (left, right):
                    place(ch, _kick(), start + k * beat, 0.9, wrap=True)
                if k in (1, 3):
                    place(left, _snare(bar * 4 + k), start + k * beat, 0.8, wrap=True)
                    place(right, _snare(bar * 4 + k), start + k * beat, 0.8, wrap=True)
            for e in range(8):
                place(right, _hat(1000 + bar * 8 + e, e % 4 == 3), start + e * beat / 2, 0.9, wrap=True)
                place(left, _hat(2000 + bar * 8 + e), start + e * beat / 2, 0.4, wrap=True)
                note = root if e % 4 != 3 else chord[2][:-1] + str(int(chord[2][-1]) - 1)
                bass = _bass(note, beat * 0.45)
                place(left, bass, start + e * beat / 2, 1.0, wrap=True)
                place(right, bass, start + e * beat / 2, 1.0, wrap=True)
            place(left, _pad(chord, 4 * beat + 0.5, 0.999), start, 1.0, wrap=True)
            place(right, _pad(chord, 4 * beat + 0.5, 1.001), start, 1.0, wrap=True)
            if section in ("A", "B"):
                motif = MOTIF_B if section == "B" else MOTIF_A
                half = (bar % 2) * 16
                for s, length in _phrase(motif[half:half + 16]):
                    lead = _lead(motif[half + s], length * beat / 2)
                    place(left, lead, start + s * beat / 2, 0.8, wrap=True)
                    place(right, lead, start + s * beat / 2, 0.5, wrap=True)

    return _render(bars, 4, LIMITS["music_battle"], write)


CHORDS_MENU = (("C3", ("C4", "E4", "G4")), ("G2", ("B3", "D4", "G4")), ("A2", ("A3", "C4", "E4")),
               ("F2", ("F3", "A3", "C4")))
BELLS = ("E5", "G5", "C6", "G5", "D5", "G5", "B5", "G5", "C5", "E5", "A5", "E5", "C5", "F5", "A5", "F5")


def menu():
    bars = 24

    def write(left, right, beat):
        for bar in range(bars):
            root, chord = CHORDS_MENU[bar % 4]
            start = bar * 4 * beat
            place(left, _pad(chord, 4 * beat + 0.8, 0.998), start, 1.2, wrap=True)
            place(right, _pad(chord, 4 * beat + 0.8, 1.002), start, 1.2, wrap=True)
            for k in (0, 2):
                kick = _kick() * 0.5
                place(left, kick, start + k * beat, 0.7, wrap=True)
                place(right, kick, start + k * beat, 0.7, wrap=True)
            for e in range(8):
                shaker = _hat(3000 + bar * 8 + e) * (0.6 if e % 2 else 1.0)
                place(right if e % 2 else left, shaker, start + e * beat / 2, 0.8, wrap=True)
            bass = _bass(root, 2 * beat) * 0.8
            place(left, bass, start, 1.0, wrap=True)
            place(right, bass, start, 1.0, wrap=True)
            place(left, bass, start + 2 * beat, 0.8, wrap=True)
            place(right, bass, start + 2 * beat, 0.8, wrap=True)
            if bar >= 4:
                for s in range(4):
                    name = BELLS[(bar % 4) * 4 + s]
                    if bar % 8 >= 4:
                        name = name[:-1] + str(int(name[-1]) + 1) if s % 2 == 0 else name
                    bell = _bell(name, 1.2)
                    place(left, bell, start + s * beat, 0.9 if s % 2 == 0 else 0.5, wrap=True)
                    place(right, bell, start + s * beat, 0.5 if s % 2 == 0 else 0.9, wrap=True)

    return _render(bars, 4, LIMITS["music_menu"], write)


def recipe(name):
    return {"music_battle": battle, "music_menu": menu}[name]()
