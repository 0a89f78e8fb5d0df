// The lists that readers and other programs need, made from the program's
// tables (the long options, driver/long_options.h and option_values.h; the
// output forms and colours, banner/output_form.h): the completions of bash,
// zsh and fish, the forms of both manual pages and both READMEs (the Korean
// ones from po/ko.po), the page's table of forms and colours
// (web/tables.js), the fuzz dictionary. Each goes between two marker lines
// of a file of the tree, "BEGIN made by muntal-lists: NAME" and "END made by
// muntal-lists: NAME" (the name ends the line or a blank follows it, as
// before the "-->" of a comment), or is the whole file; the rest of the file
// is written by hand. muntal-lists
// (driver/lists_main.cc) writes them (cmake --build build --target lists)
// and checks them (a test).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace muntal {

struct MadeList {
  const char* path;  // in the source tree
  const char* name;  // of its marked block; null: the whole file
  // The list, made from the tables (and the translations in root/po).
  std::string (*make)(const std::string& root);
};

std::span<const MadeList> made_lists();

// `text` with the block `name` replaced by `content`; nothing when it has no
// such block.
std::optional<std::string> with_block(const std::string& text, const char* name,
                                      const std::string& content);

}  // namespace muntal
