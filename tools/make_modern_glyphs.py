#!/usr/bin/env python3
# Builds banner/modern_glyphs.bin: 12x12 glyphs for the 8822 modern Hangul
# syllables (U+AC00-U+D7A3) that KS X 1001 lacks, composed from the 2350
# Baekmuk Gulim 12 syllable glyphs of banner/glyphs.bin.
#
#     python3 tools/make_modern_glyphs.py             # writes banner/modern_glyphs.bin
#     python3 tools/make_modern_glyphs.py --measure   # leave-one-out figures only
#     python3 tools/make_modern_glyphs.py --picture doc/modern-glyphs.png
#
# Only the Python standard library is needed; the run is deterministic.
"""Compose glyphs for the modern Hangul syllables outside KS X 1001.

Every syllable is an initial, a vowel and an optional final. A glyph d is
composed by analogy from three known glyphs a, b, c that form a
parallelogram with it: b shares some of d's parts, c shares the others, and a
has c's values where b matches d and b's values elsewhere. Then b - a is the
change of those parts, and d = c + (b - a), dot by dot: where a and b agree d
takes c's dot, where they differ it takes b's. Every parallelogram votes
for its glyph, the more the closer its stand-in parts are to d's (by classes
of initials, vowels and final heights below) and the fewer dots both of its
changes touch; the glyph with the most votes wins.
"""

import argparse
import hashlib
import math
import os
import random
import struct
import sys
import zlib
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glyph_geometry as geometry  # noqa: E402  (the one place of the glyph sizes and counts)

GLYPH_BYTES = geometry.BYTES
LETTERS = geometry.LETTERS
SYLLABLES = geometry.SYLLABLES
FONT_GLYPHS = geometry.FONT_GLYPHS
FIRST_SYLLABLE_CODE = geometry.FIRST_SYLLABLE_CODE
ALL_SYLLABLES = geometry.ALL_SYLLABLES
MODERN_GLYPHS = geometry.MODERN  # 8822

INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
VOWELS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
FINALS = " ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"

# Initials that take the same room and so push the vowel and final alike.
INITIAL_CLASSES = ["ㄱㅋ", "ㄲ", "ㄴㄷㅁㅂㅅㅇㅈㅍ", "ㄹㅌ", "ㅊㅎ", "ㄸㅃㅆㅉ"]
INITIAL_CLASS = [next(k for k, c in enumerate(INITIAL_CLASSES) if ch in c) for ch in INITIALS]
# Vowels by shape: coarse (upright, flat, compound) and fine (same strokes
# beside or below the initial).
VOWEL_COARSE = {"ㅏㅐㅑㅒㅓㅔㅕㅖㅣ": 0, "ㅗㅛㅜㅠㅡ": 1, "ㅘㅙㅚㅝㅞㅟㅢ": 2}
VOWEL_FINE = ["ㅏㅑㅓㅕㅣ", "ㅐㅒㅔㅖ", "ㅗㅛㅡ", "ㅜㅠ", "ㅘㅙㅚ", "ㅝㅞㅟ", "ㅢ"]
VOWEL_COARSE_CLASS = [next(k for s, k in VOWEL_COARSE.items() if ch in s) for ch in VOWELS]
VOWEL_FINE_CLASS = [next(k for k, s in enumerate(VOWEL_FINE) if ch in s) for ch in VOWELS]
# The height of a final decides how far up it pushes the initial and vowel:
# ㄴ is the lowest, the ㄹ group, ㅊ, ㅌ and ㅎ the tallest.
SHORT_FINALS = "ㄴ"
TALL_FINALS = "ㄹㄺㄻㄼㄽㄾㄿㅀㅊㅌㅎ"
FINAL_HEIGHT = [0] + [1 if c in SHORT_FINALS else 3 if c in TALL_FINALS else 2 for c in FINALS[1:]]

# Weights of the distances in a parallelogram's penalty: of the context in
# which its change is seen (d1) and of the part that changes (d2); chosen by
# the leave-one-out measure.
CONTEXT_WEIGHT = 1.5
PART_WEIGHT = 2.0
# A parallelogram this good or better changes like parts in like contexts
# (e.g. one class step away with no dots touched by both changes).
GOOD_PENALTY = 8.0

# The syllable glyph of 가 carries fixed bytes of the program's own, not the
# font's drawing (see tools/make_font.py); it is never used as a model.
FIXED_SYLLABLES = {(0, 0, 0)}


