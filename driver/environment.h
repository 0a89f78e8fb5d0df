// What a run takes from the process's surroundings rather than from its
// options: the text encoding that the locale names and the width of the
// terminal. main() reads them; the tests and the fuzzer pass fixed values, so
// that no machine's locale or terminal changes what they see.
#pragma once

#include <string>

#include "base/option_state.h"

namespace muntal {

// The most drawers of lines in parallel, and the input read before they start.
inline constexpr int kMaxLineDrawers = 8;
inline constexpr long kParallelAfterBytes = 16 << 10;

struct RunEnvironment {
  // The reading before any option: the classic Shift JIS unless the locale
  // says UTF-8 or EUC-KR.
  TextEncoding locale_encoding = TextEncoding::sjis;
  // Columns of the terminal on standard output (else $COLUMNS); 0 when unknown.
  int terminal_columns = 0;
  // The processors the process may run on; 0 when not known (the tests). On
  // one processor standard output is written from the calling thread.
  int processors = 0;
  // How many drawers may draw lines at once, the calling thread included; 1
  // draws every line in turn. main() takes line_drawers_for(processors).
  int line_drawers = 1;
  // Bytes of input read before more than one drawer is used: small inputs
  // are not worth the threads. Lowered to 0 by the tests, which compare both
  // ways of drawing on small inputs.
  long parallel_after = kParallelAfterBytes;
  // Folders of fonts searched before the X11 font folders, colon-separated
  // ($MUNTAL_FONT_PATH); null for none.
  const char* font_path = nullptr;
  // The folder of FIGlet fonts searched first ($FIGLET_FONTDIR); null for none.
  const char* figlet_font_dir = nullptr;
  // The user's folder of caches ($XDG_CACHE_HOME, or ~/.cache); empty when
  // neither is set.
  std::string cache_home;
  // Whether standard input and standard error are terminals: a person is
  // there, and a few hints on standard error help (never into a pipe or a
  // file).
  bool input_terminal = false;
  bool errors_terminal = false;
  // Whether standard output is a terminal: the control characters of drawn
  // text are then shown as "?", so that input cannot drive the terminal.
  bool output_terminal = false;
  // Whether SIGTERM and SIGINT may be caught to close a page or an image
  // before the process ends (driver/stop_signals.h): the process's own run
  // only, never one in a test's or the fuzzer's process.
  bool catch_stop_signals = false;
  // The colour depth of the ANSI escapes that the surroundings ask for
  // (color_depth_of); automatic writes 24-bit colours.
  ColorDepth color_depth = ColorDepth::automatic;
};

// The reading a locale's codeset asks for: UTF-8 gives utf8; EUC-KR, CP949 and
// UHC (supersets of EUC-KR that agree with it on KS X 1001) give euc_kr;
// anything else, ASCII (the C and POSIX locales) included, gives sjis. Case,
// "-" and "_" do not matter ("utf8", "EUC_KR").
TextEncoding encoding_of_codeset(const char* codeset);

// The codeset part of a locale name ("ko_KR.EUC-KR@euro" -> "EUC-KR"), read as
// encoding_of_codeset() does; sjis for a name without one.
TextEncoding encoding_of_locale_name(const char* name);

// The reading the process's locale asks for. Sets LC_CTYPE from the
// environment to read its codeset and then sets it back to "C", so that the
// rest of the run behaves the same in every locale. When the environment names
// a locale that is not installed, its name is read instead (LC_ALL, else
// LC_CTYPE, else LANG).
TextEncoding locale_text_encoding();

// Columns of the terminal on `fd` by TIOCGWINSZ; else the number in `columns`
// (the value of $COLUMNS, may be null) when it is all digits and positive; else 0.
int terminal_columns(int fd, const char* columns);

// The colour depth the environment asks for. FORCE_COLOR (or, where it is
// unset, CLICOLOR_FORCE) of 1, 2 or 3 means 16, 256 or 24-bit colours wherever
// the output goes. Else, at a terminal: 24-bit where COLORTERM is truecolor
// or 24bit, 256 where TERM ends in -256color or `terminfo_colors` (the
// terminal's entry) is 256 or more, else the 16 standard colours. Into a pipe
// or a file: automatic. NO_COLOR and CLICOLOR=0 change nothing here: muntal
// colours only what it is asked to, and a colour on the command line wins.
ColorDepth color_depth_of(bool terminal, const char* force_color, const char* clicolor_force,
                          const char* colorterm, const char* term, int terminfo_colors);

// The number of colours of the compiled terminfo entry of `term` (the
// "colors" capability), looked up as ncurses does: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo, /usr/share/terminfo; -1 when
// there is no entry, it is damaged or has no such number.
int terminfo_colors(const char* term);

// The environment of this process, for main(): the locale's reading, the
// terminals on the standard streams and the processors for drawing lines. For
// tests, MUNTAL_PARALLEL_AFTER (a number of bytes) lowers the input read
// before lines are drawn in parallel.
RunEnvironment process_environment();

// The processors this process may run on: those of its CPU affinity mask
// (sched_getaffinity), which taskset and cpusets narrow, else what the C++
// runtime counts; at least 1.
int usable_processors();

// The drawers of lines for `processors` processors: one per processor but one,
// at most kMaxLineDrawers; 1 (every line in turn) on two processors or fewer
// and when standard output is a regular file.
int line_drawers_for(int processors, bool regular_file);

// The banner width "--terminal" chooses: the terminal's columns within
// kMinBannerWidth .. kMaxBannerWidth (a terminal outside them gets the nearer
// end), or kDefaultBannerWidth when unknown.
int terminal_banner_width(const RunEnvironment& environment);

}  // namespace muntal
