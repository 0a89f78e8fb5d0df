#!/usr/bin/env python3
# Builds banner/modern_glyphs.bin: 12x12 glyphs for the 8822 modern Hangul
# syllables (U+AC00-U+D7A3) that KS X 1001 lacks, composed from the 2350
# Baekmuk Gulim 12 syllable glyphs of banner/glyphs.bin.
#
#     python3 tools/make_modern_glyphs.py             # writes banner/modern_glyphs.bin
#     python3 tools/make_modern_glyphs.py --measure   # leave-one-out figures only
#     python3 tools/make_modern_glyphs.py --picture doc/modern-glyphs.png
#     python3 tools/make_modern_glyphs.py --check banner/modern_glyphs.bin   # the part reader's check
#     python3 tools/make_modern_glyphs.py --holdout hard --seed 1   # font syllables held out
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
changes touch; the glyph with the most votes wins (where another syllable
has it, or a part reader learnt from the font reads it as another syllable,
the next that the reader reads as this one, the latter only when that glyph
has at least half the votes). Splices vote alongside: the rows above the
final of a glyph with the syllable's initial and vowel, over the final's
rows from a glyph of the same layout. Syllables with good voters go first and serve
as models for the rest. Finals that the font never draws in a flat-vowel
layout are first placed where the layout puts finals.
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
# Added to a parallelogram's penalty for each of its glyphs that was composed
# in an earlier round rather than drawn by the font: a composed glyph is a
# guess, and its faults would spread to every syllable composed from it.
COMPOSED_PENALTY = 2.0
# A syllable whose best glyph the part reader reads as another syllable takes
# the best glyph that reads right when it has at least this share of the best
# one's votes; chosen by the holdout measures.
CLOSE_VOTES = 0.5
# A splice (a top of the syllable's initial and vowel over a final of the same
# height, with the final's rows from a glyph of the same layout) votes with
# the penalty SPLICE_PENALTY, plus these weights times the distance of the
# final's donor from the syllable's initial and vowel (within their classes):
# the vowel decides more than the initial where a final goes. Chosen on a
# one-round replica of the holdouts, both kinds, three seeds: penalties of 3
# to 5 and vowel weights of 1 to 3 pick within a glyph of these on every
# seed, 6 and more lose the gain; splices of other layouts (an initial or
# vowel of another class, a top over a final of another height) pick worse.
SPLICE_PENALTY = 4.0
SPLICE_INITIAL_WEIGHT = 1.0
SPLICE_VOWEL_WEIGHT = 2.0
# A parallelogram this good or better changes like parts in like contexts
# (e.g. one class step away with no dots touched by both changes).
GOOD_PENALTY = 8.0

