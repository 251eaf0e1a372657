#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture in the README: the built program's
# default output in a real terminal (tmux), captured with its escapes,
# turned into HTML by aha and photographed by headless Chromium.
# Needs Debian's tmux, aha, chromium and fonts-dejavu-core.
# Usage: docs/make_screenshot.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$top/build}")/tessaview
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
for tool in tmux aha chromium; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
socket=tessaview-screenshot-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/run"
ln -s "$top/logos" "$work/run/logos"
# The first run writes the default template; the picture is of the second.
(cd "$work/run" && "$program" >/dev/null)

columns=96
rows=30
tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
  "cd '$work/run' && '$program'; tmux -L '$socket' wait-for -S shown; sleep 60"
tmux -L "$socket" set-option -g status off
tmux -L "$socket" wait-for shown
tmux -L "$socket" capture-pane -e -p -t 0 >"$work/pane.ans"

# Trailing blank lines make no part of the picture.
lines=$(awk 'NF { last = NR } END { print last }' "$work/pane.ans")
head -n "$lines" "$work/pane.ans" |
  aha --black --title "tessaview" >"$work/pane.html"
# aha writes a bare <pre>; give it a terminal's font and margins.
sed -i 's|</head>|<style>body { margin: 0; padding: 12px 16px; } pre { margin: 0;\
 font: 15px/1.25 "DejaVu Sans Mono", monospace; }</style></head>|' "$work/pane.html"

width=$((columns * 9 + 32))
height=$((lines * 19 + 24))
sandbox=()
# Chromium's sandbox cannot start as root; only then is it switched off.
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium "${sandbox[@]}" --headless --disable-gpu --no-first-run --hide-scrollbars \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --window-size="$width,$height" \
  --screenshot="$top/docs/screenshot.png" "file://$work/pane.html" 2>/dev/null
echo "wrote $top/docs/screenshot.png ($width x $height)"
