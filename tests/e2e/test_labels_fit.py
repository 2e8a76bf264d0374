"""Every label of the real game fits its plate, in English and German, on a 16:9 and a 4:3 screen,
and the shop's page arrows stay clear of the page between them.

A player walks the scenes and popups (title with its quit question and settings, shop with every page and
its help texts, its settings, the
game-services panel, a battle with its new-monster hint and its pause popup) while the test reads
the scene dump at each stop. A label's plate is the last picture (or coloured layer) drawn before it that
holds the label's centre (the screen when none does); a label running past its plate, or over another
label, fails, with the stop, the text and the measures."""
import os
import plistlib
import shutil
import subprocess
import unittest

from game_run import STORE_FILE, STORE_TOOL, LiveGame, find_visible

OUT = os.environ.get("PYRAVEL_E2E_OUT", os.path.join(os.getcwd(), "labels-fit"))
LANGUAGES = ("en", "de")
SIZES = ("960x540", "1024x768")
# Design pixels a label may reach past its plate or into another (anti-aliased outlines).
TOLERANCE = 2.0
# A label's box holds its whole line height; stacked lines (a value over its gain) share some of it
# without their letters touching. Boxes overlapping by more than this share of the lower one's
# height do touch.
LINE_SHARE = 0.25
# A picture that covers this share of the screen (or of its width) is a backdrop, not a plate.
BACKDROP_SHARE = 0.8
# The glyph pictures of the game's fonts, which make up the labels themselves.
GLYPH_FOLDER = "default/"
SETTLE = 90  # frames for a scene or popup to arrive and its animations to end


def entered(rect, inner):
    """How far inner reaches past rect on its worst side (0 when inside)."""
    x, y, w, h = rect
    ix, iy, iw, ih = inner
    return max(x - ix, y - iy, (ix + iw) - (x + w), (iy + ih) - (y + h), 0.0)


def overlap(a, b):
    """Width and height of the intersection of two rectangles (negative when apart)."""
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]),
            min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]))


def contains(rect, x, y):
    return rect[0] <= x <= rect[0] + rect[2] and rect[1] <= y <= rect[1] + rect[3]


def subtree_end(nodes, index):
    end = index + 1
    while end < len(nodes) and nodes[end]["depth"] > nodes[index]["depth"]:
        end += 1
    return end


def label_faults(nodes):
    """What is wrong with the visible labels of one scene dump, as readable lines."""
    screen = nodes[0]["bounds"]
    screen_area = screen[2] * screen[3]
    labels, plates = [], []
    inside_label = 0  # nodes before this index belong to the label being walked
    for index, node in enumerate(nodes):
        if not node["visible"]:
            continue
        if node["kind"] == "Text" and node.get("text", "").strip() and index >= inside_label:
            labels.append(index)
            inside_label = subtree_end(nodes, index)
        elif index >= inside_label and (node["kind"] == "LayerColor" or (
                node.get("frame") and not node["frame"].startswith(GLYPH_FOLDER))):
            w, h = node["bounds"][2], node["bounds"][3]
            if w < BACKDROP_SHARE * screen[2] and w * h < BACKDROP_SHARE * screen_area:
                plates.append(index)
    def centre(index):
        x, y, w, h = nodes[index]["bounds"]
        return x + w / 2.0, y + h / 2.0

    # A label under a picture drawn later (a popup's plate over the scene) is not seen at all.
    labels = [i for i in labels if not any(p > i and contains(nodes[p]["bounds"], *centre(i)) for p in plates)]
    faults = []
    for index in labels:
        label = nodes[index]
        bounds = label["bounds"]
        cx, cy = centre(index)
        holding = [p for p in plates if p < index and contains(nodes[p]["bounds"], cx, cy)]
        # The topmost one: what lies under the label where it is drawn.
        plate = max(holding, default=None)
        rect = nodes[plate]["bounds"] if plate is not None else screen
        past = entered(rect, bounds)
        if past > TOLERANCE:
            faults.append("%r %s runs %.1f past %s %s" % (
                label["text"], bounds, past, nodes[plate]["frame"] if plate is not None else "the screen", rect))
    for i, first in enumerate(labels):
        for second in labels[i + 1:]:
            w, h = overlap(nodes[first]["bounds"], nodes[second]["bounds"])
            lower = min(nodes[first]["bounds"][3], nodes[second]["bounds"][3])
            if w > TOLERANCE and h > max(TOLERANCE, LINE_SHARE * lower):
                faults.append("%r %s lies over %r %s" % (nodes[first]["text"], nodes[first]["bounds"],
                                                        nodes[second]["text"], nodes[second]["bounds"]))
    return faults


