# Turns banner/glyphs.bin into a C++ source that defines muntal::GlyphFont.
# Run by the build as: cmake -DINPUT=glyphs.bin -DOUTPUT=glyph_font_data.cc -P embed_glyphs.cmake
cmake_minimum_required(VERSION 3.25)

# 2611 glyphs of 18 bytes; a file of any other size is a broken font.
set(glyph_bytes 18)
set(glyph_count 2611)
math(EXPR expected_size "${glyph_bytes} * ${glyph_count}")
file(SIZE "${INPUT}" actual_size)
if(NOT actual_size EQUAL expected_size)
  message(FATAL_ERROR "${INPUT}: ${actual_size} bytes, expected ${expected_size}")
endif()

file(READ "${INPUT}" hex HEX)
# One glyph (36 hex digits) per line, then each byte as 0xNN.
string(REPEAT "[0-9a-f]" 36 glyph_pattern)
string(REGEX REPLACE "(${glyph_pattern})" "    {{\\1}},\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from banner/glyphs.bin by banner/embed_glyphs.cmake; do not edit.\n"
  "#include \"banner/font.h\"\n\n"
  "namespace muntal {\n\n"
  "const Glyph GlyphFont[kGlyphCount] = {\n${hex}};\n\n"
  "}  // namespace muntal\n")
# Only touch the output when it changes, so that a re-run rebuilds nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