# When no syllable waiting has a voter within the limit (GOOD_PENALTY at
# first), the limit rises to the next of these steps, and after the last to
# any penalty: the syllables with better voters are composed first and serve
# as models for the rest (the font draws ㅋㅢ only without a final and ㄽ only
# under ㅗ; 킔 used to take, in one round with everything left, a glyph made
# of other layouts' parts, and now waits until glyphs of ㅋㅢ with finals of
# its height are composed).
LIMIT_STEPS = (10.0, 12.0, 14.0, 16.0)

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

    def __init__(self, models, composed=()):
        self.models = models
        self.composed = set(composed)  # glyphs of the models that were composed themselves
        self.by_final = defaultdict(list)  # f -> [(i, v)]
        self.by_initial_vowel = defaultdict(list)  # (i, v) -> [f]
        self.by_vowel_final = defaultdict(list)  # (v, f) -> [i]
        self.by_initial_final = defaultdict(list)  # (i, f) -> [v]
        self.by_initial = defaultdict(list)  # i -> [(v, f)]
        self.by_vowel = defaultdict(list)  # v -> [(i, f)]
        self.starts = {}  # key -> final_rows of its glyph (final_start)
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

    def final_start(self, key, leave_out=None):
        """final_rows of the model glyph of key without leave_out, kept for later calls."""
        if leave_out is not None and leave_out[:2] == key[:2]:
            return final_rows(self.models, key, leave_out)
        if key not in self.starts:
            self.starts[key] = final_rows(self.models, key)
        return self.starts[key]

    def splices(self, key, leave_out=None):
        """Yields (penalty, glyph) for every splice of a top and a final.

        The font draws a final in the same rows for every initial of a class
        and every vowel of a shape (its layout), and leaves the initial and
        vowel where they are for every final of the same height. So the rows
        above the final of a glyph with the syllable's initial and vowel and a
        final of the same height (the top), over the final's rows from a
        glyph with the syllable's final in the same layout, are a glyph of
        the syllable. The final is taken to begin where it begins in the top,
        and also where it begins in the final's glyph; a splice needs no third
        glyph, as a parallelogram does, where the font pairs the final with
        few initials and vowels.
        """
        i, v, f = key
        if f == 0:
            return
        m = self.models
        tops = []
        for f2 in self.by_initial_vowel[(i, v)]:
            if f2 in (0, f) or FINAL_HEIGHT[f2] != FINAL_HEIGHT[f] or (i, v, f2) == leave_out:
                continue
            top = (i, v, f2)
            extra = COMPOSED_PENALTY * (m[top] in self.composed) if self.composed else 0.0
            tops.append((geometry.rows_of(m[top]), self.final_start(top, leave_out), extra))
        if not tops:
            return
        for i2, v2 in self.by_final[f]:
            if (i2, v2) == (i, v) or (i2, v2, f) == leave_out:
                continue
            if INITIAL_CLASS[i2] != INITIAL_CLASS[i] or VOWEL_FINE_CLASS[v2] != VOWEL_FINE_CLASS[v]:
                continue
            bottom = (i2, v2, f)
            rows = geometry.rows_of(m[bottom])
            start = self.final_start(bottom, leave_out)
            penalty = (
                SPLICE_PENALTY
                + SPLICE_INITIAL_WEIGHT * initial_distance(i, i2)
                + SPLICE_VOWEL_WEIGHT * vowel_distance(v, v2)
            )
            if self.composed:
                penalty += COMPOSED_PENALTY * (m[bottom] in self.composed)
            for top_rows, top_start, extra in tops:
                for s in {top_start, start} - {None}:
                    yield penalty + extra, geometry.from_rows(top_rows[:s] + rows[s:])

    def options(self, key, leave_out=None):
        """The glyphs the parallelograms give, best first.

        A parallelogram's penalty grows with the distance of its stand-ins
        (the parts taken from another context, and the context itself) and
        with the dots that both of its changes touch; each gives its glyph a
        vote of exp(-penalty), and so does each splice (splices). Returns (glyph, lowest penalty among its
        voters, its votes), the glyph with the most votes first.
        """
        votes = defaultdict(float)
        lowest = {}
        for d1, d2, a, b, c in self.parallelograms(key, leave_out):
            ab = a ^ b
            overlap = (ab & (a ^ c)).bit_count()
            penalty = CONTEXT_WEIGHT * d1 + PART_WEIGHT * d2 + overlap + max(d1, d2)
            if self.composed:
                penalty += COMPOSED_PENALTY * ((a in self.composed) + (b in self.composed) + (c in self.composed))
            d = (c & ~ab) | (b & ab)
            votes[d] += math.exp(-penalty)
            lowest[d] = min(penalty, lowest.get(d, penalty))
        for penalty, d in self.splices(key, leave_out):
            votes[d] += math.exp(-penalty)
            lowest[d] = min(penalty, lowest.get(d, penalty))
        return [(g, lowest[g], w) for g, w in sorted(votes.items(), key=lambda kv: (-kv[1], kv[0]))]


# --- Reading -----------------------------------------------------------------


def ink(glyph):
    """The dot numbers (0 = top left, row by row) where the glyph has ink."""
    dots = []
    while glyph:
        top = glyph.bit_length() - 1
        dots.append(geometry.DOTS - 1 - top)
        glyph ^= 1 << top
    return dots


# The fewest rows a final takes (ㄴ under a flat vowel).
LEAST_FINAL_ROWS = 3


def spans_cell(row):
    """Whether a row is inked across the cell (ten dots), as a flat vowel's bar is."""
    return row.bit_count() >= geometry.COLUMNS - 2


def vowel_bar(rows):
    """The row of a flat vowel's bar, or None.

    The lowest row inked across the cell (spans_cell) that leaves a final
    room under it above the empty bottom row: ㅎ's own bar, under a flat
    vowel, is as wide (놓).
    """
    bars = [r for r in range(geometry.ROWS - 1 - LEAST_FINAL_ROWS) if spans_cell(rows[r])]
    return bars[-1] if bars else None


def below_bar(glyph):
    """The dots below a flat vowel's bar (vowel_bar), or None."""
    bar = vowel_bar(geometry.rows_of(glyph))
    if bar is None:
        return None
    full = (1 << geometry.COLUMNS) - 1
    return geometry.from_rows([full if r > bar else 0 for r in range(geometry.ROWS)])


