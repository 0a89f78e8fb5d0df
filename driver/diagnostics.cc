// Help text and message output.
#include "driver/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/text.h"
#include "driver/translation.h"

#ifndef MUNTAL_VERSION
#error "the build defines MUNTAL_VERSION as the project version"
#endif
#include "typeface/font_libraries.h"

namespace muntal {

const char* const kProgramVersion = MUNTAL_VERSION;

namespace {

void write_text(Output& out, const char* text) {
  out.write(text, std::strlen(text));
}

}  // namespace

// Option names begin in column 7, descriptions in column 26 and "default" in
// column 52; the credits follow the same columns.
const char* const help_lines[kHelpLineCount] = {
    "MUNTAL ",
    "version " MUNTAL_VERSION " -- YM-Roman banner letters",
    "\n",
    "function: scans YM-Roman, draws Banner to stdout\n",
    "\n",
    "syntax:   MUNTAL  i bu-bun-i kheun han-geul keul-ssi-ro phyo-si-doen-da\n",
    "    or    MUNTAL  <infile.txt  >banfile.txt\n",
    "\n",
    "options ( -opt and //opt are identical in command line ):\n",
    "      //?                help and exit.\n",
    "      //trans            input is banned.          default\n",
    "      //notrans          input is not banned.\n",
    "      //banc[=]<C>       draw banner with <C>.     default @\n",
    "      //banw[=]<num>     banner screen size.       default 80, max 256.\n",
    "\n",
    "      Other options are identical with YMxx utils\n",
    "\n",
    // The credits, which --version shows too (translated there only).
    N_("credits:\n"),
    N_("      program            the muntal developers\n"),
    N_("      YM-Roman tables    muntal's own spelling tables\n"),
    N_("      12-dot font        Baekmuk Gulim 12 and Shinonome Gothic 12\n"),
    "\n",
};

const char* const kLicenceLines =
    N_("Copyright (c) 2026 the muntal developers.\n"
       "Licence: MIT <https://opensource.org/licenses/MIT> for muntal's own code; the\n"
       "font data keeps the notices of its fonts (FONTS.md, in share/doc/muntal).\n");

void print_help(Output& err) {
  std::string text;
  for (const char* line : help_lines) text += line;
  write_message(err, "%s", text.c_str());
}

void write_version(Output& out) {
  write_text(out, "muntal ");
  write_text(out, kProgramVersion);
  write_text(out, "\n");
  write_text(out, _(kLicenceLines));
  write_text(out, font_libraries_built_in()
                      ? _("Installed fonts (--font): drawn with FreeType and fontconfig.\n")
                      : _("Installed fonts (--font): not in this build, which draws only the "
                          "classic font.\n"));
  // The credits are the help's last lines, from "credits:" on.
  bool credits = false;
  for (const char* line : help_lines) {
    credits = credits || std::strcmp(line, "credits:\n") == 0;
    if (credits) write_text(out, line[0] == '\n' ? line : _(line));
  }
}

std::string echoed(const char* text) {
  std::string shown;
  const size_t length = std::strlen(text);
  size_t i = 0;
  for (int characters = 0; i < length; ++characters) {
    if (characters == kEchoCharacters) return shown + "...";
    const long available = static_cast<long>(length - i);
    const size_t control = terminal_control_length(text + i, available);
    int n = utf8_sequence_length(text + i, available);
    if (control > 0) n = static_cast<int>(control);
    if (n == 0) n = 1;
    const std::string_view character(text + i, static_cast<size_t>(n));
    shown += control > 0 ? escape_terminal_controls(character) : std::string(character);
    i += static_cast<size_t>(n);
  }
  return shown;
}

void usage_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = format_message(format, args);
  va_end(args);
  message += _("Try 'muntal --help' for more information.\n");
  fatal_error(1, "%s", message.c_str());
}

void write_message(Output& err, const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    // Whatever an earlier trace left in the buffer goes first, then the
    // message alone, so that the message is one write of its own.
    err.flush();
    err.vprintf(format, args);
    err.flush();
  } catch (const WriteError&) {
    // Standard error is the last resort; a failure there changes nothing.
  }
  va_end(args);
}

}  // namespace muntal
