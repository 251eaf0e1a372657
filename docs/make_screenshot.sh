#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Makes docs/screenshot.png, the picture at the top of the README: the built
# program's default output on the demonstration machine (docs/demo) in a
# real terminal (tmux), captured with its escapes, turned into HTML by aha
# and photographed by headless Chromium.
# Needs what `scripts/setup --docs` installs: tmux, aha, chromium, pngquant
# and the DejaVu fonts.
# Usage: docs/make_screenshot.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/docs/lib.sh"
find_program "${1:-}"
need_tools tmux aha chromium pngquant cc unshare

work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
demo_machine "$work"
mkdir "$work/run"
ln -s "$top/logos" "$work/run/logos"
# The first run writes the default template; the picture is of the second.
capture_run 120 40 "$work/run" "$work/first.ans"
capture_run 120 40 "$work/run" "$work/pane.ans"

{
  cat <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>tessaview</title><style>
body { margin: 0; background: #000; color: #ccc; }
#page { padding: 12px 16px; }
pre { display: inline-block; margin: 0; font: 15px/19px "DejaVu Sans Mono", monospace; }
</style></head><body><div id="page"><pre class="item">
EOF
  head -n "$(shown_lines "$work/pane.ans")" "$work/pane.ans" | aha --no-header
  echo '</pre></div></body></html>'
} >"$work/pane.html"
photograph "$work/pane.html" "$top/docs/screenshot.png" 1920
