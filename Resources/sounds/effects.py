# Recipes of the 46 sound effects: each returns samples; loops are cut to repeat without a seam.
import numpy as np

from pyravel_assets.synth import (band, echo, env, fade_edges, note_freq as n, noise, osc, perc, place, samples,
                                  silence, sweep, timeline, tone)

# The game's length table (whole seconds); no file may be longer.
LIMITS = {
    "achievement": 5, "boss_warning": 4, "button": 1, "coins_var_1": 1, "coins_var_2": 1, "coins_var_3": 1,
    "effect_frost": 2, "effect_healing": 2, "effect_tornado": 2, "element_die_fire": 2, "element_die_ice": 2,
    "element_die_nature": 2, "element_die_stone": 1, "element_health_alert_1": 1, "element_health_alert_2": 1,
    "element_shot_fire": 2, "element_shot_ice": 2, "element_shot_nature": 2, "element_shot_stone": 2,
    "item_upgrade": 2, "level_lose": 7, "level_win": 6, "mana_refill": 1, "monster_atom_attack": 3,
    "monster_atom_die": 1, "monster_atomsplitter_attack": 3, "monster_atomsplitter_die": 1, "monster_bomb_die": 2,
    "monster_firebird_attack": 3, "monster_firebird_die": 1, "monster_leggie_attack": 2, "monster_leggie_die": 2,
    "monster_pinkie_attack": 3, "monster_pinkie_die": 2, "monster_spike_attack": 1, "monster_spike_die": 1,
    "monster_splash_attack": 3, "monster_splash_die": 1, "monster_sukkubus_attack": 4, "monster_sukkubus_die": 2,
    "monster_water_attack": 4, "monster_water_die": 1, "not_enough_coins": 2, "purchase_success": 2,
    "tower_shot": 1, "transition": 3,
}
# Attack sounds play looped while a monster attacks.
LOOPS = {name for name in LIMITS if name.endswith("_attack")}


def _whoosh(seconds, f0, f1, seed, q=0.6):
    x = noise(seconds, seed)
    t = np.linspace(0, 1, len(x))
    lo = band(x, f0 * 0.8, f0 * 2.2, q)
    hi = band(x, f1 * 0.8, f1 * 2.2, q)
    return (lo * (1 - t) + hi * t) * np.sin(np.pi * t) ** 1.5


def _chime(freq, seconds, decay=0.25):
    return tone(freq, seconds, "sine", 0.002, decay, 0, 0.02, harmonics=((2.76, 0.3), (5.4, 0.12)))


def _arp(notes, step, seconds, decay=0.25, shape="triangle", gain=1.0):
    out = silence(seconds)
    for i, name in enumerate(notes):
        place(out, tone(n(name), min(seconds - i * step, decay * 4), shape, 0.003, decay) * gain, i * step)
    return out


def _loop(seconds, events):
    """events: (time, samples, gain); tails wrap around so the loop is seamless."""
    out = silence(seconds)
    for at, sound, gain in events:
        place(out, sound, at, gain, wrap=True)
    return out


def button():
    return tone(sweep(900, 500, 0.07), 0.07, "sine", 0.001, 0.02) + 0.3 * band(noise(0.07, 1), 2000, 6000) * perc(0.07, 0.01)


def coins(variant):
    base = {1: "E6", 2: "G6", 3: "B6"}[variant]
    second = {1: "B6", 2: "D7", 3: "E7"}[variant]
    out = silence(0.45)
    place(out, _chime(n(base), 0.3, 0.08), 0.0)
    place(out, _chime(n(second), 0.35, 0.12), 0.07)
    return out


def achievement():
    out = _arp(["C5", "E5", "G5", "C6", "E6"], 0.09, 1.8, 0.3, "triangle")
    place(out, tone(n("C6"), 1.2, "sine", 0.01, 0.5, harmonics=((2, 0.3), (3, 0.1))), 0.5, 0.7)
    place(out, tone(n("G5"), 1.2, "sine", 0.01, 0.5), 0.5, 0.5)
    return echo(out, 0.12, 0.25, 3)[: samples(2.2)]


