"""The real game's mixed sound, written by SDL's disk driver and measured with sox: a battle with a
button, shots on every pathway and a tornado never clips, and the button's click stays within a few
decibels of the music under it."""
import array
import math
import os
import plistlib
import shutil
import statistics
import subprocess
import unittest

from game_run import GAME, STORE_FILE, STORE_TOOL

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "mix"))
RATE = 44100
FULL_SCALE = 32767
BATTLE_TAP = 240  # the shop's battle button, with its click
LAST_FRAME = 900
WINDOW = 0.05  # seconds of a short-term level
# A click may stand out of the music a little, not drown it (it stood 10 dB over it).
BUTTON_OVER_MUSIC_DB = 7.0
PATHWAY_Y = (358, 290, 222, 154)


def script():
    lines = ["60 tap startLabel", "%d tap battle" % BATTLE_TAP]
    for k, frame in enumerate(range(400, LAST_FRAME - 10, 30)):
        lines += ["%d touch-down 0 420 %d" % (frame, PATHWAY_Y[k % 4]),
                  "%d touch-up 0 420 %d" % (frame + 3, PATHWAY_Y[k % 4])]
    # The tornado, dragged from its button onto a pathway between two shots.
    lines += ["515 touch-down 0 893 53", "518 touch-move 0 700 150", "522 touch-move 0 500 222",
              "526 touch-up 0 500 222"]
    return sorted(lines, key=lambda line: int(line.split()[0]))


def level_db(samples, start, end):
    """RMS level of the stereo samples between two times, in dB of full scale."""
    part = samples[int(start * RATE) * 2:int(end * RATE) * 2]
    energy = sum(s * s for s in part) / max(len(part), 1)
    return 10 * math.log10(energy / 32768.0 ** 2 + 1e-20)


class Mix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)
        data = os.path.join(OUT, "data")
        os.makedirs(data)
        store = os.path.join(data, STORE_FILE)
        with open(store, "wb") as f:
            plistlib.dump({"max_level": 3, "tutorial_progress": 13}, f)
        subprocess.run([STORE_TOOL, "sign", store], check=True)
        script_file = os.path.join(OUT, "script.txt")
        with open(script_file, "w") as f:
            f.write("\n".join(script()) + "\n")
        cls.sound = os.path.join(OUT, "mix.raw")
        cls.run_result = subprocess.run(
            [GAME, "--headless", "--size", "960x540", "--lang", "en", "--data-dir", data, "--frames",
             str(LAST_FRAME), "--script", script_file, "--screenshot-dir", os.path.join(OUT, "shots"),
             "--screenshot-at", "540", "--audio-out", cls.sound], capture_output=True, text=True, timeout=120)
        cls.samples = array.array("h")
        with open(cls.sound, "rb") as f:
            cls.samples.frombytes(f.read())

    def test_the_run_plays_and_is_heard(self):
        self.assertEqual(self.run_result.returncode, 0, self.run_result.stderr)
        self.assertGreater(len(self.samples), RATE * 2 * LAST_FRAME // 60 // 2, "most of the run was mixed")

    def test_nothing_clips(self):
        stats = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "2",
                                self.sound, "-n", "stats"], capture_output=True, text=True, check=True).stderr
        peak = float(next(line.split()[3] for line in stats.splitlines() if line.startswith("Pk lev dB")))
        self.assertLess(peak, -0.9, stats)
        clipped = sum(1 for s in self.samples if s >= FULL_SCALE or s <= -FULL_SCALE)
        self.assertEqual(clipped, 0)

    def test_the_button_stays_near_the_music(self):
        tap = BATTLE_TAP / 60.0
        music = statistics.median(level_db(self.samples, t, t + WINDOW)
                                  for t in [tap - 1.5 + i * WINDOW for i in range(25)])
        click = max(level_db(self.samples, t, t + WINDOW) for t in [tap + i * WINDOW / 2 for i in range(12)])
        self.assertGreater(music, -40.0, "the shop's music plays")
        self.assertLess(click - music, BUTTON_OVER_MUSIC_DB, "click %.1f dB, music %.1f dB" % (click, music))


if __name__ == "__main__":
    unittest.main()
