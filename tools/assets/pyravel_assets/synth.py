# Small synthesiser: oscillators, envelopes, spectral filters and placement, all on numpy arrays.
import numpy as np

RATE = 44100


def samples(seconds):
    return max(1, int(round(seconds * RATE)))


def timeline(seconds):
    return np.arange(samples(seconds)) / RATE


def osc(freq, seconds, shape="sine", phase=0.0):
    """An oscillator; freq may be a number or an array (a sweep), integrated to keep the phase."""
    n = samples(seconds)
    f = np.broadcast_to(np.asarray(freq, dtype=np.float64), (n,))
    ph = phase + np.cumsum(f) / RATE
    frac = ph - np.floor(ph)
    if shape == "sine":
        return np.sin(2 * np.pi * ph)
    if shape == "square":
        return np.where(frac < 0.5, 1.0, -1.0) * 0.7
    if shape == "saw":
        return (2 * frac - 1) * 0.7
    if shape == "triangle":
        return 1 - 4 * np.abs(frac - 0.5)
    raise KeyError(shape)


def sweep(f0, f1, seconds, curve="exp"):
    t = np.linspace(0, 1, samples(seconds))
    if curve == "exp":
        return f0 * (f1 / f0) ** t
    return f0 + (f1 - f0) * t


def noise(seconds, seed):
    return np.random.default_rng(seed).uniform(-1, 1, samples(seconds))


def env(seconds, attack=0.005, decay=None, sustain=1.0, release=0.05):
    """Attack, optional exponential decay toward sustain, and a release at the end."""
    n = samples(seconds)
    t = np.arange(n) / RATE
    e = np.ones(n)
    if attack > 0:
        e *= np.clip(t / attack, 0, 1)
    if decay:
        e *= sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay)
    if release > 0:
        e *= np.clip((seconds - t) / release, 0, 1)
    return e


def perc(seconds, decay, attack=0.002):
    return env(seconds, attack, decay, 0.0, min(0.02, seconds / 4))


def band(x, low=None, high=None, slope=0.15):
    """Spectral band-pass with soft edges (slope in octaves)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    gain = np.ones_like(f)
    with np.errstate(divide="ignore"):
        octave = np.log2(np.maximum(f, 1.0))
    if low:
        gain *= np.clip((octave - np.log2(low)) / slope + 0.5, 0, 1)
    if high:
        gain *= np.clip((np.log2(high) - octave) / slope + 0.5, 0, 1)
    return np.fft.irfft(spectrum * gain, len(x))


def tone(freq, seconds, shape="sine", attack=0.005, decay=0.2, sustain=0.0, release=0.03, harmonics=()):
    x = osc(freq, seconds, shape)
    for k, amp in harmonics:
        x = x + amp * osc(np.asarray(freq) * k, seconds, shape)
    return x * env(seconds, attack, decay, sustain, release)


def silence(seconds):
    return np.zeros(samples(seconds))


def place(buffer, sound, at, gain=1.0, wrap=False):
    """Adds sound into buffer at a time; with wrap, what runs past the end continues at the start."""
    start = int(round(at * RATE))
    n = len(buffer)
    if wrap:
        index = (start + np.arange(len(sound))) % n
        np.add.at(buffer, index, sound * gain)
        return buffer
    end = min(n, start + len(sound))
    if start < n:
        buffer[start:end] += sound[: end - start] * gain
    return buffer


def echo(x, delay, feedback=0.35, count=4):
    out = np.concatenate([x, np.zeros(samples(delay * count))])
    for k in range(1, count + 1):
        place(out, x, delay * k, feedback ** k)
    return out


def note_freq(name):
    """'A4' → 440 Hz; sharps with '#'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]] + (1 if "#" in name else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12.0)


def normalise(x, peak=0.89):
    top = np.max(np.abs(x)) or 1.0
    return x * (peak / top)


def fade_edges(x, seconds=0.004):
    n = min(len(x) // 2, samples(seconds))
    if n > 0:
        ramp = np.linspace(0, 1, n)
        x[:n] *= ramp
        x[-n:] *= ramp[::-1]
    return x
