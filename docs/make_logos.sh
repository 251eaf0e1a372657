#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Makes docs/logos.png, the gallery in the README: every logo in logos/, each
# drawn by the built program in a real terminal (tmux), captured with its
# escapes, turned into HTML by aha, set in a grid with its name over it and
# photographed by headless Chromium. The logos are found by name, so one added
# to logos/ is in the picture the next time this runs.
# Needs Debian's tmux, aha, chromium, fonts-dejavu-core and pngquant.
# Usage: docs/make_logos.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/docs/lib.sh"
find_program "${1:-}"
need_tools tmux aha chromium pngquant
export LC_COLLATE=C # the same order of logos on every machine

work=$(mktemp -d)
socket=tessaview-logos-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The program shows logos/<ID>.txt, with ID read from this machine's
# /etc/os-release as the program reads it: the first line that starts with
# the word ID, past blanks, '=', ':' and quotes, up to a quote or the line's
# end. Each logo is shown by a folder of its own whose logos/<ID>.txt (or
# <ID>_small.txt) is a link to it.
id=$(sed -n 's/^ID[[:blank:]=:"]\{1,\}\([^"]*\).*/\1/p' /etc/os-release 2>/dev/null |
  head -n 1 || true)

normal=()
small=()
for file in "$top"/logos/*.txt; do
  name=$(basename "$file" .txt)
  case $name in
    *_small) small+=("$name") ;;
    *) normal+=("$name") ;;
  esac
done
[ "${#normal[@]}" -gt 0 ] || { echo "no logos in $top/logos" >&2; exit 1; }

# A logo and its small variant share a colour; neighbours differ.
palette=("90,200,250" "120,220,120" "250,210,90" "230,130,230" "250,130,100" "150,170,255")
colour_of() {
  local base=${1%_small} i
  for i in "${!normal[@]}"; do
    [ "${normal[$i]}" = "$base" ] && { echo "${palette[i % ${#palette[@]}]}"; return; }
  done
  echo "${palette[0]}"
}

# tile_width NAME...: columns of the widest of these logos and their names.
tile_width() {
  { printf '%s\n' "$@"; (cd "$top/logos" && cat "${@/%/.txt}"); } |
    awk '{ if (length > w) w = length } END { print w + 0 }'
}
# tallest NAME...: lines of the tallest of these logos.
tallest() {
  (cd "$top/logos" && awk 'FNR == 1 { n = 0 } { if (++n > m) m = n } END { print m + 0 }' \
    "${@/%/.txt}")
}

# tiles TAG NAME...: one figure per logo, its name over the program's output
# under TAG.
tiles() {
  local tag=$1 name dir link lines
  shift
  for name in "$@"; do
    dir=$work/run/$name
    link=$id
    [ "$tag" = small_logo ] && link=${id}_small
    mkdir -p "$dir/logos"
    ln -s "$top/logos/$name.txt" "$dir/logos/$link.txt"
    # One line is enough: the program adds lines until the logo is whole.
    printf '{fg:%s}{%s}\n' "$(colour_of "$name")" "$tag" >"$dir/tessaview.conf"
    capture_run "$socket" "$columns" "$rows" "$dir" "$work/$name.ans"
    lines=$(shown_lines "$work/$name.ans")
    printf '<figure><figcaption>%s</figcaption><pre>' "$name"
    head -n "$lines" "$work/$name.ans" | aha --no-header
    printf '</pre></figure>\n'
  done
}

# Sizes in pixels: DejaVu Sans Mono's advance is 0.602 of its size.
font=14
line=17
advance=$(awk -v f="$font" 'BEGIN { print f * 0.602 }')
gap=28
pad=24
page=1760 # width of the grid, at most
normal_width=$(tile_width "${normal[@]}")
normal_lines=$(tallest "${normal[@]}")
small_width=0
small_lines=0
if [ "${#small[@]}" -gt 0 ]; then
  small_width=$(tile_width "${small[@]}")
  small_lines=$(tallest "${small[@]}")
fi
# The terminal: room for any logo, and a line for the colour's reset.
columns=$((2 + (normal_width > small_width ? normal_width : small_width)))
rows=$((2 + (normal_lines > small_lines ? normal_lines : small_lines)))

# per_row WIDTH ROOM: how many tiles of WIDTH columns fit in ROOM pixels.
per_row() {
  awk -v w="$1" -v a="$advance" -v g="$gap" -v p="$2" \
    'BEGIN { n = int((p + g) / (w * a + g)); print (n < 1 ? 1 : n) }'
}
normal_per_row=$(per_row "$normal_width" "$page")
grid_width=$(awk -v w="$normal_width" -v n="$normal_per_row" -v a="$advance" -v g="$gap" \
  'BEGIN { print int(n * (w * a + g) - g + 0.999) }')
small_per_row=$(per_row "$small_width" "$grid_width")
# grid_height TILES PER_ROW LINES: a heading, then rows of logo and caption.
grid_height() {
  local rows_of=$((($1 + $2 - 1) / $2))
  echo $((2 * line + rows_of * (($3 + 1) * line + gap)))
}
height=$((2 * pad + $(grid_height "${#normal[@]}" "$normal_per_row" "$normal_lines")))
[ "${#small[@]}" -gt 0 ] &&
  height=$((height + $(grid_height "${#small[@]}" "$small_per_row" "$small_lines")))
width=$((grid_width + 2 * pad))

{
  cat <<EOF
<!DOCTYPE html><html><head><meta charset="utf-8"><title>tessaview logos</title><style>
body { margin: 0; padding: ${pad}px; background: #000; color: #ccc;
  font: ${font}px/${line}px "DejaVu Sans Mono", monospace; }
h2 { font: inherit; height: $((2 * line))px; margin: 0; color: #fff; }
.grid { display: grid; gap: 0 ${gap}px; justify-content: start; }
figure { margin: 0 0 ${gap}px; }
pre { margin: 0; font: inherit; }
figcaption { height: ${line}px; color: #fff; }
.normal { grid-template-columns: repeat($normal_per_row, ${normal_width}ch); }
.normal pre { height: $((normal_lines * line))px; }
.small { grid-template-columns: repeat($small_per_row, ${small_width}ch); }
.small pre { height: $((small_lines * line))px; }
</style></head><body>
<h2>{logo}: logos/&lt;ID&gt;.txt</h2>
<div class="grid normal">
EOF
  tiles logo "${normal[@]}"
  echo '</div>'
  if [ "${#small[@]}" -gt 0 ]; then
    echo '<h2>{small_logo}: logos/&lt;ID&gt;_small.txt</h2>'
    echo '<div class="grid small">'
    tiles small_logo "${small[@]}"
    echo '</div>'
  fi
  echo '</body></html>'
} >"$work/logos.html"

photograph "$work/logos.html" "$work/logos.png" "$width" "$height"
# Text on black needs few colours: a palette keeps the picture small.
pngquant --force --strip --output "$top/docs/logos.png" 32 "$work/logos.png"
echo "wrote $top/docs/logos.png ($width x $height, ${#normal[@]} logos, ${#small[@]} small)"
