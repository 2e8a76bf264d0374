# Turns a score into an Ogg Vorbis sound: MIDI, FluidSynth with the General MIDI SoundFont, sox shaping,
# a folded loop or a trimmed one-shot, loudness levelling under a peak limiter, encoding with a fixed serial.
import json
import os
import subprocess
import tempfile
import wave
import zlib

import numpy as np

from . import loudness, midi, score as scores, soundcheck
from .soundcheck import RATE

RENDER_TAIL = 3.0           # seconds the renderer runs past the last note, for releases and reverb
SILENCE = 10 ** (-50 / 20)  # relative to the peak: where a one-shot's tail is trimmed
FADE_OUT = 0.1              # seconds, when a one-shot has to be cut at its table length
LIMITER_WINDOW = 0.008      # seconds of look-ahead and of release
START_CEILING_DB = -2.0     # sample peak the limiter holds, leaving room for the encoder's overshoot
LEVEL_ROUNDS = 8
LUFS_SLACK = 0.3


def render(score, soundfont, tmp):
    """Stereo float samples of the score, rendered and shaped by the score's sox effects."""
    mid, wav, raw = (os.path.join(tmp, "score" + ext) for ext in (".mid", ".wav", ".raw"))
    midi.write(score, mid, RENDER_TAIL)
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-O", "float", "-T", "wav",
                    "-F", wav, soundfont, mid], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["sox", "-R", "-V1", wav, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "2", raw,
                    *score.sox], check=True)
    return np.fromfile(raw, dtype="<f4").reshape(-1, 2).astype(np.float64)


def fold_loop(samples, frames):
    """What rings past the loop's end is added to its start, as it would sound when the loop repeats."""
    out = np.zeros((frames, samples.shape[1]))
    for start in range(0, len(samples), frames):
        chunk = samples[start:start + frames]
        out[:len(chunk)] += chunk
    return out


def trim(samples, limit_frames):
    """A one-shot from its first audible sample to where its tail has died away, never past the limit."""
    level = np.max(np.abs(samples), axis=1)
    audible = np.flatnonzero(level > SILENCE * max(float(level.max()), 1e-9))
    if len(audible) == 0:
        raise SystemExit("the score renders silence")
    end = audible[-1] + 1
    fade = int(0.01 * RATE)
    if end > limit_frames:
        end, fade = limit_frames, int(FADE_OUT * RATE)
    out = samples[audible[0]:end].copy()
    fade = min(fade, len(out))
    out[len(out) - fade:] *= np.linspace(1, 0, fade)[:, None]
    attack = min(int(0.001 * RATE), len(out))
    out[:attack] *= np.linspace(0, 1, attack)[:, None]
    return out


def _window_min(values, width):
    """Minimum over values[i : i + width] for every i (van Herk / Gil-Werman, in blocks)."""
    n = len(values)
    blocks = -(-(n + width) // width)
    padded = np.ones(blocks * width)
    padded[:n] = values
    b = padded.reshape(blocks, width)
    prefix = np.minimum.accumulate(b, axis=1).ravel()
    suffix = np.minimum.accumulate(b[:, ::-1], axis=1)[:, ::-1].ravel()
    return np.minimum(suffix[:n], prefix[width - 1:width - 1 + n])


def limit_peaks(samples, ceiling_db, loop):
    """Gain that never lets a sample past the ceiling: the minimum needed gain over a window, then its
    average over the same window, which is never above what any sample in it needs."""
    width = int(LIMITER_WINDOW * RATE)
    pad = 2 * width
    level = np.max(np.abs(samples), axis=1)
    if loop:
        level = np.concatenate([level[-pad:], level, level[:pad]])
    else:
        level = np.concatenate([np.zeros(pad), level, np.zeros(pad)])
    need = np.minimum(1.0, 10 ** (ceiling_db / 20) / np.maximum(level, 1e-12))
    held = _window_min(need, 2 * width + 1)                 # held[i] covers i … i + 2w
    held = np.concatenate([np.ones(width), held[:-width]])  # centred on i
    total = np.concatenate([[0.0], np.cumsum(held)])
    gain = (total[2 * width + 1:] - total[:-2 * width - 1]) / (2 * width + 1)   # mean of held[i … i + 2w]
    gain = np.concatenate([np.ones(width), gain])[pad:pad + len(samples)]
    return samples * gain[:, None]


def _write_wav(path, samples):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(samples.shape[1])
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())


def encode(samples, target, serial, quality, tmp):
    wav = os.path.join(tmp, "level.wav")
    _write_wav(wav, samples)
    subprocess.run(["oggenc", "-Q", "--serial", str(serial), "-q", quality, "-o", target, wav], check=True)


def _measure_float(samples, tmp):
    raw = os.path.join(tmp, "measure.raw")
    samples.astype("<f4").tofile(raw)
    return loudness.measure(raw, ("-f", "f32le", "-ar", str(RATE), "-ac", str(samples.shape[1])))


def level_and_encode(samples, target, serial, is_music, loop, tmp):
    """Gain to the loudness target, peaks under the ceiling; the encoded file is measured and the gain
    and ceiling corrected until both hold."""
    goal = loudness.target(is_music)
    gain_db = goal - _measure_float(samples, tmp).loudness(is_music)
    ceiling = START_CEILING_DB
    quality = "4" if is_music else "3"
    tried = []
    for _ in range(LEVEL_ROUNDS):
        encode(limit_peaks(samples * 10 ** (gain_db / 20), ceiling, loop), target, serial, quality, tmp)
        measured = loudness.measure(target)
        error = goal - measured.loudness(is_music)
        over = measured.true_peak - (loudness.TRUE_PEAK_CEILING - 0.1)
        if abs(error) <= LUFS_SLACK and over <= 0:
            break
        tried.append((gain_db, measured.loudness(is_music)))
        # Limiting makes the loudness grow slower than the gain: step by the slope seen so far.
        slope = 1.0
        if len(tried) > 1 and tried[-1][0] != tried[-2][0]:
            slope = min(1.0, max(0.25, (tried[-1][1] - tried[-2][1]) / (tried[-1][0] - tried[-2][0])))
        gain_db += error / slope
        if over > 0:
            ceiling -= over + 0.1
    return measured


def build_sound(path, limit, is_music, soundfont, out_root, stamp_path):
    name = os.path.splitext(os.path.basename(path))[0]
    score = scores.parse_file(path)
    loop = score.loop_seconds is not None
    target = os.path.join(out_root, "sfx", name + ".ogg")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        samples = render(score, soundfont, tmp)
        if not is_music:
            samples = samples.mean(axis=1, keepdims=True)
        if loop:
            if score.loop_seconds > limit:
                raise SystemExit("%s: the loop of %s s is longer than its %d s" % (name, score.loop_seconds, limit))
            samples = fold_loop(samples, int(round(score.loop_seconds * RATE)))
        else:
            samples = trim(samples, limit * RATE - 1)
        serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
        measured = level_and_encode(samples, target + ".part", serial, is_music, loop, tmp)
    problems = soundcheck.problems(name, target + ".part", limit, loop, is_music)
    if problems:
        os.remove(target + ".part")
        raise SystemExit("\n".join(problems))
    os.replace(target + ".part", target)
    summary = {"file": "sfx/%s.ogg" % name, "seconds": round(len(samples) / RATE, 3), "limit": limit,
               "loop": loop, "music": is_music, "integratedLufs": measured.integrated,
               "momentaryMaxLufs": measured.momentary_max, "truePeakDb": measured.true_peak}
    with open(stamp_path, "w") as out:
        json.dump({"sounds": {name: summary}}, out, indent=1, sort_keys=True)
