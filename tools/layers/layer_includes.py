#!/usr/bin/env python3
"""Checks that no source file includes a header of a layer above its own, and that no member is
defined in a layer other than the one of the header that declares it.

The folders under src/ form layers from the ground up; a file may include headers of its own layer
and of the layers below. The order is the one the libraries link in (src/CMakeLists.txt). A member
declared in a lower layer but defined in a higher one (a helper declared in util/ and defined with the
scenes) would make the lower library depend on the higher one at link time, which no include shows.
Usage: layer_includes.py SRC_DIR  (prints every offence; exit status 1 if there is one)
"""
import pathlib
import re
import sys

# From the ground up; folders on one line form one layer.
LAYERS = [
    ["engine/base"],
    ["engine"],
    ["engine/sdl"],
    ["util"],
    ["vorn"],
    ["sound", "platform"],
    ["player", "battle", "multiplayer"],
    ["scenes/common"],
    ["tutorial"],
    ["scenes/menu", "scenes/shop", "scenes/battle"],
    ["app"],
    ["host/common"],
    ["host", "host/desktop", "host/web"],
]
# Folders of one layer that stay apart: neither host reaches into the other.
APART = [{"host/desktop", "host/web"}]
# The match service stands beside the game: it may use only the engine's base layer and itself.
# Its wire protocol is its own layer, which the hosts use as the lobby's client; its game
# services sit on top of it and reach the lobby only through the hook the lobby offers.
SEPARATE = {
    "lobby": {"engine/base", "lobby", "lobby/protocol"},
    "lobby/protocol": {"engine/base", "lobby/protocol"},
    "lobby/services": {"engine/base", "lobby", "lobby/protocol", "lobby/services"},
}
SHARED_WITH = {"lobby/protocol": {"host", "host/common", "host/desktop", "host/web"}}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
# A definition at the start of a line: [return type] Owner[::Nested]::member(…) … {
DEFINITION = re.compile(r"^(?!\s|#|//|return\b|using\b)[^;{}()=]*?\b([A-Za-z]\w*)(?:::\w+)*::(\w+)\s*\([^;]*?\{",
                        re.MULTILINE | re.DOTALL)


def folder_of(path):
    """The most specific layer folder that holds path (relative to src/), or None."""
    folders = [f for layer in LAYERS for f in layer] + list(SEPARATE)
    matches = [f for f in folders if path == f or path.startswith(f + "/")]
    return max(matches, key=len) if matches else None


def rank_of(folder):
    for rank, layer in enumerate(LAYERS):
        if folder in layer:
            return rank
    return None


def allowed(source_folder, header_folder):
    if source_folder != header_folder and any({source_folder, header_folder} <= pair for pair in APART):
        return False
    if source_folder in SEPARATE:
        return header_folder in SEPARATE[source_folder]
    if header_folder in SEPARATE:
        return source_folder in SHARED_WITH.get(header_folder, set())
    return rank_of(header_folder) <= rank_of(source_folder)


def offences(src):
    src = pathlib.Path(src)
    found = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        relative = file.relative_to(src).as_posix()
        source_folder = folder_of(relative)
        if source_folder is None:
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            header_folder = folder_of(header)
            if header_folder is None or not (src / header).exists():
                continue
            if not allowed(source_folder, header_folder):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{relative}:{line}: {source_folder} includes {header} of {header_folder}")
    return found


OPENING = re.compile(r"\b(?:class|struct|namespace)\s+(\w+)\b[^;{]*\{")
CALLABLE = re.compile(r"\b(\w+)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)


def misplaced_definitions(src):
    """Members defined in a .cpp of one layer but declared only in headers of other layers."""
    src = pathlib.Path(src)
    # Owner name to the headers that open it, and each header's names followed by "(".
    openers = {}
    callables = {}
    for file in sorted(src.rglob("*.h")):
        header = file.relative_to(src).as_posix()
        text = COMMENT.sub("", file.read_text(encoding="utf-8", errors="replace"))
        for owner in set(OPENING.findall(text)):
            openers.setdefault(owner, []).append(header)
        callables[header] = set(CALLABLE.findall(text))
    found = []
    for file in sorted(src.rglob("*.cpp")):
        relative = file.relative_to(src).as_posix()
        folder = folder_of(relative)
        if folder is None:
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for match in DEFINITION.finditer(text):
            owner, member = match.group(1), match.group(2)
            if member in (owner, "operator"):
                continue
            declared = [h for h in openers.get(owner, []) if member in callables[h]]
            folders = {folder_of(h) for h in declared} - {None}
            if not folders or any(f == folder or rank_of(f) == rank_of(folder) for f in folders):
                continue
            line = text.count("\n", 0, match.start(1)) + 1
            found.append(f"{relative}:{line}: {folder} defines {owner}::{member}, declared in "
                         + ", ".join(sorted(declared)))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = offences(argv[1]) + misplaced_definitions(argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