def boss_warning():
    seconds = 2.6
    t = np.linspace(0, 1, samples(seconds))
    f = 110 * (1 + 0.06 * np.sin(2 * np.pi * 3 * t * seconds))
    horn = osc(f, seconds, "saw") + 0.6 * osc(f * 1.5, seconds, "saw") + 0.4 * osc(f * 0.5, seconds, "square")
    horn = band(horn, 60, 1800) * env(seconds, 0.25, None, 1, 0.6)
    drum = silence(seconds)
    for at in (0.0, 0.45, 0.9):
        place(drum, tone(sweep(90, 40, 0.5), 0.5, "sine", 0.001, 0.15), at)
    return horn * 0.7 + drum


def effect_frost():
    seconds = 1.3
    out = band(noise(seconds, 3), 3000, 12000) * env(seconds, 0.02, 0.25, 0.0, 0.1) * 0.5
    for i, name in enumerate(["E7", "B6", "G#7", "E7", "B7"]):
        place(out, _chime(n(name), 0.5, 0.15) * 0.5, 0.05 + i * 0.12)
    crack = silence(seconds)
    for i in range(6):
        place(crack, band(noise(0.03, 10 + i), 1500, 8000) * perc(0.03, 0.006), 0.02 + i * 0.09)
    return out + crack


def effect_healing():
    seconds = 1.4
    out = silence(seconds)
    for i, name in enumerate(["C6", "E6", "G6", "C7", "E7", "G7"]):
        place(out, _chime(n(name), 0.6, 0.2) * 0.6, i * 0.1)
    pad = tone(n("C5"), seconds, "sine", 0.2, None, 1, 0.5, harmonics=((1.5, 0.5), (2, 0.3)))
    return out + pad * 0.25


def effect_tornado():
    seconds = 1.6
    x = noise(seconds, 4)
    t = np.linspace(0, 1, len(x))
    wind = band(x, 200, 1600) * (0.5 + 0.5 * np.sin(2 * np.pi * 6 * t * seconds)) * np.sin(np.pi * t)
    return wind + 0.4 * _whoosh(seconds, 300, 2500, 5)


def element_shot(kind):
    if kind == "ice":
        out = silence(0.5)
        place(out, _chime(n("A6"), 0.5, 0.12), 0.0, 0.7)
        place(out, _whoosh(0.35, 1500, 6000, 6), 0.0, 0.6)
        return out
    if kind == "nature":
        swish = _whoosh(0.3, 600, 3000, 7)
        pop = tone(sweep(300, 700, 0.08), 0.08, "sine", 0.001, 0.03)
        out = silence(0.45)
        place(out, pop, 0.0)
        place(out, swish, 0.05, 0.8)
        return out
    if kind == "fire":
        seconds = 0.6
        roar = band(noise(seconds, 8), 150, 2500) * env(seconds, 0.02, 0.18, 0, 0.1)
        return roar + 0.5 * tone(sweep(120, 60, seconds), seconds, "saw", 0.01, 0.2)
    seconds = 0.5
    thud = tone(sweep(140, 50, seconds), seconds, "sine", 0.001, 0.1)
    grit = band(noise(seconds, 9), 300, 3000) * perc(seconds, 0.05)
    return thud + 0.5 * grit + 0.3 * np.pad(_whoosh(0.3, 400, 1200, 10), (0, samples(seconds) - samples(0.3)))


