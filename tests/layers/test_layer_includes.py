"""The layer check: upward includes are found, downward ones pass, and the real tree is clean."""
import os
import pathlib
import sys
import tempfile
import unittest

SOURCE_DIR = pathlib.Path(os.environ.get("PYRAVEL_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
sys.path.insert(0, str(SOURCE_DIR / "tools" / "layers"))
import layer_includes  # noqa: E402


class LayerIncludesTest(unittest.TestCase):
    def tree(self, files):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        for path, text in files.items():
            file = pathlib.Path(root.name, path)
            file.parent.mkdir(parents=True, exist_ok=True)
            file.write_text(text)
        return root.name

    def test_cases(self):
        headers = {p: "" for p in ["engine/base/Ref.h", "engine/Node.h", "engine/sdl/Audio.h", "vorn/Text.h",
                                   "util/Util.h", "sound/Sound.h", "battle/Battle.h", "scenes/common/Fade.h",
                                   "host/Host.h", "host/common/Dialog.h", "host/desktop/Desktop.h",
                                   "host/web/Web.h", "lobby/Pairing.h", "lobby/protocol/Wire.h"]}
        cases = [
            ("engine/Node.cpp", '#include "engine/base/Ref.h"', True),
            ("engine/base/Ref.cpp", '#include "engine/Node.h"', False),
            ("engine/Node.cpp", '#include "engine/sdl/Audio.h"', False),
            ("vorn/Text.cpp", '#include "util/Util.h"', True),
            ("util/Util.cpp", '#include "vorn/Text.h"', False),
            ("util/Util.cpp", '#include "sound/Sound.h"', False),
            ("battle/Battle.cpp", '#include "scenes/common/Fade.h"', False),
            ("scenes/common/Fade.cpp", '#include "battle/Battle.h"', True),
            ("host/Host.cpp", '  #  include "scenes/common/Fade.h"', True),
            ("lobby/Lobby.cpp", '#include "engine/base/Ref.h"\n#include "lobby/Pairing.h"', True),
            ("lobby/Lobby.cpp", '#include "vorn/Text.h"', False),
            ("host/Host.cpp", '#include "lobby/Pairing.h"', False),
            ("host/web/Web.cpp", '#include "host/common/Dialog.h"', True),
            ("host/desktop/Desktop.cpp", '#include "host/common/Dialog.h"', True),
            ("host/common/Dialog.cpp", '#include "host/desktop/Desktop.h"', False),
            ("host/web/Web.cpp", '#include "host/desktop/Desktop.h"', False),
            ("host/desktop/Desktop.cpp", '#include "host/web/Web.h"', False),
            ("host/Host.cpp", '#include "lobby/protocol/Wire.h"', True),
            ("scenes/common/Fade.cpp", '#include "lobby/protocol/Wire.h"', False),
            ("lobby/protocol/Wire.cpp", '#include "lobby/Pairing.h"', False),
            ("util/Util.cpp", '#include <SDL.h>\n#include "Missing.h"', True),
        ]
        for path, text, clean in cases:
            with self.subTest(path=path, text=text):
                found = layer_includes.offences(self.tree({**headers, path: text + "\n"}))
                self.assertEqual(found == [], clean, found)

    def test_an_offence_names_file_line_and_header(self):
        src = self.tree({"util/Util.cpp": '// first\n#include "vorn/Text.h"\n', "vorn/Text.h": ""})
        self.assertEqual(layer_includes.offences(src), ["util/Util.cpp:2: util includes vorn/Text.h of vorn"])
        self.assertEqual(layer_includes.main(["layer_includes.py", src]), 1)

    def test_the_source_tree_keeps_its_layers(self):
        self.assertEqual(layer_includes.offences(SOURCE_DIR / "src"), [])


if __name__ == "__main__":
    unittest.main()
