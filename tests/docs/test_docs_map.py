"""The documents' map of the code: every named file exists, every walk's symbol is still in its file."""
import os
import pathlib
import re
import tempfile
import unittest

SOURCE_DIR = pathlib.Path(os.environ.get("PYRAVEL_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
DOCUMENTS = ["docs/ARCHITECTURE.md", "docs/CONTRIBUTING.md", "README.md"]
TOP_FOLDERS = ("src/", "tests/", "tools/", "docs/", "bench/", "fuzz/", "scripts/", "Resources/", "cmake/")

# A walk's row: | `path:line` | `symbol` | what happens |
WALK_ROW = re.compile(r"^\|\s*`([^`:]+):(\d+)`\s*\|\s*`([^`]+)`\s*\|", re.MULTILINE)
CODE_SPAN = re.compile(r"`([^`\s]+)`")


def expand_braces(path):
    match = re.search(r"\{([^}]*)\}", path)
    if not match:
        return [path]
    return [p for part in match.group(1).split(",")
            for p in expand_braces(path[:match.start()] + part + path[match.end():])]


def problems(root, document):
    """What is wrong with one document's references, as readable lines."""
    root = pathlib.Path(root)
    text = (root / document).read_text()
    found = []
    for span in CODE_SPAN.findall(text):
        path = span.split(":")[0].rstrip("/")
        # Placeholders (<name>) and patterns stand for files to come.
        if not path.startswith(TOP_FOLDERS) or "*" in path or "<" in path:
            continue
        for each in expand_braces(path):
            if not (root / each).exists():
                found.append(f"{document}: names {each}, which does not exist")
    for path, line, symbol in WALK_ROW.findall(text):
        file = root / path
        if not file.is_file():
            continue  # already reported above
        lines = file.read_text().splitlines()
        if int(line) > len(lines):
            found.append(f"{document}: {path}:{line} is past the end of the file")
        if symbol not in file.read_text():
            found.append(f"{document}: {path} no longer holds {symbol}")
    return found


class DocsMapTest(unittest.TestCase):
    def test_a_vanished_symbol_or_file_is_reported(self):
        with tempfile.TemporaryDirectory() as root:
            pathlib.Path(root, "src").mkdir()
            pathlib.Path(root, "src/Battle.cpp").write_text("void Battle::tick(float dt) {}\n")
            cases = [
                ("| `src/Battle.cpp:1` | `Battle::tick` | ticks |\n", []),
                ("| `src/Battle.cpp:1` | `Battle::apply` | takes input |\n",
                 ["doc.md: src/Battle.cpp no longer holds Battle::apply"]),
                ("| `src/Battle.cpp:9` | `Battle::tick` | ticks |\n",
                 ["doc.md: src/Battle.cpp:9 is past the end of the file"]),
                ("See `src/Gone.cpp` and `src/{Battle,Other}.cpp`.\n",
                 ["doc.md: names src/Gone.cpp, which does not exist",
                  "doc.md: names src/Other.cpp, which does not exist"]),
            ]
            for text, expected in cases:
                with self.subTest(text=text):
                    pathlib.Path(root, "doc.md").write_text(text)
                    self.assertEqual(problems(root, "doc.md"), expected)

    def test_the_repository_documents_are_true(self):
        for document in DOCUMENTS:
            with self.subTest(document=document):
                self.assertEqual(problems(SOURCE_DIR, document), [])

    def test_the_architecture_map_walks_three_paths(self):
        text = (SOURCE_DIR / "docs/ARCHITECTURE.md").read_text()
        self.assertEqual(len(re.findall(r"^## Walk \d", text, re.MULTILINE)), 3)
        self.assertGreater(len(WALK_ROW.findall(text)), 20)


if __name__ == "__main__":
    unittest.main()
