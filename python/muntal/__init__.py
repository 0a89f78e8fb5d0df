"""Korean banner letters from Python: muntal's library, libmuntal, through ctypes.

    import muntal
    print(muntal.draw("한글", format="half"))

Options are the long options of the muntal program, with "_" for "-"
(``no_option_lines=True`` is ``--no-option-lines``); the text is drawn as the
program draws its standard input, and the result is the bytes the program
would write, as a str (bytes for the forms that are not text). Errors raise
MuntalError with the program's message.

libmuntal is found as $MUNTAL_LIBRARY (a path), else as libmuntal.so.1 where
the dynamic loader looks (LD_LIBRARY_PATH, the system's folders).
"""

import ctypes
import os

__all__ = ["MuntalError", "Settings", "draw", "run", "version"]

# The forms whose bytes are not UTF-8 text.
_BINARY_FORMS = frozenset({"png"})

_OK, _ERROR, _INVALID, _NO_MEMORY = 0, 1, 2, 3


class MuntalError(Exception):
    """An option or a drawing refused; str() is the program's message."""

    def __init__(self, message, status=_ERROR):
        super().__init__(message.rstrip("\n"))
        self.status = status


def _load():
    path = os.environ.get("MUNTAL_LIBRARY") or "libmuntal.so.1"
    try:
        lib = ctypes.CDLL(path)
    except OSError as e:
        raise ImportError(
            f"muntal: libmuntal cannot be loaded ({e}); install it (cmake --install) "
            "or set MUNTAL_LIBRARY to its path"
        ) from e
    p, size, c = ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p
    signatures = {
        "muntal_version": (c, []),
        "muntal_settings_new": (p, []),
        "muntal_settings_copy": (p, [p]),
        "muntal_settings_free": (None, [p]),
        "muntal_set": (ctypes.c_int, [p, c, c]),
        "muntal_settings_error": (c, [p]),
        "muntal_draw": (ctypes.c_int, [p, c, size, ctypes.POINTER(p)]),
        "muntal_run": (p, [c, size, c, size]),
        "muntal_result_status": (ctypes.c_int, [p]),
        "muntal_result_output": (p, [p]),
        "muntal_result_output_size": (size, [p]),
        "muntal_result_errors": (p, [p]),
        "muntal_result_errors_size": (size, [p]),
        "muntal_result_free": (None, [p]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


_lib = _load()


def version():
    """libmuntal's version, "1.0.0"."""
    return _lib.muntal_version().decode()


def _take(result):
    """(status, output bytes, message str) of a result, which is freed."""
    if not result:
        raise MemoryError("muntal: out of memory")
    try:
        status = _lib.muntal_result_status(result)
        output = ctypes.string_at(
            _lib.muntal_result_output(result), _lib.muntal_result_output_size(result)
        )
        errors = ctypes.string_at(
            _lib.muntal_result_errors(result), _lib.muntal_result_errors_size(result)
        )
        return status, output, errors.decode("utf-8", "replace")
    finally:
        _lib.muntal_result_free(result)


def _encoded(text, what):
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"muntal: {what} must be str or bytes, not {type(text).__name__}")


class Settings:
    """What the user chose, kept for many drawings: ``Settings(format="svg")``.

    One Settings may draw on several threads at once; set() it on one only.
    """

    def __init__(self, **options):
        self._handle = _lib.muntal_settings_new()
        if not self._handle:
            raise MemoryError("muntal: out of memory")
        self._format = "text"
        for name, value in options.items():
            self.set(name, value)

    # The function is kept with the method: at the interpreter's exit the
    # module's globals may be gone before the last Settings.
    def __del__(self, _free=_lib.muntal_settings_free):
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            _free(handle)

    def set(self, name, value=True):
        """Sets the long option `name` ("format" or "no_option_lines") to
        `value`: a str or an int, or True for an option without a value.
        False and None leave the option as it was."""
        if value is None or value is False:
            return self
        name = name.replace("_", "-")
        given = None if value is True else str(value).encode("utf-8", "surrogateescape")
        status = _lib.muntal_set(self._handle, name.encode("utf-8", "surrogateescape"), given)
        if status != _OK:
            message = _lib.muntal_settings_error(self._handle).decode("utf-8", "replace")
            if status == _NO_MEMORY:
                raise MemoryError(message or "muntal: out of memory")
            raise MuntalError(message, status)
        if name == "format":
            self._format = str(value).lower()
        return self

    def draw_bytes(self, text):
        """The bytes the program writes for `text` (str, or bytes as read)."""
        data = _encoded(text, "the text")
        result = ctypes.c_void_p()
        _lib.muntal_draw(self._handle, data, len(data), ctypes.byref(result))
        status, output, errors = _take(result.value)
        if status != _OK:
            raise MuntalError(errors, status)
        return output

    def draw(self, text):
        """The drawing of `text`: a str, or bytes for a form that is not text."""
        output = self.draw_bytes(text)
        if self._format in _BINARY_FORMS:
            return output
        return output.decode("utf-8", "surrogateescape")


def draw(text, **options):
    """Draws `text` with the options given: ``draw("한글", format="half")``."""
    return Settings(**options).draw(text)


def run(args, input=b""):
    """Runs the program as ``muntal ARGS... < INPUT`` does, from its classic
    defaults, and returns (status, output bytes, messages str)."""
    words = b"".join(_encoded(a, "an argument") + b"\0" for a in args)
    data = _encoded(input, "the input")
    return _take(_lib.muntal_run(words, len(words), data, len(data)))
