#!/usr/bin/python3
"""The page's font subset holds every glyph the game draws, and only a small set.

Reads the subset itself (Debian's fonttools): every character of every string literal in the
game's sources and all printable ASCII (numbers and names made at run time) must be in its
character map. The browser test checks the characters actually drawn as well.
"""

import argparse
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import web_texts  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

ARGS = None
# The subset of the 4.4 MB Debian font stays far below it.
MAX_SUBSET_BYTES = 100 * 1024


class FontSubsetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cmap = set(TTFont(str(ARGS.font)).getBestCmap().keys())

    def test_every_source_text_has_its_glyphs(self):
        missing = {}
        for text in web_texts.source_literals(ARGS.source):
            for ch in text:
                if ch.isprintable() and ord(ch) not in self.cmap:
                    missing.setdefault(ch, text)
        self.assertEqual(missing, {}, "characters without a glyph, with a text that uses each")

    def test_printable_ascii_is_held(self):
        absent = [c for c in web_texts.PRINTABLE_ASCII if ord(c) not in self.cmap]
        self.assertEqual(absent, [])

    def test_escapes_in_literals_are_read_as_their_characters(self):
        with tempfile.TemporaryDirectory() as folder:
            src = pathlib.Path(folder) / "src"
            src.mkdir()
            (src / "a.cpp").write_text(
                'f("\\u2020 \\x41\\n \\"q\\"", "é"); // "note"\n', encoding="utf-8")
            texts = web_texts.source_literals(folder)
        self.assertEqual(texts, ["\u2020 A\n \"q\"", "é", "note"])

    def test_the_subset_is_small(self):
        size = ARGS.font.stat().st_size
        self.assertLess(size, MAX_SUBSET_BYTES)
        self.assertLess(len(self.cmap), 300)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=pathlib.Path, default=pathlib.Path("."))
    parser.add_argument("--font", type=pathlib.Path, default=pathlib.Path("build/web/fonts/alagard.ttf"))
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
