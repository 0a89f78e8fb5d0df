// Test support: a small well-formedness check of the page and image forms,
// for the tests and the fuzzer, which cannot call xmllint on every case:
// every character one that XML may hold, every "&" a reference, every "<" a
// tag, quoted attributes, and elements closed in the order they were opened.
#pragma once

#include <string>
#include <string_view>

namespace muntal {

// What is wrong with `document` (with the byte offset where it was found), or
// the empty string when nothing is. `html`: the HTML page or fragment, where
// <meta> is an element without end tag; otherwise an XML document (SVG).
std::string markup_fault(std::string_view document, bool html);

}  // namespace muntal
