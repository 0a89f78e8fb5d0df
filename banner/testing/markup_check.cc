// The well-formedness check of the page and image forms.
#include "banner/testing/markup_check.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"

namespace muntal {

namespace {

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '-' || c == '_' || c == '.';
}

// A character a page or an image may hold: XML's characters less the C1
// controls and the noncharacters, which HTML refuses.
bool allowed(uint32_t c) {
  // Of the controls below 0x20 only tab and line feed pass; a carriage return is refused.
  if (c < 0x20) return c == '\t' || c == '\n';
  if (c >= 0x7F && c <= 0x9F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  // The mask catches the last two code points of every plane, such as U+FFFE and U+1FFFF.
  return (c & 0xFFFE) != 0xFFFE && c <= 0x10FFFF;
}

// A cursor over the document: run() picks tag() or text() by the byte at `at`, and each returns an
// empty string after moving `at` past what it accepted, or a fault message. The names in `open`
// are views into `doc`, so the document must outlive the checker.
struct Checker {
  std::string_view doc;
  bool html;
  size_t at = 0;
  // Names of the elements still open, innermost last.
  std::vector<std::string_view> open;
  bool rooted = false;  // the first element was opened

  std::string fault(const std::string& what) const {
    return what + " at byte " + std::to_string(at);
  }

  // A reference at `at` ("&"): its length, or 0.
  size_t reference() const {
    // Any other name, such as "&nbsp;", counts as a bare "&", for HTML too.
    static constexpr std::string_view kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    std::string_view rest = doc.substr(at);
    for (std::string_view r : kNamed) {
      if (rest.substr(0, r.size()) == r) return r.size();
    }
    if (rest.size() < 4 || rest[1] != '#') return 0;
    size_t i = 2;
    uint32_t value = 0;
    // The bound on i admits at most eight digits, so the value can't overflow 32 bits. A ninth
    // digit stands where the ";" must be and fails below.
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10) {
      value = value * 10 + static_cast<uint32_t>(rest[i] - '0');
      ++i;
    }
    // Only decimal references pass, since an "x" after "#" leaves i at 2. The character named must
    // itself be allowed, so "&#0;" is refused while "&#39;" gives length 5.
    if (i == 2 || i >= rest.size() || rest[i] != ';' || !allowed(value)) return 0;
    return i + 1;
  }

  // The character data up to the next "<": characters and references.
  std::string text() {
    while (at < doc.size() && doc[at] != '<') {
      unsigned char c = static_cast<unsigned char>(doc[at]);
      if (c == '&') {
        size_t n = reference();
        if (n == 0) return fault("a bare '&'");
        at += n;
        continue;
      }
      if (c == '>') return fault("a bare '>'");
      uint32_t code_point = c;
      int n = 1;
      if (c >= 0x80) {
        n = utf8_sequence_length(doc.data() + at, static_cast<long>(doc.size() - at));
        if (n == 0) return fault("a byte that is no UTF-8");
        code_point = utf8_decode(doc.data() + at, n);
      }
      if (!allowed(code_point)) return fault("character U+" + hex(code_point));
      at += static_cast<size_t>(n);
    }
    return {};
  }

  static std::string hex(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", v);
    return buffer;
  }

  // A tag at `at` ("<").
  std::string tag() {
    std::string_view rest = doc.substr(at);
    if (rest.substr(0, 5) == "<?xml") {
      size_t end = rest.find("?>");
      // The declaration counts only as the very first bytes; even a line feed before it is a
      // fault.
      if (at != 0 || end == std::string_view::npos) return fault("a misplaced declaration");
      at += end + 2;
      return {};
    }
    if (rest.substr(0, 9) == "<!DOCTYPE") {
      size_t end = rest.find('>');
      if (end == std::string_view::npos) return fault("an open DOCTYPE");
      at += end + 1;
      return {};
    }
    bool closing = rest.size() > 1 && rest[1] == '/';
    size_t i = closing ? 2 : 1;
    size_t name_start = i;
    while (i < rest.size() && name_char(rest[i])) ++i;
    std::string_view name = rest.substr(name_start, i - name_start);
    if (name.empty()) return fault("a bare '<'");
    if (closing) {
      if (i >= rest.size() || rest[i] != '>') return fault("a broken end tag");
      // An end tag must name the innermost open element: in "<a><b></a>" the last tag is a fault
      // because b is still open.
      if (open.empty() || open.back() != name) {
        std::string what = "an end tag of ";
        what.append(name);
        what += open.empty() ? " with nothing open" : " where another is open";
        return fault(what);
      }
      open.pop_back();
      at += i + 1;
      return {};
    }
    // Attributes: name="value", the value without "<" and with references.
    for (;;) {
      while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\n')) ++i;
      if (i >= rest.size()) return fault("an open tag");
      if (rest[i] == '>' || (rest[i] == '/' && i + 1 < rest.size() && rest[i + 1] == '>')) break;
      size_t attribute_start = i;
      while (i < rest.size() && name_char(rest[i])) ++i;
      // The "=" must follow the name directly and a double quote must follow that; single quotes
      // and attributes without a value are refused.
      if (i == attribute_start || i + 1 >= rest.size() || rest[i] != '=' || rest[i + 1] != '"') {
        return fault("a broken attribute");
      }
      size_t end = rest.find('"', i + 2);
      if (end == std::string_view::npos) return fault("an open attribute value");
      std::string_view value = rest.substr(i + 2, end - i - 2);
      if (value.find('<') != std::string_view::npos) return fault("'<' in an attribute value");
      i = end + 1;
    }
    bool empty = rest[i] == '/';
    // The attribute loop left i on ">" or on the "/" of "/>", so one or two more bytes end the
    // tag.
    at += i + (empty ? 2 : 1);
    if (!empty && !(html && name == "meta")) open.push_back(name);
    // Set for an element closed in its own tag too, so "<svg/>" counts as a complete root.
    rooted = true;
    return {};
  }

  // Each pass either moves `at` forward or returns a fault, so the loop ends.
  std::string run() {
    while (at < doc.size()) {
      std::string f = doc[at] == '<' ? tag() : text();
      if (!f.empty()) return f;
      // Once the root is closed, an XML document is settled here. HTML skips this, since a
      // fragment may have several elements side by side.
      if (!html && rooted && open.empty()) {
        // After the root element only white space may follow.
        for (size_t i = at; i < doc.size(); ++i) {
          // Only line feeds are accepted after the root; `at` is moved so that the fault names the
          // offending byte.
          if (doc[i] != '\n') {
            at = i;
            return fault("content after the root element");
          }
        }
        return {};
      }
    }
    // Reached at the end of the document, so the fault gives its length as the offset and names
    // the innermost open element.
    if (!open.empty()) {
      std::string what = "an element not closed: ";
      what.append(open.back());
      return fault(what);
    }
    return {};
  }
};

}  // namespace

std::string markup_fault(std::string_view document, bool html) {
  Checker checker{document, html, 0, {}, false};
  return checker.run();
}

}  // namespace muntal
