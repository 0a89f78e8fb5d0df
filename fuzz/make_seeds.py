#!/usr/bin/env python3
# Writes the committed seed corpus of the fuzz target into fuzz/corpus/: one
# file per case in the format of fuzz_case.h (command-line words one per line,
# a NUL, then standard input). Rerun after changing the cases here:
#
#     python3 fuzz/make_seeds.py

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OPTIONS_SOURCE = os.path.join(HERE, "..", "driver", "options.cc")


def keywords():
    """The option keywords in table order, read from the program's own table."""
    with open(OPTIONS_SOURCE, encoding="utf-8") as f:
        source = f.read()
    table = re.search(r"OptionKeywordTable\[\] = \{(.*?)\n\};", source, re.S)
    if table is None:
        raise SystemExit("make_seeds.py: no OptionKeywordTable in " + OPTIONS_SOURCE)
    found = re.findall(r'^\s*\{"([a-z0-9]+)",', table.group(1), re.M)
    if not found:
        raise SystemExit("make_seeds.py: no keywords in OptionKeywordTable")
    return found


TEXT = (
    "han-geul keul-ssi-ro phyo-si-doen-da\n"
    "Hangeul-eun [USA] sarang *k *ng 2024, ABC <ks:b0a1> ]ym[ lit\n"
    "a\tb  c\r\nDA-EUM jul\n"
)


def case(words, stdin):
    data = "\n".join(words).encode("latin-1") + b"\0" + stdin
    return data


def seeds():
    text = TEXT.encode()
    yield "plain", case([], text)
    yield "words", case(["han-geul", "keul-ssi"], b"")
    yield "help", case(["-?"], b"")
    yield "long-help", case(["han", "--help"], b"")
    yield "version", case(["--version", "-xyz"], b"")
    yield "silent", case(["-silent", "-debug1", "-debug2", "-debug3", "-debug5"], text)
    yield "debug-range", case(["-debug9"], b"")
    yield "unknown", case(["-xyz"], b"")
    yield "kw-jh", case(["-kw", "//jh"], b"")
    yield "an-kh", case(["-an", "-kh"], text)
    for i, kw in enumerate(keywords()):
        # Each keyword on the command line and inline, bare and with parameters
        # that are missing, short, long or out of range.
        lines = [
            f"//{kw}",
            f"//{kw}=",
            f"  //{kw.upper()} x",
            f"//{kw}=%",
            f"//{kw} 300",
            f"//{kw}=abcdefghijklmnopqrst",
            "han-geul",
        ]
        yield f"kw-{i:02d}-{kw}", case([f"-{kw}"], ("\n".join(lines) + "\n").encode())
    yield "banw-edges", case(["-banw=14"], b"//banw 256\nhan\n//banw=13\nhan\n")
    yield "optdft", case([], b"//optdft\n//capon\n//zzz\n//optthru\n//kw\nhan\n")
    yield "notra", case([], b"//notra\nhan\n//trans\nhan\n")
    yield "markers", case(["-ymon=<<", "-ymoff=>>", "-nath=#", "-delim=."], b"a>>lit<<han.geul #k\n//ymon\nhan\n")
    yield "ks", case([], b"<ks:b0a1><ks:c8fe><ks:zz><ks:\n<ks:<ks:<ks:\n")
    yield "sjis", case([], bytes([0x81, 0x40, 0x82, 0xA0, 0x83, 0x80, 0x9F, 0xE0, 0xFC, 0xFF, 0x0A]))
    yield "utf8", case(
        ["-utf8", "-banc=\u25a0".encode().decode("latin-1")],
        "한글 han \u00e9\xa0\n".encode() + b"\xe2\x82\n\xf0\x9f\x98\x80\n",
    )
    yield "euckr", case(["-euckr"], bytes([0xB0, 0xA1, 0xC8, 0xFE, 0xA4, 0xA1, 0xB0, 0x0A]))
    yield "banh", case(["-banh", "-banw=20"], b"han-geul 123 ABC\n")
    # Every modern syllable: conjoining jamo (whole, cut, lone, old ones),
    # CP949's extension codes (a pair cut by the line's end included) and
    # YM-Roman syllables outside KS X 1001.
    yield "jamo", case(
        ["-utf8"],
        "\u1112\u1161\u11ab\u1104\u1169\u11b7 \ud558\u11ab\u11ab "
        "\u1100\u1160 \u1113\u1161 \u11af\u1161\n".encode() + "\u1112\u1161".encode()[:5] + b"\n",
    )
    yield "cp949", case(
        ["-euckr"], bytes([0x81, 0x41, 0xC6, 0x52, 0xC6, 0x53, 0xA1, 0x9F, 0xB0, 0x61, 0xC7, 0xD1, 0x0A, 0x81])
    )
    yield "modern", case(["-modern"], b"ttom haeh ttombang-gak-ha\n//nomodern\nttom\n")
    yield "controls", case([], b"a\0b\nhan\rgeul\r\n\x1a after\n")
    yield "capitals", case([], b"ABCDEFGH HanGeul USA-ga KOREA\n")
    yield "long-vowels", case([], b"a" * 7997 + b"\n")
    yield "long-plain", case(["-banw=256"], b"x!" * 3998 + b"\n")
    yield "too-long", case([], b"a" * 7998 + b"\n")
    # NULs and lone CRs as characters, and cases past 20,000 bytes: several
    # lines at the limit, then one past it.
    yield "nuls", case([], b"ga\0na\n\0han\n//optthru\0x\n" + b"\0" * 7997 + b"\n")
    yield "lone-crs", case(["-notra"], b"\r" * 7997 + b"\n" + b"a\r" * 3000 + b"\r\n")
    yield "long-lines", case(["-banw=256"], (b"han-geul " * 888 + b"\n") * 3 + b"x" * 7998 + b"\n")


def main():
    out = os.path.join(HERE, "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