def element_die(kind):
    if kind == "ice":
        seconds = 1.2
        out = band(noise(seconds, 11), 2500, 12000) * perc(seconds, 0.3) * 0.6
        for i in range(10):
            place(out, _chime(n("C7") * (1 + 0.13 * ((i * 7) % 5)), 0.3, 0.06) * 0.4, 0.02 + i * 0.07)
        return out
    if kind == "nature":
        return _arp(["G5", "E5", "C5", "A4", "F4"], 0.13, 1.3, 0.3, "triangle") + \
            0.3 * np.pad(_whoosh(0.5, 2000, 400, 12), (0, samples(1.3) - samples(0.5)))
    if kind == "fire":
        seconds = 1.3
        hiss = band(noise(seconds, 13), 2000, 9000) * env(seconds, 0.01, 0.5, 0, 0.2)
        return hiss * 0.8 + 0.5 * tone(sweep(400, 80, seconds), seconds, "triangle", 0.01, 0.4)
    seconds = 0.9
    rumble = band(noise(seconds, 14), 60, 900) * env(seconds, 0.01, 0.35, 0, 0.1)
    out = rumble
    for i in range(5):
        place(out, tone(sweep(200 - 20 * i, 70, 0.12), 0.12, "sine", 0.001, 0.04) * 0.7, 0.05 + i * 0.12)
    return out


def health_alert(level):
    out = silence(0.6)
    beeps = (("A5", 0.0), ("E5", 0.18)) if level == 1 else (("C6", 0.0), ("C6", 0.14), ("C6", 0.28))
    for name, at in beeps:
        place(out, tone(n(name), 0.12, "square", 0.003, None, 1, 0.02) * 0.5, at)
    return band(out, 200, 5000)


def item_upgrade():
    out = _arp(["C5", "D5", "E5", "G5", "C6", "E6", "G6"], 0.055, 1.0, 0.18, "square", 0.4)
    return band(out, 200, 7000) + 0.5 * np.pad(_whoosh(0.5, 500, 5000, 15), (0, samples(1.0) - samples(0.5)))


def level_lose():
    seconds = 3.2
    out = silence(seconds)
    for i, (name, length) in enumerate((("G4", 0.45), ("F#4", 0.45), ("F4", 0.45), ("E4", 1.6))):
        f = n(name) * (1 + 0.01 * np.sin(2 * np.pi * 5 * timeline(length)))
        note = osc(f, length, "saw") * env(length, 0.03, None, 1, 0.2)
        place(out, band(note, 100, 2000), i * 0.5)
    return out


def level_win():
    seconds = 3.0
    out = silence(seconds)
    melody = (("C5", 0.0, 0.15), ("E5", 0.15, 0.15), ("G5", 0.3, 0.15), ("C6", 0.45, 0.4), ("G5", 0.9, 0.15),
              ("C6", 1.05, 1.4))
    for name, at, length in melody:
        place(out, band(tone(n(name), length + 0.3, "square", 0.005, None, 1, 0.25) * 0.5, 150, 6000), at)
        place(out, tone(n(name) / 2, length + 0.3, "triangle", 0.005, None, 1, 0.25) * 0.4, at)
    for at in (0.0, 0.45, 1.05):
        place(out, band(noise(0.3, 16), 3000, 12000) * perc(0.3, 0.08) * 0.4, at)
    return out


def mana_refill():
    seconds = 0.7
    return tone(sweep(300, 1500, seconds), seconds, "sine", 0.01, None, 1, 0.15) * 0.5 + \
        0.5 * _whoosh(seconds, 400, 4000, 17) + _arp(["E6", "A6", "C#7"], 0.12, seconds, 0.1, "sine", 0.4)


def not_enough_coins():
    out = silence(0.5)
    for at in (0.0, 0.2):
        place(out, band(tone(n("D3"), 0.16, "square", 0.003, None, 1, 0.03), 100, 2000) * 0.6, at)
        place(out, band(tone(n("D#3"), 0.16, "square", 0.003, None, 1, 0.03), 100, 2000) * 0.4, at)
    return out


def purchase_success():
    out = silence(0.8)
    place(out, band(noise(0.06, 18), 1000, 5000) * perc(0.06, 0.015), 0.0)
    place(out, _chime(n("E6"), 0.6, 0.2), 0.06)
    place(out, _chime(n("A6"), 0.6, 0.25), 0.14)
    place(out, _chime(n("C#7"), 0.6, 0.3), 0.14, 0.6)
    return out


