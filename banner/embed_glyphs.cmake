# Turns banner/glyphs.bin and banner/modern_glyphs.bin, one after the other,
# into a C++ source that defines muntal::GlyphFont. Run by the build as:
#   cmake -DINPUT=glyphs.bin -DSYLLABLE_INPUT=modern_glyphs.bin -DFONT_HEADER=font.h
#         -DOUTPUT=glyph_font_data.cc -P embed_glyphs.cmake
cmake_minimum_required(VERSION 3.25)

# The glyph size and counts are read from banner/font.h, where the font's
# geometry is kept; a file of any other size is a broken font.
file(READ "${FONT_HEADER}" font_header)
foreach(name GlyphBytes GlyphCount OtherSyllableGlyphCount)
  if(NOT font_header MATCHES "inline constexpr int k${name} = ([0-9]+);")
    message(FATAL_ERROR "${FONT_HEADER}: no k${name}")
  endif()
  set(${name} ${CMAKE_MATCH_1})
endforeach()
set(glyph_bytes ${GlyphBytes})

set(hex "")
foreach(source "INPUT;GlyphCount" "SYLLABLE_INPUT;OtherSyllableGlyphCount")
  list(GET source 0 input_variable)
  list(GET source 1 count_name)
  set(input "${${input_variable}}")
  math(EXPR expected_size "${glyph_bytes} * ${${count_name}}")
  file(SIZE "${input}" actual_size)
  if(NOT actual_size EQUAL expected_size)
    message(FATAL_ERROR "${input}: ${actual_size} bytes, expected ${expected_size}")
  endif()
  file(READ "${input}" source_hex HEX)
  string(APPEND hex "${source_hex}")
endforeach()

# One glyph (two hex digits per byte) per line, then each byte as 0xNN.
math(EXPR glyph_digits "${glyph_bytes} * 2")
string(REPEAT "[0-9a-f]" ${glyph_digits} glyph_pattern)
string(REGEX REPLACE "(${glyph_pattern})" "    {{\\1}},\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from banner/glyphs.bin and banner/modern_glyphs.bin by\n"
  "// banner/embed_glyphs.cmake; do not edit.\n"
  "#include \"banner/font.h\"\n\n"
  "namespace muntal {\n\n"
  "const Glyph GlyphFont[kFontGlyphCount] = {\n${hex}};\n\n"
  "}  // namespace muntal\n")
# Only touch the output when it changes, so that a re-run rebuilds nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
