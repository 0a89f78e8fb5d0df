// The output forms' checks of the fuzz target: every case drawn in every
// form, each read back or checked against what the form promises.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "banner/char_width.h"
#include "banner/font.h"
#include "banner/output_form.h"
#include "banner/testing/banner_decode.h"
#include "banner/testing/form_decoders.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/markup_check.h"
#include "base/option_state.h"
#include "base/text.h"
#include "fuzz/fuzz_case.h"

namespace muntal {

namespace {

// The text output up to which a case is drawn in every form.
constexpr size_t kEveryFormBytes = 256 << 10;

// Every form of the forms' table but the text form, each with its decoder;
// the coloured ones in a colour each (taking turns over a few), the ansi form
// also without one.
struct Form {
  std::string name;
  std::vector<std::string> words;
  const OutputForm* form;
  const FormDecoder* decoder;
};

const std::vector<Form>& forms() {
  static const std::vector<Form> all = [] {
    const char* const colours[] = {"--color=rainbow", "--color=#102030", "--color=blue",
                                   "--color=bright-red"};
    std::vector<Form> made;
    size_t coloured = 0;
    for (const OutputForm& form : output_forms()) {
      if (form.format == OutputFormat::text) continue;
      const FormDecoder* decoder = find_form_decoder(form.name);
      const std::string format = std::string("--format=") + form.name;
      if (form.format == OutputFormat::ansi) made.push_back({form.name, {format}, &form, decoder});
      if (form.takes_colour) {
        const char* colour = colours[coloured++ % std::size(colours)];
        made.push_back({std::string(form.name) + " " + colour, {format, colour}, &form, decoder});
      } else {
        made.push_back({form.name, {format}, &form, decoder});
      }
    }
    return made;
  }();
  return all;
}

bool same(const FuzzResult& a, const FuzzResult& b) {
  return a.status == b.status && a.out == b.out && a.err == b.err;
}

bool is_control(unsigned char b) {
  return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
}

bool is_c1_byte(unsigned char b) {
  return b >= 0x80 && b <= 0x9F;
}

// The code point of the well-formed UTF-8 character at `at` in `line` and its
// length, or a length of 0.
std::pair<uint32_t, int> utf8_at(std::string_view line, size_t at) {
  const int n = utf8_sequence_length(line.data() + at, static_cast<long>(line.size() - at));
  return {n > 0 ? utf8_decode(line.data() + at, n) : 0, n};
}

bool obeyed_code_point(uint32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether a line written at a terminal holds something beyond C0 and DEL
// that a terminal of the reading `encoding` would obey. UTF-8: a byte of no
// well-formed character, a C1 character (U+0080-U+009F), a bidirectional
// control. EUC-KR: a byte 0x80-0x9F, but inside a UTF-8 character of the
// program's own (the half-height blocks are UTF-8 in every reading). Shift
// JIS: such a byte that is neither half of a lead byte and its trail, nor
// inside one of those UTF-8 characters.
bool obeyed_by_the_reading(std::string_view line, TextEncoding encoding) {
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const auto [code, n] = utf8_at(line, i);
    // Under the other readings only the program's own UTF-8: the blocks of
    // half height and the compact forms' cells (U+2580-U+259F, braille).
    const bool own = (code >= 0x2580 && code <= 0x259F) || (code >= 0x2800 && code <= 0x28FF);
    if (n > 0 && !obeyed_code_point(code) && (encoding == TextEncoding::utf8 || own)) {
      i += static_cast<size_t>(n);
      continue;
    }
    if (encoding == TextEncoding::utf8) return true;
    if (is_c1_byte(b)) {
      if (encoding == TextEncoding::euc_kr) return true;
      auto trail = [](unsigned char t) {
        return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
      };
      const bool leads = i + 1 < line.size() && trail(static_cast<unsigned char>(line[i + 1]));
      const bool trails =
          i > 0 && is_lead_byte(static_cast<unsigned char>(line[i - 1])) && trail(b);
      if (!leads && !trails) return true;
    }
    ++i;
  }
  return false;
}

// Whether the case's own words or option lines may choose another reading.
bool chooses_a_reading(std::string_view data) {
  std::string folded;
  for (char c : data) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"utf8", "utf-8", "euckr", "euc-kr", "sjis", "shift", "encoding"}) {
    if (folded.find(word) != std::string::npos) return true;
  }
  return false;
}