def tower_shot():
    seconds = 0.28
    return tone(sweep(1800, 300, seconds), seconds, "square", 0.001, 0.08) * 0.5 + \
        band(noise(seconds, 19), 2000, 8000) * perc(seconds, 0.03) * 0.3


def transition():
    return _whoosh(0.9, 250, 3500, 20) + 0.2 * tone(sweep(200, 800, 0.9), 0.9, "sine", 0.2, None, 1, 0.3)


# Monsters. Attack loops repeat while the monster attacks; the die sounds are one short event.

def leggie_attack():
    bite = band(noise(0.12, 21), 300, 2500) * perc(0.12, 0.03) + tone(sweep(220, 110, 0.12), 0.12, "square", 0.001, 0.04) * 0.4
    return _loop(0.8, ((0.0, bite, 1.0), (0.4, bite, 0.8)))


def pinkie_attack():
    squeak = tone(sweep(1400, 1900, 0.07), 0.07, "sine", 0.002, 0.03)
    nib = band(noise(0.05, 22), 1500, 6000) * perc(0.05, 0.01)
    return _loop(0.6, ((0.0, squeak, 0.6), (0.15, nib, 1.0), (0.3, squeak * 0.9, 0.5), (0.45, nib, 1.0)))


def spike_attack():
    thwip = tone(sweep(2400, 600, 0.1), 0.1, "triangle", 0.001, 0.04) + band(noise(0.1, 23), 3000, 9000) * perc(0.1, 0.02) * 0.5
    return _loop(0.9, ((0.0, thwip, 1.0), (0.45, thwip, 0.9)))


def splash_attack():
    splat = band(noise(0.2, 24), 200, 1800) * perc(0.2, 0.06) + tone(sweep(500, 150, 0.2), 0.2, "sine", 0.002, 0.06) * 0.7
    return _loop(1.0, ((0.0, splat, 1.0), (0.5, splat, 0.7)))


def atom_attack(small=False):
    zap_len = 0.16
    f0, f1 = (3000, 700) if small else (1600, 300)
    zap = osc(sweep(f0, f1, zap_len), zap_len, "square") * perc(zap_len, 0.05) * 0.5
    hum = osc(90 if not small else 140, 0.9, "saw") * 0.08
    return _loop(0.9, ((0.0, zap, 1.0), (0.45, zap, 1.0))) + band(hum, 60, 800)


def sukkubus_attack():
    seconds = 2.0
    t = timeline(seconds)
    # 330 Hz and 4 Hz vibrato both fit a whole number of cycles into the loop.
    hum = tone(330.0 * (1 + 0.004 * np.sin(2 * np.pi * 4 * t)), seconds, "sine", 0.0, None, 1, 0.0,
               harmonics=((1.5, 0.4), (2, 0.2))) * 0.3
    sparkles = [(0.25 * i, _chime(n(["B6", "E7", "G#6", "E7"][i % 4]), 0.4, 0.12) * 0.3, 1.0) for i in range(8)]
    return hum + _loop(seconds, sparkles)


def water_attack():
    seconds = 2.0
    events = []
    for i in range(10):
        f = 300 + 90 * ((i * 5) % 7)
        events.append((i * 0.2, tone(sweep(f, f * 2.2, 0.07), 0.07, "sine", 0.002, 0.03), 0.6))
    gurgle = band(noise(seconds, 25), 150, 700) * 0.25
    return _loop(seconds, events) + gurgle


def firebird_attack():
    flap = band(noise(0.12, 26), 200, 1200) * perc(0.12, 0.04)
    crackle = []
    for i in range(8):
        crackle.append((0.125 * i + 0.03, band(noise(0.02, 30 + i), 2500, 9000) * perc(0.02, 0.004), 0.6))
    return _loop(1.0, [(0.0, flap, 1.0), (0.5, flap, 0.9)] + crackle) + \
        band(noise(1.0, 27), 200, 1500) * 0.12