class Recogniser:
    """Names the initial, the vowel and the final of a syllable glyph, learnt from model glyphs.

    A part is read by telling it from each other value of the same part, one
    at a time, in the layout of the syllable read: where the models draw both
    values, say ㅠ and ㅡ, beside the same two other parts, one class step away
    from the syllable's own (its initial and a final of the same height, or a
    final and an initial of the same class, ...), the dots where those two
    glyphs differ are the dots that tell ㅠ from ㅡ in that layout. On those
    dots the glyph read takes the side of one or the other; summed over all
    such pairs, the side with more dots wins, and a tie goes to the intended
    part. The part is read as intended when it wins against every other
    value, otherwise as the value that beats it by most. The syllable's own
    glyph is never one of the pairs, so a model glyph is read without itself.
    A vowel is told from another beside the syllable's own initial where the
    models draw both there, and a flat vowel's final and initial only on
    their side of the vowel's bar (contests).
    """

    def __init__(self, models):
        self.models = models
        self.values = (len(INITIALS), len(VOWELS), len(FINALS))
        distances = (initial_distance, vowel_distance, final_distance)
        # near[part][value]: the values one class step from it.
        self.near = [[[b for b in range(n) if distances[p](a, b) == 1] for a in range(n)] for p, n in enumerate(self.values)]
        # drawn[slot][(x, y)] = {value: glyph}: the models by their other two parts.
        self.drawn = [defaultdict(dict) for _ in range(3)]
        for key, g in models.items():
            for slot in range(3):
                self.drawn[slot][key[:slot] + key[slot + 1 :]][key[slot]] = g

    def layouts(self, slot, key):
        """The pairs of other parts one class step from key's, for reading slot."""
        a, b = [k for k in range(3) if k != slot]
        x, y = key[a], key[b]
        return [(x2, y) for x2 in self.near[a][x]] + [(x, y2) for y2 in self.near[b][y]]

    def contests(self, glyph, key, slot):
        """{value: (dots for key's part, dots for value)} over the pairs that tell them apart.

        With a flat vowel, the initial is told apart on the dots down to the
        vowel's bar and the final on those below it: the rows of a final
        change with its height and with the vowel (ㅡ leaves a final under a
        tall initial a row more than ㅗ and ㅛ, so 흙 lays ㄺ's top stroke
        where 횱 has its bar), and where the pair's bar is not where the
        glyph's is, the dots of the bar and above would tell the layouts
        apart, not the finals.
        """
        t = key[slot]
        window = ~0
        if slot != 1 and VOWEL_FINE_CLASS[key[1]] in FLAT_CLASSES:
            below = below_bar(glyph)
            if below is not None:
                window = below if slot == 2 else ~below
        pairs = [(rest, self.drawn[slot].get(rest)) for rest in self.layouts(slot, key)]
        pairs = [(rest, drawn) for rest, drawn in pairs if drawn and t in drawn]
        own_initial = set()
        if slot == 1:
            # The initial's shape changes with the vowel (ㅊ is narrow beside
            # ㅟ), and another initial's change is not the glyph's own: a vowel
            # is told from another beside the glyph's own initial where the
            # models draw both there, and beside another initial otherwise.
            for rest, drawn in pairs:
                if rest[0] == key[0]:
                    own_initial.update(drawn)
        tally = defaultdict(lambda: [0, 0])
        for rest, drawn in pairs:
            a = drawn[t]
            for u, b in drawn.items():
                if u == t or (u in own_initial and rest[0] != key[0]):
                    continue
                apart = (a ^ b) & window
                entry = tally[u]
                entry[0] += (apart & ~(glyph ^ a)).bit_count()
                entry[1] += (apart & ~(glyph ^ b)).bit_count()
        return tally

    def read(self, glyph, key):
        """The (initial, vowel, final) read from the glyph, each part given the other two of key."""
        result = []
        for slot in range(3):
            read_as, margin = key[slot], 0
            for u, (mine, theirs) in sorted(self.contests(glyph, key, slot).items()):
                if theirs - mine > margin:
                    read_as, margin = u, theirs - mine
            result.append(read_as)
        return tuple(result)

    def contested(self, key):
        """How many of key's three parts the models can tell from some other value."""
        return sum(bool(self.contests(0, key, slot)) for slot in range(3))


def spell(key):
    i, v, f = key
    return INITIALS[i] + VOWELS[v] + FINALS[f].strip()


# Hand-drawn glyphs, each used as a model when no model glyph draws its final
# under a vowel of its shape. The font draws ㄿ in one syllable only, 읊, under
# the flat ㅡ: no glyph shows ㄿ beside an upright vowel, and without 읊 no
# syllable with ㄿ could be composed at all. 넖 is 넓 (ㄴㅓㄼ) with the ㅂ of its
# final redrawn as ㅍ, the way 읊 draws the ㅍ of ㄿ: a bar on top, two legs,
# the bottom bar of the ㄹ carried on under it.
HAND_DRAWN = {
    "넖": [
        ".#.......#..",
        ".#.......#..",
        ".#.....###..",
        ".#.......#..",
        "..######.#..",
        ".........#..",
        "..####.###..",
        ".....#.#.#..",
        "..####.#.#..",
        "..#....#.#..",
        "...#######..",
        "............",
    ],
}


