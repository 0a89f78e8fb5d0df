/* libmuntal: the muntal banner program as a C library. Settings are set by the
 * names and values of the program's long options ("format", "svg"), drawing
 * takes text and gives the bytes the program would write and a status, and the
 * messages are the program's own. The library keeps no global state of its
 * own, writes nothing to the process's standard streams and never ends the
 * process; separate settings handles may be used on separate threads at once.
 *
 *     MuntalSettings* s = muntal_settings_new();
 *     muntal_set(s, "format", "half");
 *     MuntalResult* r = NULL;
 *     if (muntal_draw(s, "한글", strlen("한글"), &r) == MUNTAL_OK)
 *       fwrite(muntal_result_output(r), 1, muntal_result_output_size(r), stdout);
 *     else
 *       fputs(muntal_result_errors(r), stderr);
 *     muntal_result_free(r);
 *     muntal_settings_free(s);
 *
 * Build with `pkg-config --cflags --libs muntal`, or in CMake
 * find_package(muntal) and link muntal::muntal. */
#ifndef MUNTAL_MUNTAL_H
#define MUNTAL_MUNTAL_H

#include <stddef.h>

#if defined(__GNUC__) || defined(__clang__)
#define MUNTAL_API __attribute__((visibility("default")))
#else
#define MUNTAL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define MUNTAL_VERSION_MAJOR 1
#define MUNTAL_VERSION_MINOR 0
#define MUNTAL_VERSION_PATCH 0

/* The statuses of muntal_set and muntal_draw. */
enum {
  MUNTAL_OK = 0,
  /* The program would refuse this: an unknown option, a bad value, options
   * that conflict, a font that is not there. The program's message says why. */
  MUNTAL_ERROR = 1,
  /* A null handle or text, a text longer than MUNTAL_MAX_TEXT_BYTES, a name
   * that is no option name or that only the command line has (help, version,
   * list-fonts, sample). */
  MUNTAL_INVALID = 2,
  /* Memory ran out. */
  MUNTAL_NO_MEMORY = 3
};

/* The longest text muntal_draw takes: 256 MiB. The drawing of a text is kept
 * in memory whole, some 40 bytes per input byte in the text form and more in
 * the coloured ones; a longer text is better drawn by the program, which
 * streams. The limit also refuses lengths that cannot be the size of any
 * buffer (a negative number cast to size_t). */
#define MUNTAL_MAX_TEXT_BYTES ((size_t)1 << 28)

/* The library's version, "1.0.0". */
MUNTAL_API const char* muntal_version(void);

/* What the user chose: the defaults of the program, reading text as UTF-8,
 * until options are set. NULL when memory runs out. */
typedef struct MuntalSettings MuntalSettings;
MUNTAL_API MuntalSettings* muntal_settings_new(void);
/* An independent copy of `settings` (for another thread); NULL when memory
 * runs out or `settings` is NULL. */
MUNTAL_API MuntalSettings* muntal_settings_copy(const MuntalSettings* settings);
/* Frees the settings; NULL is allowed. */
MUNTAL_API void muntal_settings_free(MuntalSettings* settings);

/* Sets the long option `name` (without its "--", as the program's --help
 * spells it: "format", "width", "half", "no-option-lines") to `value`; an
 * option that takes no value takes NULL. Checked as the program checks its
 * command line, together with the options set before: on an error nothing is
 * changed and muntal_settings_error tells why. Setting an option again
 * replaces its value. */
MUNTAL_API int muntal_set(MuntalSettings* settings, const char* name, const char* value);
/* The message of the last muntal_set that failed on these settings, ending in
 * a newline, or "" when it succeeded; valid until the next muntal_set on them. */
MUNTAL_API const char* muntal_settings_error(const MuntalSettings* settings);
/* Back to the defaults. */
MUNTAL_API void muntal_settings_reset(MuntalSettings* settings);

/* What one drawing or run gave; owned by the caller until muntal_result_free. */
typedef struct MuntalResult MuntalResult;

/* Draws `text` (`length` bytes, any bytes; NULL with length 0 is the empty
 * text) as the program draws its standard input with these settings under a
 * UTF-8 locale: read as UTF-8 unless "encoding" says otherwise, lines broken
 * between words unless "wrap" says otherwise, line by line, option lines such
 * as "//banc=*" applied unless "no-option-lines" is set. Sets *result (when
 * `result` is not NULL) to the bytes and the messages even on an error, or to
 * NULL when memory runs out, and returns the status. The settings are only
 * read: one handle may draw on several threads at once. */
MUNTAL_API int muntal_draw(const MuntalSettings* settings, const char* text, size_t length,
                           MuntalResult** result);

/* Runs the program as `muntal WORD... < INPUT` runs it: `words` holds the
 * command-line words one after another, each ended by a NUL byte (the last NUL
 * may be left out; a NUL right after another makes an empty word), `words_size`
 * bytes in all; `input` is standard input, `input_size` bytes, any bytes
 * allowed. Free words among `words` are drawn instead of the input, as on the
 * command line. Every call starts from the program's defaults (the classic
 * reading, Shift JIS); the help and the version are written as output.
 * Returns NULL only when memory runs out. */
MUNTAL_API MuntalResult* muntal_run(const char* words, size_t words_size, const char* input,
                                    size_t input_size);

/* The status: MUNTAL_OK (the program's exit status 0) or an error. */
MUNTAL_API int muntal_result_status(const MuntalResult* result);
/* The drawing (the program's standard output): muntal_result_output_size
 * bytes, followed by a NUL that is not counted. Valid until the result is
 * freed. */
MUNTAL_API const char* muntal_result_output(const MuntalResult* result);
MUNTAL_API size_t muntal_result_output_size(const MuntalResult* result);
/* The messages (the program's standard error), the same way; "" when none. */
MUNTAL_API const char* muntal_result_errors(const MuntalResult* result);
MUNTAL_API size_t muntal_result_errors_size(const MuntalResult* result);
/* Frees the result; NULL is allowed. */
MUNTAL_API void muntal_result_free(MuntalResult* result);

/* Terminal columns (0, 1 or 2) the program gives the Unicode code point `code`
 * when it lays out UTF-8 text: a host that maps printed banners back onto a
 * grid of dots counts columns the same way. */
MUNTAL_API int muntal_char_columns(unsigned long code);

#ifdef __cplusplus
}
#endif

#endif /* MUNTAL_MUNTAL_H */