def monster_die(kind):
    if kind == "leggie":
        return tone(sweep(600, 150, 0.4), 0.4, "triangle", 0.002, 0.12) + band(noise(0.4, 40), 500, 4000) * perc(0.4, 0.08) * 0.5
    if kind == "pinkie":
        out = tone(sweep(1500, 2600, 0.12), 0.12, "sine", 0.001, 0.05)
        return np.concatenate([out, band(noise(0.15, 41), 1000, 6000) * perc(0.15, 0.03)])
    if kind == "bomb":
        seconds = 1.6
        boom = band(noise(seconds, 42), 30, 2500) * env(seconds, 0.002, 0.35, 0, 0.2)
        return boom + tone(sweep(90, 30, seconds), seconds, "sine", 0.002, 0.4) * 0.9
    if kind == "splash":
        return band(noise(0.35, 43), 150, 1500) * perc(0.35, 0.1) + tone(sweep(400, 90, 0.35), 0.35, "sine", 0.002, 0.1)
    if kind == "spike":
        out = silence(0.4)
        for i in range(4):
            place(out, band(noise(0.05, 44 + i), 1500, 7000) * perc(0.05, 0.012), i * 0.06)
        return out + tone(sweep(500, 200, 0.4), 0.4, "square", 0.002, 0.1) * 0.25
    if kind == "atom":
        return osc(sweep(300, 2400, 0.4), 0.4, "square") * perc(0.4, 0.15) * 0.5 + \
            band(noise(0.4, 48), 2000, 9000) * perc(0.4, 0.1) * 0.4
    if kind == "atomsplitter":
        return osc(sweep(2500, 400, 0.25), 0.25, "square") * perc(0.25, 0.08) * 0.5
    if kind == "sukkubus":
        return _arp(["E6", "C6", "A5", "F5", "D5"], 0.1, 1.0, 0.25, "sine", 0.6) + \
            band(noise(1.0, 49), 2000, 8000) * env(1.0, 0.05, 0.3, 0, 0.2) * 0.3
    if kind == "water":
        return tone(sweep(200, 900, 0.18), 0.18, "sine", 0.002, 0.08) + \
            np.pad(tone(sweep(250, 1100, 0.14), 0.14, "sine", 0.002, 0.06), (samples(0.1), 0))[: samples(0.18)]
    # firebird
    return band(noise(0.6, 50), 1500, 8000) * env(0.6, 0.005, 0.2, 0, 0.1) * 0.6 + \
        tone(sweep(1200, 500, 0.6), 0.6, "saw", 0.002, 0.1) * 0.3


def recipe(name):
    """The samples of an effect by name."""
    if name == "button":
        return button()
    if name.startswith("coins_var_"):
        return coins(int(name[-1]))
    if name.startswith("element_shot_"):
        return element_shot(name[len("element_shot_"):])
    if name.startswith("element_die_"):
        return element_die(name[len("element_die_"):])
    if name.startswith("element_health_alert_"):
        return health_alert(int(name[-1]))
    if name.startswith("monster_") and name.endswith("_die"):
        return monster_die(name[len("monster_"):-len("_die")])
    attacks = {"monster_leggie_attack": leggie_attack, "monster_pinkie_attack": pinkie_attack,
               "monster_spike_attack": spike_attack, "monster_splash_attack": splash_attack,
               "monster_atom_attack": atom_attack, "monster_atomsplitter_attack": lambda: atom_attack(True),
               "monster_sukkubus_attack": sukkubus_attack, "monster_water_attack": water_attack,
               "monster_firebird_attack": firebird_attack}
    if name in attacks:
        return attacks[name]()
    return {"achievement": achievement, "boss_warning": boss_warning, "effect_frost": effect_frost,
            "effect_healing": effect_healing, "effect_tornado": effect_tornado, "item_upgrade": item_upgrade,
            "level_lose": level_lose, "level_win": level_win, "mana_refill": mana_refill,
            "not_enough_coins": not_enough_coins, "purchase_success": purchase_success, "tower_shot": tower_shot,
            "transition": transition}[name]()


__all__ = ["LIMITS", "LOOPS", "recipe", "fade_edges"]
