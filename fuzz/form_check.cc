// The output forms' checks of the fuzz target: every case drawn in every
// form, each read back or checked against what the form promises.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "banner/char_width.h"
#include "banner/font.h"
#include "banner/output_form.h"
#include "banner/testing/banner_decode.h"
#include "banner/testing/form_decoders.h"
#include "banner/testing/format_decode.h"
#include "banner/testing/markup_check.h"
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
// reads them (CR LF as one line feed, 0x1A the end) and the joined free words.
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
  std::string_view rest = terminal.out;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return is_control(static_cast<unsigned char>(c)); })) {
      if (!passable_made) {
        passable = passable_lines(data);
        passable_made = true;
      }
      if (passable.count(std::string(line)) == 0) {
        return "a control character drawn at a terminal";
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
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
