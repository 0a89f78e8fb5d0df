#!/usr/bin/env python3
# Writes a reproducible corpus of YM-Roman sentences for the speed comparison:
# words built from the program's own syllable spellings (banner/syllable_spellings.inc),
# lines of at most 80 characters, the same bytes for the same seed and size.
#
#     python3 bench/make_corpus.py OUT_FILE [--mb 4] [--seed 1]

import argparse
import os
import random
import re
import sys

MAX_LINE = 80


def syllable_spellings(source_dir):
    path = os.path.join(source_dir, "banner", "syllable_spellings.inc")
    with open(path, encoding="ascii") as f:
        spellings = re.findall(r'"([a-z]+)"', f.read())
    if len(spellings) != 2350:
        sys.exit(f"{path}: found {len(spellings)} spellings, expected 2350")
    return spellings


def make_word(rng, syllables, common):
    # Short words are the common case; the first 300 syllables of the table are
    # drawn more often, as frequent syllables are in real text.
    count = rng.choice((1, 2, 2, 2, 3, 3, 3, 4))
    parts = [rng.choice(common if rng.random() < 0.6 else syllables) for _ in range(count)]
    # Most syllables are joined by the delimiter, as careful writers of YM-Roman
    # do; the rest run together and are cut by the parser's look-ahead.
    word = parts[0]
    for part in parts[1:]:
        word += ("-" if rng.random() < 0.7 else "") + part
    return word


def make_line(rng, syllables, common):
    words = []
    length = 0
    target = rng.randint(30, MAX_LINE)
    while True:
        word = make_word(rng, syllables, common)
        roll = rng.random()
        if roll < 0.05:
            word += ","
        elif roll < 0.08:
            word = str(rng.randint(1, 2024))
        added = len(word) + (1 if words else 0)
        if length + added > target - 1:
            break
        words.append(word)
        length += added
    if not words:
        words.append(make_word(rng, syllables, common)[: MAX_LINE - 1])
    return " ".join(words) + "."


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output")
    parser.add_argument("--mb", type=float, default=4.0, help="size in MB (10^6 bytes)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    syllables = syllable_spellings(os.path.join(here, ".."))
    common = syllables[:300]
    rng = random.Random(args.seed)
    limit = int(args.mb * 1_000_000)
    size = 0
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        while size < limit:
            line = make_line(rng, syllables, common)
            assert len(line) <= MAX_LINE
            out.write(line + "\n")
            size += len(line) + 1


if __name__ == "__main__":
    main()
