# Where the content sources live in the repository.
import os

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
RESOURCES = os.path.join(REPO, "Resources")
ART_DIR = os.path.join(RESOURCES, "art")
LOCALE_SOURCE = os.path.join(RESOURCES, "data", "locale.csv")
REQUIRED_NAMES = os.path.join(RESOURCES, "required-names.txt")
QUALITIES = {"hd": 1.0, "sd": 0.5}
MAX_SIDE = {"hd": 2048, "sd": 1024}
