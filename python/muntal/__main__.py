"""python3 -m muntal: the muntal program run through libmuntal.

The arguments are the program's; standard input is read whole when it is not
a terminal, or at a terminal when no argument is text to draw. As the program
does, the locale's codeset (UTF-8 or EUC-KR) chooses how the text is read,
and that lines break between words, unless an option says otherwise.
"""

import codecs
import locale
import sys

from . import run


def _locale_words():
    try:
        locale.setlocale(locale.LC_CTYPE, "")
        codeset = codecs.lookup(locale.nl_langinfo(locale.CODESET)).name
    except (locale.Error, LookupError, AttributeError):
        return []
    finally:
        locale.setlocale(locale.LC_CTYPE, "C")
    if codeset == "utf-8":
        return ["--encoding=utf8", "--wrap=word"]
    if codeset in ("euc_kr", "cp949"):
        return ["--encoding=euckr", "--wrap=word"]
    return []


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    free_words = any(not a.startswith("-") and not a.startswith("//") for a in args)
    data = b""
    if not (sys.stdin.isatty() and free_words):
        data = sys.stdin.buffer.read()
    words = [a.encode(sys.getfilesystemencoding(), "surrogateescape") for a in args]
    status, output, errors = run(_locale_words() + words, data)
    sys.stdout.buffer.write(output)
    sys.stdout.flush()
    sys.stderr.write(errors)
    return status


if __name__ == "__main__":
    sys.exit(main())
