# What a finished Ogg Vorbis sound must keep: its table length, a seamless loop point, no clipping,
# and the loudness bounds. Used by the build (it fails on a problem) and by the asset test.
import struct
import subprocess

import numpy as np

from . import loudness

RATE = 44100
SEAM_WINDOW = 0.01          # seconds either side of a loop point that set the scale
SEAM_FACTOR = 3.0           # a kink at the loop point this much above its surroundings is a click
SEAM_FLOOR = 0.02           # below this, kinks are what the encoder leaves at a stream's ends
FULL_SCALE = 0.98
CLIP_RUN = 3                # consecutive samples at full scale


def vorbis_info(path):
    """(channels, sample rate, seconds) from the identification header and the last granule position."""
    with open(path, "rb") as f:
        data = f.read()
    header = data.index(b"\x01vorbis")
    channels = data[header + 11]
    rate = struct.unpack("<I", data[header + 12:header + 16])[0]
    last = data.rindex(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule / float(rate)


def decode(path):
    """The samples as a player gets them: 16-bit, every sample up to the last granule (ffmpeg's decoder
    drops the last block, which would hide the loop point)."""
    channels, _, _ = vorbis_info(path)
    run = subprocess.run(["oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", "-", path],
                         capture_output=True, check=True)
    return np.frombuffer(run.stdout, dtype="<i2").reshape(-1, channels) / 32768.0


def seam_click(samples):
    """(curvature across the loop point, its root mean square nearby): a click is a sharp kink that the
    samples around it do not have. The second difference is used as it ignores smooth low tones."""
    n = max(3, int(SEAM_WINDOW * RATE))
    around = np.concatenate([samples[-n:], samples[:n]])
    curvature = np.max(np.abs(np.diff(around, 2, axis=0)), axis=1)
    seam = float(max(curvature[n - 2], curvature[n - 1]))
    nearby = np.delete(curvature, [n - 2, n - 1])
    return seam, float(np.sqrt(np.mean(nearby ** 2)))


def longest_full_scale_run(samples):
    hot = np.any(np.abs(samples) >= FULL_SCALE, axis=1).astype(np.int8)
    if not hot.any():
        return 0
    edges = np.diff(np.concatenate([[0], hot, [0]]))
    return int(np.max(np.flatnonzero(edges == -1) - np.flatnonzero(edges == 1)))


def problems(name, path, limit, loop, is_music):
    found = []
    _, _, seconds = vorbis_info(path)
    if seconds > limit + 1e-6:
        found.append("%s: %.2f s is longer than its %d s" % (name, seconds, limit))
    samples = decode(path)
    if loop:
        seam, nearby = seam_click(samples)
        if seam > max(SEAM_FLOOR, SEAM_FACTOR * nearby):
            found.append("%s: the loop point clicks (a kink of %.4f where the samples around it have %.4f)" %
                         (name, seam, nearby))
    run = longest_full_scale_run(samples)
    if run >= CLIP_RUN:
        found.append("%s: clips (%d samples in a row at full scale)" % (name, run))
    found.extend(loudness.problems(name, loudness.measure(path), is_music))
    return found
