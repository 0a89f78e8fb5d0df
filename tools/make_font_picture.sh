#!/usr/bin/env bash
# Makes the README's pictures of installed fonts, each the same words in a
# few fonts side by side, drawn by muntal's SVG form, placed in one SVG and
# turned into PNG by rsvg-convert (librsvg2-bin):
#   doc/fonts.png    the classic font, Baekmuk Gulim 16 (xfonts-baekmuk) and
#                    NanumMyeongjo at 24 dots (fonts-nanum)
#   doc/shaping.png  kerning, marks (e and a combining acute), Arabic joined
#                    and right to left, in NanumGothic and NanumMyeongjo at
#                    24 dots, each set as the font's advances and kerning say
#
#     tools/make_font_picture.sh [MUNTAL]
set -euo pipefail
cd "$(dirname "$0")/.."
muntal=${1:-build/muntal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
margin=6

# picture OUTPUT WORDS FONT_OPTIONS...
picture() {
  local out=$1 words=$2
  shift 2
  local x=$margin parts="" height=0 f w h inner
  for f in "$@"; do
    # shellcheck disable=SC2086
    LC_ALL=C.UTF-8 "$muntal" $f --latin --format=svg --color=#1a3c8c -w 256 "$words" >"$work/part.svg"
    w=$(sed -n 's/.*viewBox="0 0 \([0-9]*\) \([0-9]*\)".*/\1/p' "$work/part.svg" | head -1)
    h=$(sed -n 's/.*viewBox="0 0 \([0-9]*\) \([0-9]*\)".*/\2/p' "$work/part.svg" | head -1)
    inner=$(sed -e '1d' -e 's/<svg [^>]*>/<svg x="'"$x"'" y="'"$margin"'" width="'"$w"'" height="'"$h"'" viewBox="0 0 '"$w $h"'">/' "$work/part.svg")
    parts+="$inner"$'\n'
    x=$((x + w + 20))
    ((h > height)) && height=$h
  done
  local width=$((x - 20 + margin))
  height=$((height + 2 * margin))
  {
    echo "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 $width $height\" width=\"$((width * 4))\" height=\"$((height * 4))\">"
    echo "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>"
    printf '%s' "$parts"
    echo "</svg>"
  } >"$work/all.svg"
  rsvg-convert "$work/all.svg" -o "$out"
  echo "$out: ${width}x${height} dots"
}

picture doc/fonts.png '한글 Seoul' "--font=classic" "--font=gulim16" "--font=NanumMyeongjo --size=24"
picture doc/shaping.png $'AVATAR To cafe\xcc\x81 سلام' "--font=NanumGothic --size=24" \
  "--font=NanumMyeongjo --size=24"