def parts(cp):
    s = cp - FIRST_SYLLABLE_CODE
    return s // 588, (s % 588) // 28, s % 28


def code_point(key):
    i, v, f = key
    return FIRST_SYLLABLE_CODE + i * 588 + v * 28 + f


def initial_distance(a, b):
    return 0 if a == b else 1 if INITIAL_CLASS[a] == INITIAL_CLASS[b] else 2


def vowel_distance(a, b):
    if a == b:
        return 0
    if VOWEL_FINE_CLASS[a] == VOWEL_FINE_CLASS[b]:
        return 1
    return 2 if VOWEL_COARSE_CLASS[a] == VOWEL_COARSE_CLASS[b] else 3


def final_distance(a, b):
    if a == b:
        return 0
    if (a == 0) != (b == 0):
        return 3
    return 1 if FINAL_HEIGHT[a] == FINAL_HEIGHT[b] else 2


# --- Reading the font --------------------------------------------------------


def read_font(path):
    """The glyphs of glyphs.bin as integers of geometry.DOTS bits (first dot highest)."""
    return geometry.read_glyphs(path, FONT_GLYPHS)


def ks_syllables(font):
    """(initial, vowel, final) -> glyph for the 2350 syllables, from their KS order."""
    known = {}
    for n in range(SYLLABLES):
        ch = bytes([0xB0 + n // 94, 0xA1 + n % 94]).decode("euc_kr")
        known[parts(ord(ch))] = font[LETTERS + n]
    if len(known) != SYLLABLES:
        sys.exit("euc_kr codec: the 2350 syllables are not distinct")
    return known


# --- Composing ---------------------------------------------------------------


class Composer:
    """Composes syllable glyphs by analogy from a set of model glyphs."""

    def __init__(self, models):
        self.models = models
        self.by_final = defaultdict(list)  # f -> [(i, v)]
        self.by_initial_vowel = defaultdict(list)  # (i, v) -> [f]
        self.by_vowel_final = defaultdict(list)  # (v, f) -> [i]
        self.by_initial_final = defaultdict(list)  # (i, f) -> [v]
        self.by_initial = defaultdict(list)  # i -> [(v, f)]
        self.by_vowel = defaultdict(list)  # v -> [(i, f)]
        for i, v, f in sorted(models):
            self.by_final[f].append((i, v))
            self.by_initial_vowel[(i, v)].append(f)
            self.by_vowel_final[(v, f)].append(i)
            self.by_initial_final[(i, f)].append(v)
            self.by_initial[i].append((v, f))
            self.by_vowel[v].append((i, f))

    def parallelograms(self, key, leave_out=None):
        """Yields (distance of the stand-ins, a, b, c) for every usable parallelogram."""
        i, v, f = key
        m = self.models

        def get(k):
            return None if k == leave_out else m.get(k)

        # The final from b, the initial and vowel from c.
        tops = [f2 for f2 in self.by_initial_vowel[(i, v)] if f2 != f and (i, v, f2) != leave_out]
        for i2, v2 in self.by_final[f]:
            if (i2, v2) == (i, v) or (i2, v2, f) == leave_out:
                continue
            b = m[(i2, v2, f)]
            dx = initial_distance(i, i2) + vowel_distance(v, v2)
            for f2 in tops:
                a = get((i2, v2, f2))
                if a is not None:
                    yield dx, final_distance(f, f2), a, b, m[(i, v, f2)]
        # The initial from b, the vowel and final from c.
        for i2 in self.by_vowel_final[(v, f)]:
            if i2 == i or (i2, v, f) == leave_out:
                continue
            c = m[(i2, v, f)]
            dy = initial_distance(i, i2)
            for v2, f2 in self.by_initial[i]:
                if (v2, f2) == (v, f) or (i, v2, f2) == leave_out:
                    continue
                a = get((i2, v2, f2))
                if a is not None:
                    yield vowel_distance(v, v2) + final_distance(f, f2), dy, a, m[(i, v2, f2)], c
        # The vowel from b, the initial and final from c.
        for v2 in self.by_initial_final[(i, f)]:
            if v2 == v or (i, v2, f) == leave_out:
                continue
            c = m[(i, v2, f)]
            dy = vowel_distance(v, v2)
            for i2, f2 in self.by_vowel[v]:
                if (i2, f2) == (i, f) or (i2, v, f2) == leave_out:
                    continue
                a = get((i2, v2, f2))
                if a is not None:
                    yield initial_distance(i, i2) + final_distance(f, f2), dy, a, m[(i2, v, f2)], c

    def options(self, key, leave_out=None):
        """The glyphs the parallelograms give, best first.

        A parallelogram's penalty grows with the distance of its stand-ins
        (the parts taken from another context, and the context itself) and
        with the dots that both of its changes touch; each gives its glyph a
        vote of exp(-penalty). Returns (glyph, lowest penalty among its
        voters), the glyph with the most votes first.
        """
        votes = defaultdict(float)
        lowest = {}
        for d1, d2, a, b, c in self.parallelograms(key, leave_out):
            ab = a ^ b
            overlap = (ab & (a ^ c)).bit_count()
            penalty = CONTEXT_WEIGHT * d1 + PART_WEIGHT * d2 + overlap + max(d1, d2)
            d = (c & ~ab) | (b & ab)
            votes[d] += math.exp(-penalty)
            lowest[d] = min(penalty, lowest.get(d, penalty))
        return [(g, lowest[g]) for g, _ in sorted(votes.items(), key=lambda kv: (-kv[1], kv[0]))]


def compose_all(known, font):
    """Glyphs of the 8822 missing syllables in code point order, all distinct.

    A syllable whose best glyph comes from no parallelogram better than
    GOOD_PENALTY (the font has its initial, vowel and final, but never two of
    them together in a way that gives a clean change, e.g. ㄷ with ㅒ), or
    whose every option is taken already, waits for a later round, whose
    models include the glyphs composed so far. A round that would take
    none takes every syllable that has an option.
    """
    models = {k: g for k, g in known.items() if k not in FIXED_SYLLABLES}
    taken = {g: "glyphs.bin" for g in font}
    taken.update((g, chr(code_point(k))) for k, g in known.items())
    composed = {}
    second_choices = []
    rounds = []
    waiting = [cp for cp in range(FIRST_SYLLABLE_CODE, FIRST_SYLLABLE_CODE + ALL_SYLLABLES) if parts(cp) not in known]
    limit = GOOD_PENALTY
    while waiting:
        composer = Composer(models)
        later = []
        done = {}
        for cp in waiting:
            options = composer.options(parts(cp))
            if not options or options[0][1] > limit:
                later.append(cp)
                continue
            pick = next((n for n, (g, _) in enumerate(options) if g not in taken), None)
            if pick is None:
                later.append(cp)
                continue
            if pick:
                second_choices.append(f"{chr(cp)} (not {taken[options[0][0]]}'s)")
            taken[options[pick][0]] = chr(cp)
            done[cp] = options[pick][0]
        if not done:
            if limit == math.inf:
                sys.exit("syllables out of reach: " + "".join(chr(cp) for cp in later))
            limit = math.inf
            continue
        limit = GOOD_PENALTY
        rounds.append(len(done))
        composed.update(done)
        models.update((parts(cp), g) for cp, g in done.items())
        waiting = later
    return [composed[cp] for cp in sorted(composed)], second_choices, rounds


def measure(known, worst=0):
    """Leaves each font syllable out in turn and composes it from the others."""
    models = {k: g for k, g in known.items() if k not in FIXED_SYLLABLES}
    composer = Composer(models)
    exact = 0
    total_diff = 0
    histogram = defaultdict(int)
    misses = []
    none = []
    for key in sorted(models, key=code_point):
        options = composer.options(key, leave_out=key)
        truth = models[key]
        if not options:
            none.append(chr(code_point(key)))
            diff = truth.bit_count()
            misses.append((diff, code_point(key), truth, 0))
        else:
            diff = (options[0][0] ^ truth).bit_count()
            if diff:
                misses.append((diff, code_point(key), truth, options[0][0]))
        exact += diff == 0
        total_diff += diff
        histogram[diff] += 1
    n = len(models)
    print(f"leave-one-out over {n} font syllables (가 has fixed bytes and is left out):")
    print(f"  dot for dot: {exact} of {n} ({100 * exact / n:.1f}%)")
    print(f"  mean differing dots: {total_diff / n:.3f} per glyph, {total_diff / max(1, n - exact):.2f} per miss")
    print("  differing dots: " + ", ".join(f"{d}: {histogram[d]}" for d in sorted(histogram)))
    if none:
        print(f"  no parallelogram (counted as misses): {''.join(none)}")
    misses.sort(key=lambda m: (-m[0], m[1]))
    print(f"  worst: {''.join(chr(m[1]) for m in misses[:40])}")
    return [(m[2], m[3]) for m in misses[:worst]]


# --- Pictures ----------------------------------------------------------------


glyph_dot = geometry.dot


def write_png(path, cells, columns, scale=3, gap=4):
    """Writes the glyphs `cells` (None for an empty cell) as a grey PNG grid."""
    rows = (len(cells) + columns - 1) // columns
    cell = max(geometry.ROWS, geometry.COLUMNS) * scale + gap
    width, height = columns * cell + gap, rows * cell + gap
    lines = []
    for y in range(height):
        line = bytearray([0])  # filter type: none
        cy, oy = divmod(y - gap, cell)
        for x in range(width):
            cx, ox = divmod(x - gap, cell)
            value = 255
            n = cy * columns + cx
            if y >= gap and x >= gap and oy < geometry.ROWS * scale and ox < geometry.COLUMNS * scale and n < len(cells):
                g = cells[n]
                if g is not None:
                    value = 0 if glyph_dot(g, oy // scale, ox // scale) else 230
            line.append(value)
        lines.append(bytes(line))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(lines), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Named first in the sample picture: syllables of names and coined words.
SAMPLE_NAMED = "똠뷁햏쌰샾됬믜뙇먄킄"


def sample(glyphs_by_cp, count=100):
    """The named syllables, then an even spread of the others."""
    picked = [ord(c) for c in SAMPLE_NAMED]
    rest = sorted(cp for cp in glyphs_by_cp if cp not in picked)
    step = len(rest) / (count - len(picked))
    picked += [rest[int(k * step)] for k in range(count - len(picked))]
    return [glyphs_by_cp[cp] for cp in picked], "".join(chr(cp) for cp in picked)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.join(here, "..")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--font", default=os.path.join(top, "banner", "glyphs.bin"), help="the 2611-glyph font")
    parser.add_argument("-o", "--output", default=os.path.join(top, "banner", "modern_glyphs.bin"))
    parser.add_argument("--measure", action="store_true", help="print the leave-one-out figures and stop")
    parser.add_argument("--misses", metavar="PNG", help="with --measure: picture of the worst misses (truth, composed)")
    parser.add_argument("--picture", metavar="PNG", help="also write a sample of composed glyphs")
    args = parser.parse_args()

    font = read_font(args.font)
    known = ks_syllables(font)
    if args.measure:
        worst = measure(known, worst=50 if args.misses else 0)
        if args.misses:
            write_png(args.misses, [g for pair in worst for g in pair], columns=10)
            print(f"{os.path.normpath(args.misses)}: {len(worst)} misses, each the font's glyph then the composed one")
        return

    glyphs, second_choices, rounds = compose_all(known, font)
    print(f"composed in {len(rounds)} rounds: {', '.join(map(str, rounds))} glyphs")
    assert len(glyphs) == MODERN_GLYPHS
    every = glyphs + list(known.values())
    if len(set(every)) != ALL_SYLLABLES or set(glyphs) & set(font):
        sys.exit("composed glyphs are not distinct")
    if not all(glyphs):
        sys.exit("a composed glyph has no ink")
    print(f"{MODERN_GLYPHS} glyphs composed; all {ALL_SYLLABLES} syllable glyphs distinct, "
          f"and none of the new ones equals a glyph of glyphs.bin")
    if second_choices:
        print(f"{len(second_choices)} take a later choice to differ from another syllable: {' '.join(second_choices)}")
    out = b"".join(g.to_bytes(GLYPH_BYTES, "big") for g in glyphs)
    with open(args.output, "wb") as f:
        f.write(out)
    print(f"{os.path.normpath(args.output)}: {len(out)} bytes, sha256 {hashlib.sha256(out).hexdigest()}")

    if args.picture:
        missing = [cp for cp in range(FIRST_SYLLABLE_CODE, FIRST_SYLLABLE_CODE + ALL_SYLLABLES) if parts(cp) not in known]
        cells, text = sample(dict(zip(missing, glyphs)))
        write_png(args.picture, cells, columns=10)
        print(f"{os.path.normpath(args.picture)}: {text}")


if __name__ == "__main__":
    main()
