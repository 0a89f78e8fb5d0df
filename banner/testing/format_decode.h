// Test support: reads every output form back into the text form, so that a
// test compares a form with the text renderer on the same input: the same
// dots in the same places, the same plain text in the same columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace muntal {

// ANSI: the text without its SGR escapes.
std::string strip_ansi(std::string_view ansi);

// HTML: the text of the <pre>, tags dropped and character references read.
std::string html_to_text(std::string_view html);

// Markup text with its references read (&amp; &lt; &gt; &quot; &#39;).
std::string unescape_markup(std::string_view text);

// SVG: the picture of the image, one string per row of dots, a dot as `ink`,
// each text in the columns it is stretched over, blanks between; trailing
// blanks dropped. Text is read as UTF-8 (a wide character takes two columns).
std::vector<std::string> svg_picture(std::string_view svg, char ink);

// The same picture of text output: its lines with trailing blanks dropped.
std::vector<std::string> text_picture(std::string_view text);

}  // namespace muntal
