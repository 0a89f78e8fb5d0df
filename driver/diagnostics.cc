// Help text and message output.
#include "driver/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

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
    "credits:\n",
    "      program            the muntal developers\n",
    "      YM-Roman tables    muntal's own spelling tables\n",
    "      12-dot font        Baekmuk Gulim 12 and Shinonome Gothic 12\n",
    "\n",
};

const char* const kLicenceLines =
    "Copyright (c) 2026 the muntal developers.\n"
    "Licence: MIT <https://opensource.org/licenses/MIT> for muntal's own code; the\n"
    "font data keeps the notices of its fonts (FONTS.md, in share/doc/muntal).\n";

void print_help(Output& err) {
  std::string text;
  for (const char* line : help_lines) text += line;
  write_message(err, "%s", text.c_str());
}

void write_version(Output& out) {
  write_text(out, "muntal ");
  write_text(out, kProgramVersion);
  write_text(out, "\n");
  write_text(out, kLicenceLines);
  write_text(out, font_libraries_built_in()
                      ? "Installed fonts (--font): drawn with FreeType and fontconfig.\n"
                      : "Installed fonts (--font): not in this build, which draws only the classic "
                        "font.\n");
  // The credits are the help's last lines, from "credits:" on.
  bool credits = false;
  for (const char* line : help_lines) {
    credits = credits || std::strcmp(line, "credits:\n") == 0;
    if (credits) write_text(out, line);
  }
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
