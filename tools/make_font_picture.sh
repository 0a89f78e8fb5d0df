#!/usr/bin/env bash
# Makes doc/fonts.png for the README: the same words in three fonts side by
# side (the classic font, Baekmuk Gulim 16 from xfonts-baekmuk, NanumMyeongjo
# at 24 dots from fonts-nanum), each drawn by muntal's SVG form, placed in one
# SVG and turned into PNG by rsvg-convert (librsvg2-bin).
#
#     tools/make_font_picture.sh [MUNTAL]
set -euo pipefail
cd "$(dirname "$0")/.."
muntal=${1:-build/muntal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
words='한글 Seoul'
fonts=("--font=classic" "--font=gulim16" "--font=NanumMyeongjo --size=24")
margin=6
x=$margin
parts=""
height=0
for f in "${fonts[@]}"; do
  # shellcheck disable=SC2086
  LC_ALL=C.UTF-8 "$muntal" $f --latin --format=svg --color=#1a3c8c -w 256 "$words" >"$work/part.svg"
  w=$(sed -n 's/.*viewBox="0 0 \([0-9]*\) \([0-9]*\)".*/\1/p' "$work/part.svg" | head -1)
  h=$(sed -n 's/.*viewBox="0 0 \([0-9]*\) \([0-9]*\)".*/\2/p' "$work/part.svg" | head -1)
  inner=$(sed -e '1d' -e 's/<svg [^>]*>/<svg x="'"$x"'" y="'"$margin"'" width="'"$w"'" height="'"$h"'" viewBox="0 0 '"$w $h"'">/' "$work/part.svg")
  parts+="$inner"$'\n'
  x=$((x + w + 20))
  ((h > height)) && height=$h
done
width=$((x - 20 + margin))
height=$((height + 2 * margin))
{
  echo "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 $width $height\" width=\"$((width * 4))\" height=\"$((height * 4))\">"
  echo "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>"
  printf '%s' "$parts"
  echo "</svg>"
} >"$work/all.svg"
rsvg-convert "$work/all.svg" -o doc/fonts.png
echo "doc/fonts.png: ${width}x${height} dots"