def hand_drawn(models):
    """The hand-drawn glyphs whose final no model draws under a vowel of their shape, by key."""
    drawn = {(VOWEL_FINE_CLASS[v], f) for _, v, f in models}
    seeds = {}
    for ch, rows in HAND_DRAWN.items():
        key = parts(ord(ch))
        if (VOWEL_FINE_CLASS[key[1]], key[2]) not in drawn:
            seeds[key] = geometry.from_rows([int(r.replace(".", "0").replace("#", "1"), 2) for r in rows])
    return seeds


# --- Finals placed where the layout puts them --------------------------------

FLAT_CLASSES = (VOWEL_FINE.index("ㅗㅛㅡ"), VOWEL_FINE.index("ㅜㅠ"))
# The flat vowels by the rows they leave a final: ㅡ has no stem above its
# bar, so a tall initial leaves it the bar a row higher than ㅗ and ㅛ do.
FLAT_LAYOUT = {v: n for n, vowels in enumerate(("ㅗㅛ", "ㅡ", "ㅜㅠ")) for v in vowels}


def final_rows(models, key, leave_out=None):
    """The first row of the final of the model glyph of key, or None.

    Against each model glyph with the same initial and vowel and another
    final of the same height (which leaves the initial and vowel where they
    are), leave_out aside, the first row in which the two differ; the row
    most of them give (the higher on a tie), as a final may begin beside the
    vowel's stem.
    """
    i, v, f = key
    rows = geometry.rows_of(models[key])
    firsts = defaultdict(int)
    for f2 in range(1, len(FINALS)):
        other = models.get((i, v, f2))
        if f2 == f or other is None or FINAL_HEIGHT[f2] != FINAL_HEIGHT[f] or (i, v, f2) == leave_out:
            continue
        other_rows = geometry.rows_of(other)
        first = next((r for r in range(geometry.ROWS) if rows[r] != other_rows[r]), None)
        if first is not None:
            firsts[first] += 1
    if not firsts:
        return None
    return min(firsts, key=lambda r: (-firsts[r], r))


def flat_final_rows(models, key):
    """The first row of the final of a flat-vowel model glyph, or None.

    The vowel's bar is found by vowel_bar; ㅗ ㅛ ㅡ have the final from the next
    inked row, ㅜ ㅠ from the row after their stem or legs. A glyph whose final
    begins beside the stem (as ㅂ does in 춥) gives None.
    """
    i, v, f = key
    rows = geometry.rows_of(models[key])
    bar = vowel_bar(rows)
    if bar is None or VOWEL_FINE_CLASS[v] not in FLAT_CLASSES:
        return None
    if VOWEL_FINE_CLASS[v] == FLAT_CLASSES[1]:
        if bar + 1 >= geometry.ROWS or rows[bar + 1].bit_count() > 2:
            return None
        start = bar + 2
    else:
        start = next((r for r in range(bar + 1, geometry.ROWS) if rows[r]), None)
    if start is None or start >= geometry.ROWS - 1 or not any(rows[start:]):
        return None
    return start


def fit_rows(rows, count):
    """The rows made `count` high.

    A row goes when it is thin (a stretch of the vertical strokes, as the font
    drops from ㄱ under ㅜ), the one most like the row above it first and the
    lower one on a tie; the top row, where most finals have their top stroke,
    stays. A row is doubled the same way when the rows must grow.
    """
    rows = list(rows)

    def thinnest():
        return min(
            range(1, len(rows)), key=lambda r: (rows[r].bit_count(), (rows[r] ^ rows[r - 1]).bit_count(), -r)
        )

    while len(rows) > count:
        del rows[thinnest()]
    while len(rows) < count:
        r = thinnest()
        rows.insert(r, rows[r])
    return rows


