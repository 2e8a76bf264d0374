# Loudness and true peak of a sound file (EBU R 128 through ffmpeg's ebur128 filter), and the bounds
# every sound of the game keeps.
import re
import subprocess

MUSIC_LUFS = -16.0          # integrated loudness of the music loops
EFFECT_LUFS = -15.0         # loudest 400 ms of an effect: a little above the music's average
LUFS_TOLERANCE = 1.0
TRUE_PEAK_CEILING = -1.0    # dBTP

_MOMENTARY = re.compile(r"\bM:\s*(-?[\d.]+|-inf)")
_INTEGRATED = re.compile(r"Integrated loudness:\s*I:\s*(-?[\d.]+) LUFS")
_PEAK = re.compile(r"True peak:\s*Peak:\s*(-?[\d.]+|-inf) dBFS")


class Measurement:
    def __init__(self, integrated, momentary_max, true_peak):
        self.integrated = integrated
        self.momentary_max = momentary_max
        self.true_peak = true_peak

    def loudness(self, is_music):
        """The figure a sound is levelled by: the whole loop for music, the loudest moment for an effect."""
        return self.integrated if is_music else self.momentary_max


def _number(text):
    return float("-inf") if text == "-inf" else float(text)


def measure(path, input_options=()):
    """Silence is added after the file so that a short effect fills a whole 400 ms window."""
    run = subprocess.run(
        ["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "verbose", *input_options, "-i", path, "-af",
         "apad=pad_dur=0.5,ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
        capture_output=True, text=True, check=True)
    log = run.stderr
    summary = log[log.rindex("Summary:"):]
    momentary = [_number(m) for m in _MOMENTARY.findall(log[:log.rindex("Summary:")])]
    return Measurement(_number(_INTEGRATED.search(summary).group(1)), max(momentary),
                       _number(_PEAK.search(summary).group(1)))


def target(is_music):
    return MUSIC_LUFS if is_music else EFFECT_LUFS


def problems(name, measurement, is_music):
    found = []
    loudness = measurement.loudness(is_music)
    if abs(loudness - target(is_music)) > LUFS_TOLERANCE:
        found.append("%s: loudness %.1f LUFS is outside %.0f ± %.0f" % (name, loudness, target(is_music),
                                                                       LUFS_TOLERANCE))
    if measurement.true_peak > TRUE_PEAK_CEILING:
        found.append("%s: true peak %.1f dBTP is above %.0f" % (name, measurement.true_peak, TRUE_PEAK_CEILING))
    return found