// Every ESC of `out` begins an SGR code: ESC [ digits and semicolons m.
bool only_sgr_escapes(std::string_view out) {
  for (size_t at = out.find('\x1b'); at != std::string_view::npos; at = out.find('\x1b', at + 1)) {
    if (at + 1 >= out.size() || out[at + 1] != '[') return false;
    size_t end = at + 2;
    while (end < out.size() &&
           (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
      ++end;
    if (end >= out.size() || out[end] != 'm') return false;
  }
  return true;
}

std::vector<std::string> without_trailing_empty_rows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Only the ink of a picture: every other character a blank.
std::vector<std::string> only_dots(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    for (char& c : row) c = c == '@' ? '@' : ' ';
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  return without_trailing_empty_rows(rows);
}

// The lines a run may pass through unchanged: the input's lines as the reader
// reads them (CR LF as one line feed, 0x1A the end) and the joined free words:
// the words but the switches ("-..." and "//..." before a "--"), with or
// without the word after a long option of no "=", which may be its value.
std::unordered_set<std::string> passable_lines(std::string_view data) {
  std::unordered_set<std::string> lines;
  std::string_view input = fuzz_case_input(data);
  input = input.substr(0, input.find('\x1a'));
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace(line);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  std::string_view words = data.substr(0, data.find('\0'));
  if (words.size() < data.size()) {
    std::string joined;
    for (char c : words) joined += c == '\n' ? ' ' : c;
    lines.insert(joined);
    for (bool values_taken : {false, true}) {
      std::string free;
      bool words_only = false, value_next = false;
      for (std::string_view rest = words;;) {
        const size_t end = rest.find('\n');
        const std::string_view word = rest.substr(0, end);
        const bool is_switch =
            !words_only && (word.substr(0, 1) == "-" || word.substr(0, 2) == "//");
        const bool is_value = value_next;
        value_next = values_taken && is_switch && word.substr(0, 2) == "--" && word.size() > 2 &&
                     word.find('=') == std::string_view::npos;
        if (!words_only && word == "--") {
          words_only = true;
        } else if (!is_switch && !is_value) {
          if (!free.empty()) free += ' ';
          free.append(word.data(), word.size());
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      lines.insert(free);
    }
  }
  return lines;
}

// Whether the text form's output leaves no doubt about every form's picture:
// only ASCII (no half height, one reading for every encoding), no ESC, the
// default ink and no long option of the case's own that could change the form.
bool pictures_comparable(std::string_view data, const FuzzResult& text) {
  for (char c : text.out) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1b') return false;
  }
  std::string folded;
  for (char c : data) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (folded.find("banc") != std::string::npos || folded.find("--") != std::string::npos)
    return false;
  return true;
}

// A glyph's ink, its blank columns on the left dropped. Some glyphs are others
// moved by a column (a quote and a closing quote), and the decoder reads
// whichever its window meets first: where a tab or a wider line moves the
// glyphs' columns, the same ink may read as either.
std::string ink_of(int glyph) {
  uint16_t rows[kGlyphRows];
  int shift = kGlyphColumns;
  for (int r = 0; r < kGlyphRows; ++r) {
    rows[r] = glyph_row(GlyphFont[glyph], r);
    for (int c = 0; c < shift; ++c) {
      if ((rows[r] >> (kGlyphColumns - 1 - c)) & 1) shift = c;
    }
  }
  std::string ink;
  for (uint16_t row : rows) ink += std::to_string((row << shift) & 0xFFF) + ',';
  return ink;
}

// The glyphs' ink of a text-form output in order, and its plain text,
// whatever the blocks it is cut into: the compact forms hold more in a block,
// since their width is counted in cells.
std::string glyphs_and_text(std::string_view out) {
  std::string glyphs, text;
  for (const Block& block : decode_banner_blocks(out, '@')) {
    for (const BlockItem& item : block.items) {
      if (item.kind == ItemKind::kGlyph) {
        glyphs += ink_of(item.glyph) + ' ';
      } else if (item.kind == ItemKind::kText || item.kind == ItemKind::kUnknown) {
        text += item.text;
      }
    }
  }
  return glyphs + '|' + text;
}

// The lines of the program's own text (the help, the version), which hold
// UTF-8 Hangul whatever the reading.
const std::unordered_set<std::string>& own_text_lines() {
  static const std::unordered_set<std::string> lines = [] {
    std::unordered_set<std::string> all;
    for (const char* words : {"--help", "--version"}) {
      const std::string data = std::string(words) + '\0';
      const std::string out = run_fuzz_case_with(data, FuzzRunOptions{}).out;
      for (size_t at = 0; at < out.size();) {
        size_t end = std::min(out.find('\n', at), out.size());
        all.insert(out.substr(at, end - at));
        at = end + 1;
      }
    }
    return all;
  }();
  return lines;
}

// Whether a line of `out` that is not of the program's own text holds what a
// terminal of the reading `encoding` would obey.
bool obeyed_outside_own_text(std::string_view out, TextEncoding encoding) {
  for (std::string_view rest = out; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (obeyed_by_the_reading(line, encoding) && own_text_lines().count(std::string(line)) == 0)
      return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Empty when no line of `out`, written at a terminal, holds a control but
// the lines passed through from the input; with `encoding`, the reading's
// controls too (obeyed_by_the_reading).
std::string terminal_fault(std::string_view data, std::string_view out,
                           const TextEncoding* encoding, std::unordered_set<std::string>& passable,
                           bool& passable_made) {
  std::string_view rest = out;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    const bool c0 = std::any_of(line.begin(), line.end(),
                                [](char c) { return is_control(static_cast<unsigned char>(c)); });
    const bool obeyed = c0 || (encoding != nullptr && obeyed_by_the_reading(line, *encoding) &&
                               own_text_lines().count(std::string(line)) == 0);
    if (obeyed) {
      if (!passable_made) {
        passable = passable_lines(data);
        passable_made = true;
      }
      if (passable.count(std::string(line)) == 0) {
        return c0 ? "a control character drawn at a terminal"
                  : "a control of the reading drawn at a terminal";
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string check_output_forms(std::string_view data, const FuzzResult& text) {
  // At a terminal: no control character outside the lines passed through.
  FuzzRunOptions at_terminal;
  at_terminal.output_terminal = true;
  const FuzzResult terminal = run_fuzz_case_with(data, at_terminal);
  if (terminal.status != text.status || terminal.err != text.err) {
    return "a terminal changes the status or the messages";
  }
  std::unordered_set<std::string> passable;
  bool passable_made = false;
  // The classic reading's controls, unless the case chooses a reading of its
  // own; then, in another reading the locale chooses (the case's size says
  // which), that reading's.
  const bool own_reading = chooses_a_reading(data);
  const TextEncoding classic = TextEncoding::sjis;
  std::string at_fault =
      terminal_fault(data, terminal.out, own_reading ? nullptr : &classic, passable, passable_made);
  if (!at_fault.empty()) return at_fault;
  if (!own_reading) {
    FuzzRunOptions in_reading = at_terminal;
    in_reading.locale_encoding = data.size() % 2 == 0 ? TextEncoding::utf8 : TextEncoding::euc_kr;
    const FuzzResult other = run_fuzz_case_with(data, in_reading);
    at_fault =
        terminal_fault(data, other.out, &in_reading.locale_encoding, passable, passable_made);
    if (!at_fault.empty()) {
      return at_fault +
             (in_reading.locale_encoding == TextEncoding::utf8 ? " (UTF-8)" : " (EUC-KR)");
    }
  }

  // An input that keeps the reader waiting, every other read, changes nothing.
  FuzzRunOptions waiting;
  waiting.read_chunk = 64 + data.size() % 961;
  waiting.input_waits = true;
  // A case of a large output is drawn in one other form, chosen by its size,
  // so that one case stays within the fuzzer's time limit under the
  // sanitizers; the forms take turns over the cases.
  const bool every_form = text.out.size() <= kEveryFormBytes;
  for (int drawers : {1, 3}) {
    if (!every_form && drawers == 1) continue;
    waiting.line_drawers = drawers;
    if (!same(run_fuzz_case_with(data, waiting), text)) {
      return "an input that keeps the reader waiting changes the result";
    }
  }

  const bool comparable = pictures_comparable(data, text);
  // A case's own long options (--format=..., "--") may choose another form
  // than the one asked for here: then only what every form promises is checked.
  bool own_form = false;
  for (std::string_view words = data.substr(0, data.find('\0')); !words.empty();) {
    size_t end = words.find('\n');
    if (words.substr(0, 2) == "--") own_form = true;
    if (end == std::string_view::npos || data.find('\0') == std::string_view::npos) break;
    words.remove_prefix(end + 1);
  }
  for (size_t i = 0; i < forms().size(); ++i) {
    if (!every_form && i != data.size() % forms().size()) continue;
    // Every form draws every other case (the two halves of the forms take
    // turns), so that a case costs what it did with seven forms.
    if (every_form && i % 2 != data.size() % 2) continue;
    const Form& form = forms()[i];
    const DecodedAs as = form.decoder != nullptr ? form.decoder->as : DecodedAs::text;
    FuzzRunOptions serial;
    serial.words_before = form.words;
    const FuzzResult r = run_fuzz_case_with(data, serial);
    std::string fault = check_fuzz_result(r, data);
    if (!fault.empty()) return form.name + ": " + fault;
    // A page and an image are drawn in turn whatever the drawers.
    if (form.form->lines_apart) {
      FuzzRunOptions parallel = serial;
      parallel.line_drawers = 3;
      if (!same(run_fuzz_case_with(data, parallel), r)) {
        return form.name + ": drawing lines in parallel changes the result";
      }
    }
    if (own_form) continue;
    if (as == DecodedAs::markup || as == DecodedAs::picture) {
      // (The help and the version are the same text in every form.)
      if (!r.out.empty() && r.out != text.out) {
        fault = markup_fault(r.out, as == DecodedAs::markup);
        if (!fault.empty()) return form.name + " not well formed: " + fault;
      }
    }
    if (form.form->format == OutputFormat::ansi && !only_sgr_escapes(r.out)) {
      return form.name + ": an escape that is not a colour";
    }
    // Nor a C1 control of the classic reading, wherever it goes (but in the
    // program's own text, the help, whose examples are UTF-8 Hangul).
    if (form.form->format == OutputFormat::ansi && !own_reading &&
        obeyed_outside_own_text(r.out, classic)) {
      return std::string(form.name) + ": a C1 control that is not a colour";
    }
    if (!comparable || r.status != 0 || text.status != 0 || form.decoder == nullptr) continue;
    bool agrees = true;
    std::string markup_text;
    append_escaped(markup_text, TextEncoding::sjis, text.out.data(), text.out.size());
    markup_text = unescape_markup(markup_text);
    switch (as) {
      case DecodedAs::text:
        // The half form is the text form at half height, which the case does
        // not draw here; drawn control characters are "?" in the ansi form,
        // as at a terminal, and the chat forms' codes "?" in theirs.
        if (form.form->always_half) break;
        agrees =
            form.form->format == OutputFormat::ansi
                ? form.decoder->to_text(r.out) == terminal.out
                : form.decoder->to_text(r.out) ==
                      (form.decoder->as_written ? form.decoder->as_written(text.out) : text.out);
        break;
      case DecodedAs::markup:
        agrees = form.decoder->to_text(r.out) == markup_text;
        break;
      case DecodedAs::picture:
        agrees = without_trailing_empty_rows(form.decoder->to_picture(r.out)) ==
                 without_trailing_empty_rows(text_picture(markup_text));
        break;
      case DecodedAs::dots: {
        // Text passed through may hold the ink's "@" too: the dots are held
        // against the svg form's, whose text stands apart from them.
        FuzzRunOptions svg;
        svg.words_before = {"--format=svg"};
        const FuzzResult image = run_fuzz_case_with(data, svg);
        std::vector<std::string> dots = svg_picture(image.out, '\x01');
        for (std::string& row : dots) {
          // A character of the text as blanks over its columns.
          std::string cut;
          for (size_t at = 0; at < row.size();) {
            const int n = utf8_sequence_length(row.data() + at, static_cast<long>(row.size() - at));
            if (n > 1) {
              cut.append(char_columns(utf8_decode(row.data() + at, n)) == 2 ? 2 : 1, ' ');
              at += static_cast<size_t>(n);
              continue;
            }
            cut += row[at++] == '\x01' ? '@' : ' ';
          }
          row = cut;
        }
        agrees = only_dots(form.decoder->to_picture(r.out)) == only_dots(dots);
        break;
      }
      case DecodedAs::compact:
        agrees = glyphs_and_text(form.decoder->to_text(r.out)) == glyphs_and_text(text.out);
        break;
    }
    if (!agrees) return form.name + ": the picture differs from the text form's";
  }
  return {};
}

}  // namespace muntal