def placed_finals(models):
    """Glyphs for the flat-vowel layouts in which the models never draw a final.

    A layout is a class of initials, a vowel shape (ㅗ ㅛ, ㅡ, or ㅜ ㅠ) and a
    final height: the font gives the final the same rows in all its glyphs
    (ㅡ, with no stem above its bar, gives a final one row more under a tall
    initial than ㅗ does: 흙 is no layout for 홁). It has, for example,
    no ㅜ or ㅠ over ㄳ, ㄵ, ㅄ or ㅋ, and no ㅊ or ㅎ with ㅡ over ㄲ, so no
    glyph shows where such a final goes below the vowel, and an analogy lays
    it one row too high, over the stem or where the legs of ㅠ would be. Such
    a final is taken from a glyph that draws it (a flat vowel if one does) and
    fitted, row by row, into the rows that the font gives to finals of the
    same height in that layout, below the initial and vowel of a model glyph
    of the layout. One glyph for each class of initials and each vowel.
    """
    made = {}
    drawn = defaultdict(set)  # (initial class, FLAT_LAYOUT) -> finals drawn there
    for i, v, f in models:
        drawn[(INITIAL_CLASS[i], FLAT_LAYOUT.get(VOWELS[v]))].add(f)
    def start_of(k):
        return flat_final_rows(models, k) if VOWEL_FINE_CLASS[k[1]] in FLAT_CLASSES else final_rows(models, k)

    donor_of = {}
    for f in range(1, len(FINALS)):
        donors = sorted(
            (k for k in models if k[2] == f and start_of(k) is not None),
            key=lambda k: (VOWEL_FINE_CLASS[k[1]] not in FLAT_CLASSES, code_point(k)),
        )
        if donors:
            donor = donors[0]
            donor_of[f] = geometry.rows_of(models[donor])[start_of(donor) : geometry.ROWS - 1]
    for klass in FLAT_CLASSES:
        for initial_class in range(len(INITIAL_CLASSES)):
            for f in range(1, len(FINALS)):
                if f not in donor_of:
                    continue
                for v in range(len(VOWELS)):
                    if VOWEL_FINE_CLASS[v] != klass or f in drawn[(initial_class, FLAT_LAYOUT[VOWELS[v]])]:
                        continue
                    bases = sorted(
                        (
                            k
                            for k in models
                            if k[1] == v
                            and INITIAL_CLASS[k[0]] == initial_class
                            and k[2]
                            and FINAL_HEIGHT[k[2]] == FINAL_HEIGHT[f]
                            and flat_final_rows(models, k) is not None
                        ),
                        key=code_point,
                    )
                    if not bases:
                        continue
                    base = bases[0]
                    key = (base[0], v, f)
                    top = flat_final_rows(models, base)
                    rows = geometry.rows_of(models[base])[:top]
                    final, room = donor_of[f], geometry.ROWS - 1 - top
                    if (
                        len(final) > room
                        and spans_cell(rows[top - 1])
                        and final[0].bit_count() >= max(r.bit_count() for r in final[1:])
                    ):
                        # Right under the vowel's bar, the bar stands for the
                        # final's top stroke (홀, 홑 and 홅 draw ㄹ, ㅌ and ㄾ
                        # so under ㅗ); not where another row is wider, as
                        # under the dot of ㅎ and ㅀ, which the bar would hide.
                        final = final[1:]
                    rows += fit_rows(final, room) + [0]
                    made[key] = geometry.from_rows(rows)
    return made


# Options kept per syllable: enough for the distinctness step and the reading
# check to find a glyph that is free and reads right.
KEPT_OPTIONS = 64

_composer = None  # the round's Composer, shared with the worker processes


def _options_of(key):
    return _composer.options(key)[:KEPT_OPTIONS]


