#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Makes docs/examples.png, the picture of the example templates in the
# README: each template of examples/ rendered by the built program on the
# demonstration machine (docs/demo) in a real terminal (tmux), captured with
# its escapes, turned into HTML by aha, captioned with its file name and
# photographed by headless Chromium.
# Needs what `scripts/setup --docs` installs: tmux, aha, chromium, pngquant
# and the DejaVu fonts.
# Usage: docs/make_examples.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/docs/lib.sh"
find_program "${1:-}"
need_tools tmux aha chromium pngquant cc unshare

# The examples in the order of the picture, each with what it shows.
examples='
minimal|aligned labels and values, no logo
small_logo|the small logo; a battery line only on a laptop
background|background colours: label boxes and colour bars
'

work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
demo_machine "$work"

{
  cat <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>tessaview examples</title><style>
body { margin: 0; background: #000; color: #999;
  font: 14px/17px "DejaVu Sans Mono", monospace; }
#page { padding: 24px; display: flex; flex-wrap: wrap; align-items: flex-start; gap: 32px 48px; }
figure { margin: 0; }
figcaption { margin-bottom: 10px; white-space: pre; }
figcaption b { color: #fff; }
pre { margin: 0; padding: 10px 14px; font: inherit; color: #ccc; background: #161616; }
</style></head><body><div id="page">
EOF
  while IFS='|' read -r name what; do
    [ -n "$name" ] || continue
    dir=$work/run/$name
    mkdir -p "$dir"
    ln -s "$top/logos" "$dir/logos"
    cp "$top/examples/$name.conf" "$dir/tessaview.conf"
    capture_run 120 40 "$dir" "$work/$name.ans"
    printf '<figure class="item"><figcaption><b>examples/%s.conf</b>  %s</figcaption><pre>' \
      "$name" "$what"
    head -n "$(shown_lines "$work/$name.ans")" "$work/$name.ans" | aha --no-header
    printf '</pre></figure>\n'
  done <<<"$examples"
  echo '</div></body></html>'
} >"$work/examples.html"

photograph "$work/examples.html" "$top/docs/examples.png" 1920
