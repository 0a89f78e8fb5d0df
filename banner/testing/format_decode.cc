// Decoders of the output forms back into text, for the renderer tests.
#include "banner/testing/format_decode.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "banner/char_width.h"
#include "base/text.h"

namespace muntal {

namespace {

void trim_right(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// The number after `name="` in `element`, or -1.
double attribute(std::string_view element, std::string_view name) {
  std::string key = std::string(name) + "=\"";
  size_t at = element.find(key);
  if (at == std::string_view::npos) return -1;
  // strtod needs a terminated string, so the rest of the view is copied; parsing stops at the
  // closing quote, which belongs to no number.
  return std::strtod(std::string(element.substr(at + key.size())).c_str(), nullptr);
}

}  // namespace

std::string strip_ansi(std::string_view ansi) {
  std::string text;
  for (size_t i = 0; i < ansi.size(); ++i) {
    // Only ESC followed by "[" begins an escape; an ESC before another character is kept as text.
    // Setting i to the "m" lets the loop's own step move past it.
    if (ansi[i] == '\x1b' && i + 1 < ansi.size() && ansi[i + 1] == '[') {
      size_t end = ansi.find('m', i);
      // An escape that never reaches its "m" ends the text here, and the rest is dropped.
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    text += ansi[i];
  }
  return text;
}

// One pass from left to right that never reads its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<". An "&" that begins none of the listed references is copied as it stands.
std::string unescape_markup(std::string_view text) {
  struct Ref {
    std::string_view ref;
    char c;
  };
  constexpr Ref kRefs[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool found = false;
    if (text[i] == '&') {
      for (const Ref& r : kRefs) {
        if (text.substr(i, r.ref.size()) == r.ref) {
          out += r.c;
          i += r.ref.size();
          found = true;
          break;
        }
      }
    }
    if (!found) out += text[i++];
  }
  return out;
}

std::string html_to_text(std::string_view html) {
  constexpr std::string_view kOpen = "<pre class=\"muntal\">\n";
  size_t begin = html.find(kOpen);
  if (begin == std::string_view::npos) return "";
  // The line feed after the opening tag is part of kOpen, so it doesn't show up as an empty first
  // row.
  begin += kOpen.size();
  size_t end = html.rfind("</pre>");
  std::string_view body = html.substr(begin, end - begin);
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '<') {
      i = body.find('>', i);
      continue;
    }
    text += body[i];
  }
  // References are read only after the tags are gone; the other way round, an "&lt;" in the text
  // would be taken for the start of a tag.
  return unescape_markup(text);
}

// Fills a grid of cells, first from the paths and then from the texts, and joins each row at the
// end. A cell is a string because it may hold a character of several bytes, or nothing.
std::vector<std::string> svg_picture(std::string_view svg, char ink) {
  std::vector<std::vector<std::string>> cells;
  // Grows the grid to reach the cell, with blanks in new columns. A later call may move the
  // storage, so the reference is used at once.
  auto cell = [&](long row, long column) -> std::string& {
    if (cells.size() <= static_cast<size_t>(row)) cells.resize(static_cast<size_t>(row) + 1);
    auto& line = cells[static_cast<size_t>(row)];
    if (line.size() <= static_cast<size_t>(column))
      line.resize(static_cast<size_t>(column) + 1, " ");
    return line[static_cast<size_t>(column)];
  };
  // The paths: runs "M x y h n v1 h-n z".
  for (size_t at = svg.find("<path d=\""); at != std::string_view::npos;
       at = svg.find("<path d=\"", at + 1)) {
    std::string d(svg.substr(at + 9, svg.find('"', at + 9) - at - 9));
    const char* p = d.c_str();
    // Each run is one row high: "M3 5h4v1h-4z" inks columns 3 to 6 of row 5. What follows the
    // width only closes the outline, so it is skipped up to the "z".
    while (*p == 'M') {
      char* next;
      long x = std::strtol(p + 1, &next, 10);
      long y = std::strtol(next, &next, 10);
      long n = std::strtol(next + 1, &next, 10);  // after 'h'
      for (long i = 0; i < n; ++i) cell(y, x + i) = std::string(1, ink);
      p = std::strchr(next, 'z');
      if (p == nullptr) break;
      ++p;
    }
  }
  // The texts, character by character into their columns.
  for (size_t at = svg.find("<text "); at != std::string_view::npos;
       at = svg.find("<text ", at + 1)) {
    size_t open_end = svg.find('>', at);
    std::string_view element = svg.substr(at, open_end - at);
    long x = static_cast<long>(attribute(element, "x"));
    // The cast drops a fraction, so a text at y="11.8" lands in row 11.
    long y = static_cast<long>(attribute(element, "y"));
    size_t close = svg.find("</text>", open_end);
    // References are read before columns are counted, so "&amp;" takes one column and not five.
    std::string content = unescape_markup(svg.substr(open_end + 1, close - open_end - 1));
    const char* p = content.data();
    const char* end = p + content.size();
    while (p < end) {
      int n = utf8_sequence_length(p, end - p);
      int width = 1;
      if (n == 0) {
        n = 1;
      } else {
        width = char_columns(utf8_decode(p, n));
      }
      cell(y, x) = std::string(p, static_cast<size_t>(n));
      // The second column of a wide character holds an empty string, not a blank, so the joined
      // row has the same bytes as the text form.
      for (int w = 1; w < width; ++w) cell(y, x + w) = "";
      x += width > 0 ? width : 0;
      p += n;
    }
  }
  std::vector<std::string> rows;
  for (const auto& line : cells) {
    std::string row;
    for (const std::string& c : line) row += c;
    trim_right(row);
    rows.push_back(row);
  }
  return rows;
}

// Trims rows as svg_picture does, so the two results can be compared directly. A final line feed
// adds no row, but an empty line between others does: "ab  \n\nc\n" gives "ab", "" and "c".
std::vector<std::string> text_picture(std::string_view text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string row(text.substr(at, end - at));
    trim_right(row);
    rows.push_back(row);
    at = end + 1;
  }
  return rows;
}

}  // namespace muntal
