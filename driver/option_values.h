// What each long option takes, for the lists made from the option table
// (the completions of bash, zsh and fish, the fuzz dictionary; see
// driver/lists.h): a short summary and the values it completes. A test holds
// this table against LongOptionTable: one entry per option, and every value
// listed is one the option accepts.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "driver/long_options.h"

namespace muntal {

// The values of an option: words, or one of these kinds made elsewhere.
enum class ValueKind : uint8_t {
  none,    // the option takes no value
  words,   // the words of `words`
  free,    // anything (a number, a character): nothing to complete
  forms,   // the output forms' names (banner/output_form.h)
  colors,  // the colour names
  fonts,   // the names muntal --list-fonts gives, and files
};

struct OptionValues {
  const char* name;     // the option's, without "--"
  const char* summary;  // a few words, for a completion menu
  ValueKind kind;
  const char* words;  // kind words: the values, separated by spaces
};

std::span<const OptionValues> option_values();

// The entry of `option`, or null.
const OptionValues* find_option_values(const LongOption& option);

// The values `values` completes, in order (none for free and fonts).
std::vector<std::string> completed_values(const OptionValues& values);

// The colour names --color completes: the 8, their bright forms, rainbow and
// default.
std::vector<std::string> color_words();

}  // namespace muntal
