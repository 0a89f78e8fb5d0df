// Test support: reads the chat forms back into the text form: IRC without its
// mIRC colour codes, BBCode without its [color] tags.
#pragma once

#include <string>
#include <string_view>

namespace muntal {

// IRC: the text without ^C (with its colour numbers) and ^O.
std::string irc_to_text(std::string_view irc);

// BBCode: the text without [color=#rrggbb], [bgcolor=#rrggbb] and their ends.
std::string bbcode_to_text(std::string_view bbcode);

}  // namespace muntal
