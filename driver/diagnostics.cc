// Help text and message output.
#include "driver/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef MUNTAL_VERSION
#error "the build defines MUNTAL_VERSION as the project version"
#endif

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

void print_help(Output& err) {
  std::string text;
  for (const char* line : help_lines) text += line;
  write_message(err, "%s", text.c_str());
}

// The long options of the output forms, listed by --help only (the classic
// help stays as it is).
const char* const output_form_help_lines[kOutputFormHelpLineCount] = {
    "output forms (long options, command line only):\n",
    "      --format=NAME      text, half, ansi, html, svg.  default text\n",
    "      --color=NAME       ink colour: black red green yellow blue magenta cyan\n",
    "                         white, bright-NAME, #rrggbb, rainbow, default\n",
    "      --fragment         html: a <pre> fragment instead of a page\n",
    "\n",
};

void write_help(Output& out) {
  for (const char* line : help_lines) write_text(out, line);
  for (const char* line : output_form_help_lines) write_text(out, line);
}

void write_version(Output& out) {
  write_text(out, "muntal ");
  write_text(out, kProgramVersion);
  write_text(out, "\n");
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
