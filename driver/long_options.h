// The GNU-style options beside the classic keywords: "--name", "--name=value"
// and "--name value", and the few one-letter spellings that figlet and toilet
// users type ("-h", "-t", "-w N"). Each option is one entry of
// LongOptionTable: its name, whether it takes a value, where --help lists it,
// and its action. The classic keywords never begin with "-", so the "--"
// namespace is free; "--" alone ends the options (the driver handles it).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/option_state.h"
#include "base/output.h"
#include "base/run_state.h"
#include "driver/environment.h"
#include "driver/font_options.h"
#include "driver/options.h"

namespace muntal {

// What an option's action works on.
struct LongOptionContext {
  OptionState& state;
  RunState& run_state;
  const RunEnvironment& environment;
  Output& out;  // --help and --version answer on standard output
  Output& err;
  const char* spelling = "";  // the option as written, for messages: "--width" or "-w"
  // A colour (of the ink or the background) given without a form asks for
  // the coloured text form.
  bool format_given = false;
  bool color_given = false;
  bool background_given = false;
  // What was typed, for messages about options that conflict.
  std::string format_typed{};
  std::string color_typed{};
  std::string background_typed{};
  // A colour of the effects' shadow or frame: the option as typed, with its
  // value ("--shadow-color=red"), or empty.
  std::string dot_colour_typed{};
  bool fragment_given = false;
  bool half_given = false;     // --half (the keyword banh is not checked)
  std::string image_given{};   // "--scale" when given
  FontChoice font{};           // --font, --size, --list-fonts, --sample: acted on after all options
  int info = -1;               // -I N: what to print instead of drawing, or -1
  std::string export_form{};   // --export-font: flf or tlf, or empty
  std::string export_chars{};  // --export-chars
};

// An optional value is given only after "=" (--border=rounded); without it
// the action sees null.
enum class LongOptionValue : uint8_t { none, required, optional };

// The groups of --help, in the order it shows them.
enum class OptionGroup : uint8_t { text, layout, drawing, effects, program };

// `value` is null for options without one. Bad values are fatal.
using LongOptionAction = SwitchOutcome (*)(LongOptionContext& context, const char* value);

struct LongOption {
  const char* name;  // without its "--"
  char short_name;   // the one-letter spelling after "-", or 0
  LongOptionValue value;
  const char* value_name;  // as --help shows the value ("N"); null without one
  OptionGroup group;
  const char* help;  // --help's description; "\n" breaks it into lines
  LongOptionAction apply;
};

// Every long option, in the order --help lists them within their group.
std::span<const LongOption> long_options();

// The entry named `name` (without "--"), or null.
const LongOption* find_long_option(const char* name, size_t length);

// Applies the option that args[0] spells, if it is one of this table's:
// "--name[=value]" (args[0] is never "--" alone), "-h", "-t", "-w" followed
// by a value, or "-w" directly followed by digits. `count` is the number of
// arguments from args[0] on; a value not given after "=" is the next argument,
// whatever it holds. Returns the number of arguments used (1 or 2), or 0 when
// args[0] is none of these (a classic switch or a word). An unknown long
// option, a missing or unwanted value and a bad value are fatal.
int apply_long_option(LongOptionContext& context, const char* const* args, int count,
                      SwitchOutcome& outcome);

// After the command line: refuses options that conflict (--fragment but not
// the html form; --color with a form that has no colour; --half with svg),
// and makes a colour given without a form the ansi form.
void finish_long_options(LongOptionContext& context);

// -I N, figlet's information codes: 0 the version line, 1 the version as a
// number (figlet's form: 2.2.5 is 20205), 2 the FIGlet font folder, 3 the
// font's name, 4 the output width, 5 the font formats read.
void write_info(const LongOptionContext& context, Output& out);

// "--help": the usage, every option by group (the classic keywords too), and
// a few examples.
void write_long_help(Output& out);

}  // namespace muntal
