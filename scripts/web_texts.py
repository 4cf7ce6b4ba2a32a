"""The texts the game can draw: every string literal in its sources, escapes decoded.

Shared by scripts/web-package (which makes the font subset from them) and the font test.
"""

import pathlib
import re

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)")
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
# Numbers, names and whatever else the game puts together at run time stay within these.
PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))


def _decode(match):
    body = match.group(1)
    if body[0] in "uU":
        return chr(int(body[1:], 16))
    if body[0] == "x":
        return chr(int(body[1:], 16))
    if body[0] in "01234567" and len(body) > 1:
        return chr(int(body, 8))
    return SIMPLE.get(body, body)


def source_literals(source_root):
    """Every string literal of the game's C++ sources (the desktop back end's too)."""
    texts = []
    root = pathlib.Path(source_root) / "src"
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for literal in LITERAL.findall(path.read_text(encoding="utf-8")):
            texts.append(ESCAPE.sub(_decode, literal))
    return texts


def drawn_characters(source_root):
    """The characters a font subset must hold: printable ASCII and the sources' own."""
    chars = set(PRINTABLE_ASCII)
    for text in source_literals(source_root):
        chars.update(c for c in text if c.isprintable())
    return "".join(sorted(chars))
