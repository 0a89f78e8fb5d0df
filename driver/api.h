// The program as a library call with C linkage, for the WebAssembly build and
// any other host that holds its text in memory: option words and text in, the
// bytes written to standard output and standard error and the exit status out.
// The names carry a muntal_ prefix in place of the namespace, which C lacks.
#ifndef MUNTAL_DRIVER_API_H
#define MUNTAL_DRIVER_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// What one run wrote and returned; owned by the caller until muntal_result_free.
typedef struct MuntalResult MuntalResult;

// Runs the program as `muntal WORD... < INPUT` runs it: `words` holds the
// command-line words one after another, each ended by a NUL byte (the last NUL
// may be left out; a NUL right after another makes an empty word), `words_size`
// bytes in all; `input` is standard input, `input_size` bytes, any bytes
// allowed. Free words among `words` are drawn instead of the input, as on the
// command line. Every call starts from the defaults. Returns NULL only when
// memory runs out.
MuntalResult* muntal_run(const char* words, size_t words_size, const char* input,
                         size_t input_size);

// The exit status: 0 after normal completion or the help, 1 after an error.
int muntal_result_status(const MuntalResult* result);
// Standard output: `muntal_result_output_size` bytes, followed by a NUL that is
// not counted. The pointer stays valid until the result is freed.
const char* muntal_result_output(const MuntalResult* result);
size_t muntal_result_output_size(const MuntalResult* result);
// Standard error (messages, help, traces), the same way.
const char* muntal_result_errors(const MuntalResult* result);
size_t muntal_result_errors_size(const MuntalResult* result);

// Frees the result; NULL is allowed.
void muntal_result_free(MuntalResult* result);

// Terminal columns (0, 1 or 2) the program gives the Unicode code point `code`
// when it lays out UTF-8 text: a host that maps printed banners back onto a
// grid of dots counts columns the same way.
int muntal_char_columns(unsigned long code);

#ifdef __cplusplus
}
#endif

#endif  // MUNTAL_DRIVER_API_H
