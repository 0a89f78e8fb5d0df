"""The Python module against the program: the same options give the same
bytes, errors carry the program's messages, and python3 -m muntal runs the
program. $MUNTAL_PROGRAM is the program compared with (build/muntal by
default); libmuntal is found as the module finds it."""

import os
import subprocess
import sys
import threading
import unittest

import muntal

HERE = os.path.dirname(os.path.abspath(__file__))
# The program's colours follow these; the library's do not read the environment.
ENVIRONMENT = {
    k: v for k, v in os.environ.items() if k not in ("FORCE_COLOR", "CLICOLOR_FORCE", "COLORTERM")
}
PROGRAM = os.environ.get("MUNTAL_PROGRAM", os.path.join(HERE, "..", "..", "build", "muntal"))


def program(args, text):
    """The program's bytes for `text` on standard input under a UTF-8 locale,
    whose reading and line breaks are the ones draw() has."""
    return subprocess.run(
        [PROGRAM, "--encoding=utf8", *args],
        input=text.encode(),
        capture_output=True,
        env={**ENVIRONMENT, "LC_ALL": "C.UTF-8"},
    )


class Draw(unittest.TestCase):
    def test_same_bytes_as_the_program(self):
        cases = [
            ({}, []),
            ({"format": "half"}, ["--format=half"]),
            ({"format": "svg"}, ["--format=svg"]),
            ({"format": "html", "fragment": True}, ["--format=html", "--fragment"]),
            ({"format": "braille"}, ["--format=braille"]),
            ({"format": "quadrant"}, ["--format=quadrant"]),
            ({"color": "rainbow"}, ["--color=rainbow"]),
            ({"width": 20, "align": "right"}, ["--width=20", "--align=right"]),
            ({"half": True, "ink": "#"}, ["--half", "--ink=#"]),
            ({"ink": "█"}, ["--ink=█"]),
            ({"latin": True, "half": False}, ["--latin"]),
            ({"no_option_lines": True}, ["--no-option-lines"]),
            ({"color": "red", "color_depth": 16}, ["--color=red", "--color-depth=16"]),
        ]
        for text in ["한글", "han-geul 2026\n//banc=*\nSeoul\n"]:
            for options, args in cases:
                with self.subTest(text=text, options=options):
                    expected = program(args, text)
                    self.assertEqual(expected.returncode, 0)
                    self.assertEqual(muntal.draw(text, **options), expected.stdout.decode())
                    self.assertEqual(
                        muntal.Settings(**options).draw_bytes(text.encode()), expected.stdout
                    )

    def test_errors_carry_the_programs_message(self):
        cases = [
            ({"format": "gif"}, ["--format=gif"], muntal._ERROR),
            ({"width": "wide"}, ["--width=wide"], muntal._ERROR),
            ({"bogus": True}, ["--bogus"], muntal._INVALID),
            ({"format": "svg", "half": True}, ["--format=svg", "--half"], muntal._ERROR),
        ]
        for options, args, status in cases:
            with self.subTest(options=options):
                expected = program(args, "a").stderr.decode().rstrip("\n")
                with self.assertRaises(muntal.MuntalError) as caught:
                    muntal.draw("한글", **options)
                self.assertEqual(str(caught.exception), expected)
                self.assertEqual(caught.exception.status, status)
        with self.assertRaises(muntal.MuntalError) as caught:
            muntal.draw("한글", help=True)
        self.assertIn("command line only", str(caught.exception))
        with self.assertRaises(TypeError):
            muntal.draw(42)

    def test_threads_share_one_settings(self):
        settings = muntal.Settings(format="svg")
        alone = settings.draw("한글")
        seen = []

        def worker():
            seen.extend(settings.draw("한글") == alone for _ in range(50))

        threads = [threading.Thread(target=worker) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(seen, [True] * 400)

    def test_version(self):
        self.assertEqual(muntal.version(), "1.0.0")


class Main(unittest.TestCase):
    def run_module(self, args, stdin=b"", locale="C.UTF-8"):
        env = {**ENVIRONMENT, "LC_ALL": locale}
        return subprocess.run(
            [sys.executable, "-m", "muntal", *args], input=stdin, capture_output=True, env=env
        )

    def test_runs_the_program(self):
        cases = [
            (["--format=half", "한글"], b""),
            (["--width=30"], "한글 han-geul\n".encode()),
            (["-banh"], b"han-geul\n"),
            (["--format=gif"], b""),
            (["--version"], b""),
        ]
        for args, stdin in cases:
            with self.subTest(args=args):
                got = self.run_module(args, stdin)
                expected = subprocess.run(
                    [PROGRAM, *args],
                    input=stdin,
                    capture_output=True,
                    env={**ENVIRONMENT, "LC_ALL": "C.UTF-8"},
                )
                self.assertEqual(got.returncode, expected.returncode)
                self.assertEqual(got.stdout, expected.stdout)
                self.assertEqual(got.stderr, expected.stderr)


if __name__ == "__main__":
    unittest.main()
