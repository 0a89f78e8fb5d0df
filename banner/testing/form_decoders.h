// Test support: every output form's decoder, by the form's name, so that a
// test can read every row of the forms' table (banner/output_form.h) back
// into the text form, and a form without a decoder is found.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace muntal {

// What a form's output reads back as, against the text form's output on the
// same input.
enum class DecodedAs {
  text,     // the text form, byte for byte
  markup,   // the text form as markup holds it (banner/output_form.h, append_escaped)
  compact,  // the text form's glyphs and texts, in order, in blocks of its own cells
  picture,  // the text form's picture of dots, the text as markup holds it
  dots,     // the text form's picture of dots, without its text
};

struct FormDecoder {
  const char* name;  // the form's, as in the forms' table
  DecodedAs as;
  // For text, markup and compact: the output as text.
  std::string (*to_text)(std::string_view output);
  // For picture and dots: one string per row of dots, a dot as "@".
  std::vector<std::string> (*to_picture)(std::string_view output);
  // For text: the text form's output as this form writes its text (the
  // codes it does not pass through), or null for as it is.
  std::string (*as_written)(std::string_view text) = nullptr;
};

std::span<const FormDecoder> form_decoders();

// The decoder of the form named `name`, or null.
const FormDecoder* find_form_decoder(std::string_view name);

}  // namespace muntal