def arrow_faults(nodes):
    """The page arrows stay clear of the page picture between them (a 4:3 screen hid the right one)."""
    arrows = [n for n in nodes if n["visible"] and n.get("frame") == "shop_ui/button_pagination"]
    pictures = [n for n in nodes if n["visible"] and n.get("frame", "").startswith("shop_ui/page_preview_")]
    page = max(pictures, key=lambda n: n["bounds"][2] * n["bounds"][3], default=None)
    if page is None or len(arrows) != 2:
        return ["the page picture and its two arrows are not all there"]
    return ["the arrow %s lies under the page %s" % (arrow["bounds"], page["bounds"]) for arrow in arrows
            if min(overlap(arrow["bounds"], page["bounds"])) > TOLERANCE]


def seed_store(data, entries):
    os.makedirs(data, exist_ok=True)
    path = os.path.join(data, STORE_FILE)
    with open(path, "wb") as f:
        plistlib.dump(entries, f)
    subprocess.run([STORE_TOOL, "sign", path], check=True)


class Walk:
    """One game, one language, one screen: stops at each scene and popup and collects faults."""

    def __init__(self, folder, lang, size, store):
        seed_store(os.path.join(folder, "data"), store)
        self.game = LiveGame(folder, frames=100000, size=size, lang=lang)
        self.frame = 0
        self.faults = []
        self.stops = []

    def wait(self, frames=SETTLE):
        self.frame += frames

    def look(self, stop):
        """Checks the scene as it stands and keeps a picture of it."""
        self.game.send(self.frame, "wait")
        nodes = self.game.look(self.frame)
        self.stops.append(stop)
        self.faults += ["%s: %s" % (stop, fault) for fault in label_faults(nodes)]
        self.frame += 1
        return nodes

    def tap(self, name, nodes):
        if not find_visible(nodes, name):
            self.faults.append("no %s to tap after %s" % (name, self.stops[-1]))
            return False
        self.frame += 1
        self.game.send(self.frame, "tap " + name)
        self.wait()
        return True

    def hold(self, node, touch):
        x, y, w, h = node["bounds"]
        self.frame += 1
        self.game.send(self.frame, "touch-%s 0 %d %d" % (touch, x + w / 2, y + h / 2))

    def finish(self):
        return self.game.quit()


def walk_shop(folder, lang, size):
    walk = Walk(folder, lang, size, {"max_level": 60, "tutorial_progress": 13, "num_coins": 500})
    walk.wait(2 * SETTLE)
    nodes = walk.look("title")
    if walk.tap("quit", nodes):
        walk.look("quit question")
        walk.game.send(walk.frame, "key back")
        walk.wait()
        nodes = walk.look("title again")
    if walk.tap("settingsButton", nodes):
        walk.look("settings on the title")
        walk.game.send(walk.frame, "key back")
        walk.wait()
        nodes = walk.look("title after the settings")
    if walk.tap("startLabel", nodes):
        nodes = walk.look("shop")
        pages = [n["name"] for n in nodes if n["visible"] and n["name"].startswith("page_")]
        if not pages:
            walk.faults.append("the shop shows no page previews")
        for page in pages:
            walk.tap(page, nodes)
            nodes = walk.look("shop " + page)
            walk.faults += ["shop %s: %s" % (page, fault) for fault in arrow_faults(nodes)]
            help_button = find_visible(nodes, "help")
            if help_button is None:
                walk.faults.append("no help button on %s" % page)
                continue
            walk.hold(help_button, "down")
            walk.wait()
            walk.look("help on " + page)
            walk.hold(help_button, "up")
            walk.wait()
        if walk.tap("gameServices", nodes):
            nodes = walk.look("game services")
            walk.tap("gameServices_ok", nodes)
            nodes = walk.look("shop after the services")
        if walk.tap("settingsButton", nodes):
            walk.look("settings in the shop")
    return walk


def walk_battle(folder, lang, size):
    # Level 12 brings a kind the player has never met: its hint opens the battle.
    walk = Walk(folder, lang, size, {"max_level": 12, "tutorial_progress": 13})
    walk.wait(2 * SETTLE)
    nodes = walk.look("title")
    if walk.tap("startLabel", nodes):
        nodes = walk.look("shop")
        if walk.tap("battle", nodes):
            walk.wait(SETTLE)
            nodes = walk.look("new-monster hint")
            if walk.tap("hint_ok", nodes):
                nodes = walk.look("battle")
                if walk.tap("pause", nodes):
                    walk.look("pause popup")
    return walk


class LabelsFit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(OUT, ignore_errors=True)

    def check(self, walker, name):
        for lang in LANGUAGES:
            for size in SIZES:
                with self.subTest(lang=lang, size=size):
                    walk = walker(os.path.join(OUT, "%s-%s-%s" % (name, lang, size)), lang, size)
                    status = walk.finish()
                    self.assertEqual(walk.faults, [])
                    self.assertIn(status, (0, -15), "the game ends when closed")

    def test_title_shop_pages_help_and_services(self):
        self.check(walk_shop, "shop")

    def test_battle_hint_and_pause(self):
        self.check(walk_battle, "battle")


if __name__ == "__main__":
    unittest.main()