def round_options(composer, keys, jobs):
    """composer.options(key) for every key, in the order of keys (in `jobs` processes)."""
    global _composer
    _composer = composer
    if jobs <= 1 or len(keys) < 200:
        return [_options_of(k) for k in keys]
    import multiprocessing

    with multiprocessing.get_context("fork").Pool(jobs) as pool:
        return pool.map(_options_of, keys, chunksize=max(1, len(keys) // (8 * jobs)))


def compose_all(known, font, held=(), reader=None, jobs=1):
    """Glyphs of the syllables missing from `known` (and of those `held` out), all distinct.

    Returns ({code point: glyph}, second choices, glyphs per round, unread).
    A syllable whose best glyph comes from no parallelogram better than
    GOOD_PENALTY (the font has its initial, vowel and final, but never two of
    them together in a way that gives a clean change, e.g. ㄷ with ㅒ), or
    whose every option is taken already, waits for a later round, whose
    models include the glyphs composed so far. A round that would take
    none is run again with the next limit of LIMIT_STEPS; after the last, it
    takes every syllable that has an option.

    A syllable whose best glyph another syllable has taken takes, with a
    `reader` (a Recogniser), the best-voted free option that the reader reads
    as the syllable itself; only when none does it takes the best free one,
    and is listed in unread. A syllable whose best glyph is free but reads as
    another syllable takes the best free option that reads right when that
    one has at least CLOSE_VOTES of the best one's votes.
    """
    held = set(held)
    models = {k: g for k, g in known.items() if k not in FIXED_SYLLABLES and k not in held}
    models.update(hand_drawn(models))
    placed = placed_finals(models)
    models.update(placed)
    held_glyphs = {known[k] for k in held}
    taken = {g: "glyphs.bin" for g in font if g not in held_glyphs}
    taken.update((g, chr(code_point(k))) for k, g in known.items() if k not in held)
    composed = {}
    second_choices = []
    unread = []
    rounds = []
    waiting = [
        cp
        for cp in range(FIRST_SYLLABLE_CODE, FIRST_SYLLABLE_CODE + ALL_SYLLABLES)
        if parts(cp) not in known or parts(cp) in held
    ]
    limit = GOOD_PENALTY
    while waiting:
        composer = Composer(models, composed.values())
        later = []
        done = {}
        for cp, options in zip(waiting, round_options(composer, [parts(cp) for cp in waiting], jobs)):
            if not options or options[0][1] > limit:
                later.append(cp)
                continue
            free = [n for n, (g, _, _) in enumerate(options) if g not in taken]
            if not free:
                later.append(cp)
                continue
            pick = free[0]
            key = parts(cp)
            if reader is not None:
                readable = [n for n in free if reader.read(options[n][0], key) == key]
                if pick and readable:
                    # The best glyph is another syllable's: one of the two lacks
                    # the part that tells them apart. Of the glyphs left, take
                    # the best one that reads as this syllable, so that the two
                    # differ in that part rather than by a stray dot.
                    pick = readable[0]
                elif pick:
                    unread.append(cp)
                elif readable and readable[0] and options[readable[0]][2] >= CLOSE_VOTES * options[0][2]:
                    # The best glyph reads as another syllable, and one nearly as
                    # well supported reads as this one. (Taking a glyph that
                    # reads right however few votes it has rebuilds fewer
                    # held-out font glyphs: the reader misreads one font glyph
                    # in eight.)
                    pick = readable[0]
            glyph = options[pick][0]
            if (
                reader is not None
                and reader.read(glyph, key) != key
                and key in placed
                and placed[key] not in taken
                and reader.read(placed[key], key) == key
            ):
                # No option that reads right is nearly as well supported, and the
                # font never draws this final in the syllable's layout: the glyph
                # with the final placed in the layout's rows reads right.
                glyph = placed[key]
            elif pick:
                second_choices.append(f"{chr(cp)} (not {taken.get(options[0][0], 'misread')}'s)")
            taken[glyph] = chr(cp)
            done[cp] = glyph
        if not done:
            if limit == math.inf:
                sys.exit("syllables out of reach: " + "".join(chr(cp) for cp in later))
            limit = next((step for step in LIMIT_STEPS if step > limit), math.inf)
            continue
        rounds.append(len(done))
        composed.update(done)
        models.update((parts(cp), g) for cp, g in done.items())
        waiting = later
    return composed, second_choices, rounds, unread


DOUBLE_INITIALS = "ㄲㄸㅃㅆㅉ"
COMPOUND_VOWELS = "ㅘㅙㅚㅝㅞㅟㅢ"
DOUBLE_FINALS = "ㄳㄵㄶㄺㄻㄼㄽㄾㄿㅀㅄ"


def hard_class(key):
    """Double finals, compound vowels with a final, double initials with compound vowels."""
    i, v, f = key
    compound = VOWELS[v] in COMPOUND_VOWELS
    return FINALS[f] in DOUBLE_FINALS or (compound and f != 0) or (compound and INITIALS[i] in DOUBLE_INITIALS)


def holdout(known, font, kind, seed, jobs):
    """Holds font syllables out, composes them through the whole pipeline and compares.

    kind "random": 235 of the font's syllables (a tenth); "hard": a third of
    those of the hard classes. The part reader is learnt without the held-out
    glyphs too, as everything else is: a reader that knows them would steer
    the choices towards them. Returns (exact, total, mean differing dots,
    misses, (held-out syllables whose vowel and final no kept glyph draws
    together, how many of them were rebuilt)).
    """
    pool = sorted((k for k in known if k not in FIXED_SYLLABLES), key=code_point)
    rng = random.Random(seed)
    if kind == "random":
        held = rng.sample(pool, SYLLABLES // 10)
    else:
        hard = [k for k in pool if hard_class(k)]
        held = rng.sample(hard, len(hard) // 3)
    kept = set(known) - FIXED_SYLLABLES - set(held)
    reader = Recogniser({k: g for k, g in known.items() if k in kept})
    composed = compose_all(known, font, held, reader, jobs)[0]
    diffs = [(composed[code_point(k)] ^ known[k]).bit_count() for k in held]
    exact = sum(d == 0 for d in diffs)
    misses = [(known[k], composed[code_point(k)], chr(code_point(k))) for k, d in zip(held, diffs) if d]
    # Syllables whose vowel and final no kept glyph draws together: their
    # layout (where the final sits, how the vowel meets it) is shown by no
    # model, only guessed from other vowels and finals.
    pairs = {(v, f) for _, v, f in kept}
    unseen = [d for k, d in zip(held, diffs) if k[1:] not in pairs]
    return exact, len(held), sum(diffs) / len(held), misses, (len(unseen), unseen.count(0))


def measure(known, worst=0):
    """Leaves each font syllable out in turn and composes it from the others."""
    models = {k: g for k, g in known.items() if k not in FIXED_SYLLABLES}
    composer = Composer(models)
    exact = 0
    total_diff = 0
    histogram = defaultdict(int)
    misses = []
    none = []
    hard = [0, 0]  # rebuilt, all of the hard classes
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
        if hard_class(key):
            hard[0] += diff == 0
            hard[1] += 1
    n = len(models)
    print(f"leave-one-out over {n} font syllables (가 has fixed bytes and is left out):")
    print(f"  dot for dot: {exact} of {n} ({100 * exact / n:.1f}%)")
    print(f"  mean differing dots: {total_diff / n:.3f} per glyph, {total_diff / max(1, n - exact):.2f} per miss")
    print(f"  of the hard classes: {hard[0]} of {hard[1]} ({100 * hard[0] / max(1, hard[1]):.1f}%)")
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


def missing_syllables(known):
    """The code points of the syllables the font lacks, in order."""
    return [cp for cp in range(FIRST_SYLLABLE_CODE, FIRST_SYLLABLE_CODE + ALL_SYLLABLES) if parts(cp) not in known]


def read_modern(path, known):
    """{code point: glyph} of a modern_glyphs.bin."""
    glyphs = geometry.read_glyphs(path, MODERN_GLYPHS)
    return dict(zip(missing_syllables(known), glyphs))


# The SHA-256 of the banner/glyphs.bin the composed glyphs were made from.
FONT_SHA256 = "30502f27b64d8e1e01016dec3f0e319175bc1989077f8f17f3bf3fe68fb91384"
# The share of composed glyphs that the part reader must read as their own
# syllables: a little under what the present data reach (99.12%), so that a
# worse set fails; the rest are listed by --check.
READING_FLOOR = 0.99


def wrong_parts_caught(reader, models):
    """How often the reader tells that a font glyph is not the syllable it is said to be.

    Every fourth font syllable is given, one part at a time, a value of that
    part one or two class steps from its own (taken in turn); returns how
    many of those the reader reads as something else, and how many it could
    judge (the models draw the value near the syllable's layout).
    """
    distances = (initial_distance, vowel_distance, final_distance)
    caught = tried = 0
    for n, key in enumerate(sorted(models, key=code_point)[::4]):
        for slot in range(3):
            near = [u for u in range(reader.values[slot]) if 0 < distances[slot](u, key[slot]) <= 2]
            if not near:
                continue
            claimed = key[:slot] + (near[n % len(near)],) + key[slot + 1 :]
            if not reader.contests(models[key], claimed, slot):
                continue
            tried += 1
            caught += reader.read(models[key], claimed) != claimed
    return caught, tried


def check(known, font, composed, reader, misread_picture=None):
    """Checks a set of composed glyphs; prints the figures and returns the faults found."""
    faults = []
    digest = hashlib.sha256(b"".join(geometry.to_bytes(g) for g in font)).hexdigest()
    if digest != FONT_SHA256:
        faults.append(f"glyphs.bin is not the font the glyphs were composed from (sha256 {digest})")
    models = {k: g for k, g in known.items() if k not in FIXED_SYLLABLES}
    font_wrong = [k for k, g in models.items() if reader.read(g, k) != k]
    n = len(models)
    print(f"reading the font's own syllables (each without its own glyph): {n - len(font_wrong)} of {n} "
          f"({100 * (n - len(font_wrong)) / n:.1f}%) read as themselves")
    for slot, name in enumerate(("initial", "vowel", "final")):
        wrong = sum(reader.read(models[k], k)[slot] != k[slot] for k in font_wrong)
        print(f"  {name} misread: {wrong}")
    caught, tried = wrong_parts_caught(reader, models)
    print(f"  given one part wrong (a value one or two class steps away), the reader tells: {caught} of {tried} "
          f"({100 * caught / tried:.1f}%)")
    wrong = []
    for cp in sorted(composed):
        key = parts(cp)
        got = reader.read(composed[cp], key)
        if got != key:
            wrong.append((cp, got))
    total = len(composed)
    right = total - len(wrong)
    print(f"reading the composed syllables: {right} of {total} ({100 * right / total:.2f}%) read as themselves")
    if wrong:
        print("  read as another: " + " ".join(f"{chr(cp)}>{chr(code_point(got))}" for cp, got in wrong))
    if right < READING_FLOOR * total:
        faults.append(f"only {right} of {total} composed glyphs read as themselves ({100 * READING_FLOOR:.1f}% needed)")
    if misread_picture:
        cells = []
        for cp, got in wrong:
            other = known.get(got)
            if other is None:
                other = composed.get(code_point(got))
            cells += [composed[cp], other]
        write_png(misread_picture, cells, columns=10)
        print(f"{os.path.normpath(misread_picture)}: each misread glyph, then the glyph of what it reads as: "
              + "".join(chr(cp) + chr(code_point(got)) for cp, got in wrong))
    every = list(composed.values()) + list(known.values())
    if len(set(every)) != len(every):
        faults.append("two syllable glyphs are the same")
    if set(composed.values()) & set(font):
        faults.append("a composed glyph equals a glyph of glyphs.bin")
    if not all(composed.values()):
        faults.append("a composed glyph has no ink")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.join(here, "..")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--font", default=os.path.join(top, "banner", "glyphs.bin"), help="the 2611-glyph font")
    parser.add_argument("-o", "--output", default=os.path.join(top, "banner", "modern_glyphs.bin"))
    parser.add_argument("--measure", action="store_true", help="print the leave-one-out figures and stop")
    parser.add_argument("--misses", metavar="PNG", help="with --measure: picture of the worst misses (truth, composed)")
    parser.add_argument("--picture", metavar="PNG", help="also write a sample of composed glyphs")
    parser.add_argument("--check", metavar="BIN", help="check a modern_glyphs.bin (reading, distinctness) and stop")
    parser.add_argument("--misread", metavar="PNG", help="picture of the composed glyphs that read as another")
    parser.add_argument("--changes", metavar="OLD_BIN", help="with --picture-changes: the glyphs before")
    parser.add_argument("--picture-changes", metavar="PNG", help="picture of every glyph that differs from OLD_BIN")
    parser.add_argument("--holdout", choices=["random", "hard"], help="hold font syllables out through the pipeline")
    parser.add_argument("--seed", type=int, default=1, help="seed of --holdout")
    parser.add_argument("-j", "--jobs", type=int, default=min(6, os.cpu_count() or 1), help="processes")
    args = parser.parse_args()

    font = read_font(args.font)
    known = ks_syllables(font)
    reader = Recogniser({k: g for k, g in known.items() if k not in FIXED_SYLLABLES})
    if args.measure:
        worst = measure(known, worst=50 if args.misses else 0)
        if args.misses:
            write_png(args.misses, [g for pair in worst for g in pair], columns=10)
            print(f"{os.path.normpath(args.misses)}: {len(worst)} misses, each the font's glyph then the composed one")
        return
    if args.holdout:
        exact, total, mean, misses, (unseen, unseen_exact) = holdout(known, font, args.holdout, args.seed, args.jobs)
        print(f"holdout {args.holdout} seed {args.seed}: {exact} of {total} ({100 * exact / total:.1f}%) "
              f"dot for dot, mean {mean:.2f} differing dots; missed: {''.join(m[2] for m in misses)}")
        print(f"  {unseen} held out with a vowel and final that no kept glyph draws together, "
              f"{unseen_exact} of them rebuilt")
        if args.misses:
            write_png(args.misses, [g for m in misses for g in m[:2]], columns=10)
            print(f"{os.path.normpath(args.misses)}: each missed syllable, the font's glyph then the composed one")
        return
    if args.check:
        faults = check(known, font, read_modern(args.check, known), reader, args.misread)
        for fault in faults:
            print("FAULT: " + fault)
        sys.exit(1 if faults else 0)

    composed, second_choices, rounds, unread = compose_all(
        known, font, reader=reader, jobs=args.jobs
    )
    glyphs = [composed[cp] for cp in sorted(composed)]
    print(f"composed in {len(rounds)} rounds: {', '.join(map(str, rounds))} glyphs")
    assert len(glyphs) == MODERN_GLYPHS
    if second_choices:
        print(f"{len(second_choices)} take a later choice: {' '.join(second_choices)}")
    if unread:
        print(f"{len(unread)} have no option that reads right: {''.join(map(chr, unread))}")
    faults = check(known, font, composed, reader, args.misread)
    out = b"".join(geometry.to_bytes(g) for g in glyphs)
    with open(args.output, "wb") as f:
        f.write(out)
    print(f"{os.path.normpath(args.output)}: {len(out)} bytes, sha256 {hashlib.sha256(out).hexdigest()}")

    if args.picture_changes:
        old = read_modern(args.changes, known)
        changed = [cp for cp in sorted(composed) if composed[cp] != old[cp]]
        write_png(args.picture_changes, [g for cp in changed for g in (old[cp], composed[cp])], columns=20, scale=2)
        print(f"{os.path.normpath(args.picture_changes)}: {len(changed)} glyphs changed, each before then after")
        print("  changed: " + "".join(map(chr, changed)))

    if args.picture:
        cells, text = sample(composed)
        write_png(args.picture, cells, columns=10)
        print(f"{os.path.normpath(args.picture)}: {text}")
    for fault in faults:
        print("FAULT: " + fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
