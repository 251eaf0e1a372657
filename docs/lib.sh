# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Shared by the scripts in docs/ that photograph the built program in a real
# terminal: tmux runs it, capture-pane keeps its escapes, aha turns them into
# HTML and headless Chromium takes the picture. Source it under `set -eu`.

# Sets $program to the tessaview built in BUILD_DIR (default: build/ at the
# top of the clone), or stops.
find_program() {
  program=$(realpath "${1:-$top/build}")/tessaview
  [ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
}

# capture_run SOCKET COLUMNS ROWS DIR OUT: runs the program in DIR in a tmux
# terminal of COLUMNS x ROWS on its own server SOCKET, and writes what the
# screen shows, with its escapes, to OUT. The server is stopped afterwards.
capture_run() {
  local socket=$1 columns=$2 rows=$3 dir=$4 out=$5
  tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
    "cd '$dir' && '$program'; tmux -L '$socket' wait-for -S shown; sleep 60"
  tmux -L "$socket" set-option -g status off
  tmux -L "$socket" wait-for shown
  tmux -L "$socket" capture-pane -e -p -t 0 >"$out"
  tmux -L "$socket" kill-server
}

# Lines up to the last one that shows anything: trailing blank lines make no
# part of a picture.
shown_lines() {
  awk 'NF { last = NR } END { print last + 0 }' "$1"
}

# photograph HTML PNG WIDTH HEIGHT: headless Chromium's picture of the page,
# in a window of WIDTH x HEIGHT pixels, with a fresh profile made in the
# page's own (temporary) folder.
photograph() {
  local sandbox=()
  # Chromium's sandbox cannot start as root; only then is it switched off.
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  chromium "${sandbox[@]}" --headless --disable-gpu --no-first-run --hide-scrollbars \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$(dirname "$1")/profile" --window-size="$3,$4" \
    --screenshot="$2" "file://$1" 2>/dev/null
}
