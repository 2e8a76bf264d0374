# Turns a sound recipe into an Ogg Vorbis file: render, level, write WAV, encode with a fixed serial.
import json
import os
import subprocess
import tempfile
import wave
import zlib

import numpy as np

from .synth import RATE, fade_edges, normalise


def _recipe(name):
    import effects
    import music
    if name in effects.LIMITS:
        return effects.recipe(name), effects.LIMITS[name], name in effects.LOOPS, False
    if name in music.LIMITS:
        return music.recipe(name), music.LIMITS[name], True, True
    raise SystemExit("unknown sound " + name)


def _write_wav(path, data):
    pcm = np.clip(np.round(data * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(1 if data.ndim == 1 else data.shape[1])
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())


def _even_out(data, target_rms=0.12, peak=0.89):
    """Lifts quiet, spiky effects with a soft limiter so every effect is about equally audible."""
    rms = float(np.sqrt(np.mean(data ** 2)))
    if rms <= 0 or rms >= target_rms:
        return data
    gain = min(2.5, target_rms / rms)
    return np.tanh(data * gain / peak) / np.tanh(gain) * peak


def build_sound(name, out_root, stamp_path):
    data, limit, loop, is_music = _recipe(name)
    data = np.asarray(data, dtype=np.float64)
    frames = data.shape[0]
    if frames > limit * RATE:
        raise SystemExit("%s is %.2f s long, more than its %d s" % (name, frames / RATE, limit))
    if not loop:
        data = fade_edges(data)
    data = normalise(data, 0.8 if is_music else 0.89)
    if not is_music:
        data = _even_out(data)
    target = os.path.join(out_root, "sfx", name + ".ogg")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        _write_wav(wav, data)
        serial = zlib.crc32(name.encode()) & 0x7FFFFFFF
        quality = "4" if is_music else "3"
        subprocess.run(["oggenc", "-Q", "--serial", str(serial), "-q", quality, "-o", target + ".part", wav],
                       check=True)
    os.replace(target + ".part", target)
    with open(stamp_path, "w") as out:
        json.dump({"sounds": {name: {"file": "sfx/%s.ogg" % name, "seconds": round(frames / RATE, 3),
                                     "limit": limit, "loop": loop, "music": is_music}}}, out, indent=1,
                  sort_keys=True)
