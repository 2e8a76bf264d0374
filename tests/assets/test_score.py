"""The score text form: note times and lengths, holds, accents, sections played together, fitted loop
tempo, and the mistakes a score writer makes reported with their line."""
import os
import sys
import unittest
from fractions import Fraction

SOURCE = os.environ.get("PYRAVEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE, "tools", "assets"))

from pyravel_assets import score  # noqa: E402


def notes(part):
    return [(n.pitch, n.start, n.length, n.velocity, n.bend) for n in part.notes]


class ScoreText(unittest.TestCase):
    def test_lengths_stick_holds_extend_and_marks_change_the_velocity(self):
        s = score.parse("part p velocity 90\np | c4/4 ~ e4/2 r g4+c5/4? | d4/16!>2 |\n")
        q = Fraction
        self.assertEqual(notes(s.parts["p"]), [
            (60, 0, 2, 90, 0), (64, 2, q(1, 2), 90, 0), (67, 3, 1, 65, 0), (72, 3, 1, 65, 0), (62, 4, 4, 110, 2.0)])
        self.assertEqual(s.length, 8)

    def test_sections_play_in_order_and_side_by_side(self):
        s = score.parse("part a\npart b drums\nsection x\na c4/4\nend\nsection y\nb k/8\nend\n"
                        "section z\na e4/4\nend\nplay x y+z\n")
        self.assertEqual([(n.pitch, n.start) for n in s.parts["a"].notes], [(60, 0), (64, 1)])
        self.assertEqual([(n.pitch, n.start) for n in s.parts["b"].notes], [(36, 1)])
        self.assertEqual(s.length, 3)

    def test_a_loop_fits_its_tempo_to_its_length(self):
        s = score.parse("loop 2\npart p\np | c4/16 |\n")
        self.assertEqual(s.tempo, 120)
        self.assertAlmostEqual(s.seconds(), 2.0)

    def test_mistakes_are_reported_with_their_line(self):
        cases = [
            ("part p\np | c4/4 d4 e4 |\n", "line 2: a bar of 3 quarters"),
            ("part k drums\nk snare/4 kettle\n", "line 2: unknown drum 'kettle'"),
            ("part p\np h4/4\n", "line 2: bad pitch 'h4'"),
            ("part p\n\np a9/4\n", "line 3: pitch 'a9' out of range"),
            ("part p\np c4/x\n", "line 2: bad length 'x'"),
            ("part p\np c4/4>up\n", "line 2: bad bend 'up'"),
            ("part p\nsection a\np c4\nend\nplay a b\n", "unknown section 'b'"),
            ("part p size 3\n", "line 1: unknown part option 'size'"),
            ("part p volume 200\n", "line 1: volume must be a whole number from 0 to 127"),
        ]
        for text, message in cases:
            with self.subTest(message):
                with self.assertRaises(score.ScoreError) as caught:
                    score.parse(text)
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
