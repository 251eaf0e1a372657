#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Makes docs/screenshot.png, the picture in the README: the built program's
# default output in a real terminal (tmux), captured with its escapes,
# turned into HTML by aha and photographed by headless Chromium.
# Needs Debian's tmux, aha, chromium and fonts-dejavu-core.
# Usage: docs/make_screenshot.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/docs/lib.sh"
find_program "${1:-}"
need_tools tmux aha chromium

work=$(mktemp -d)
socket=tessaview-screenshot-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/run"
ln -s "$top/logos" "$work/run/logos"
# The first run writes the default template; the picture is of the second.
(cd "$work/run" && "$program" >/dev/null)

columns=96
rows=30
capture_run "$socket" "$columns" "$rows" "$work/run" "$work/pane.ans"

lines=$(shown_lines "$work/pane.ans")
head -n "$lines" "$work/pane.ans" |
  aha --black --title "tessaview" >"$work/pane.html"
# aha writes a bare <pre>; give it a terminal's font and margins.
sed -i 's|</head>|<style>body { margin: 0; padding: 12px 16px; } pre { margin: 0;\
 font: 15px/1.25 "DejaVu Sans Mono", monospace; }</style></head>|' "$work/pane.html"

width=$((columns * 9 + 32))
height=$((lines * 19 + 24))
photograph "$work/pane.html" "$top/docs/screenshot.png" "$width" "$height"
echo "wrote $top/docs/screenshot.png ($width x $height)"
