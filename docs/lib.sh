# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Shared by the scripts in docs/ that photograph the built program in a real
# terminal: tmux runs it on the demonstration machine (docs/demo/run),
# capture-pane keeps its escapes, aha turns them into HTML and headless
# Chromium takes the picture. Source it under `set -eu` after setting $top.

# Sets $program to the tessaview built in BUILD_DIR (default: build/ at the
# top of the clone), or stops.
find_program() {
  program=$(realpath "${1:-$top/build}")/tessaview
  [ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
}

# need_tools TOOL...: stops unless each is installed. Chromium is found by
# either of its names and kept in $browser.
need_tools() {
  local tool
  for tool in "$@"; do
    if [ "$tool" = chromium ]; then
      browser=$(command -v chromium || command -v chromium-browser) ||
        { echo "chromium is not installed (scripts/setup --docs)" >&2; exit 1; }
      continue
    fi
    command -v "$tool" >/dev/null ||
      { echo "$tool is not installed (scripts/setup --docs)" >&2; exit 1; }
  done
}

# quoted TEXT: TEXT as one word of a shell command.
quoted() {
  printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

# demo_machine WORK: makes ready the demonstration machine that every
# picture shows: in WORK, its PATH (the stubs of docs/demo/bin, and the few
# real tools that the program's commands pipe through; no curl) and
# docs/demo/kernel.c built into a library. Stops when this machine cannot
# make the namespaces, since a picture would show its own facts then.
demo_machine() {
  local work=$1 tool real
  demo_bin=$work/demo-bin
  demo_socket=$work/tmux
  demo_library=$work/demo-kernel.so
  mkdir -p "$demo_bin"
  cp "$top"/docs/demo/bin/* "$demo_bin/"
  for tool in cat grep head tr wc; do
    real=$(command -v "$tool") || { echo "$tool is not installed" >&2; exit 1; }
    ln -s "$real" "$demo_bin/$tool"
  done
  cc -shared -fPIC -O2 -o "$demo_library" "$top/docs/demo/kernel.c" -ldl
  # As another user than root, a user namespace of its own gives the rights.
  demo_unshare=(unshare --mount --uts --net)
  [ "$(id -u)" -eq 0 ] || demo_unshare=(unshare --user --map-root-user --mount --uts --net)
  "${demo_unshare[@]}" true 2>/dev/null || {
    echo "'${demo_unshare[*]}' does not work here: the pictures need private mount," \
      "UTS and network namespaces (as root, or with user namespaces)" >&2
    exit 1
  }
}

# capture_run COLUMNS ROWS DIR OUT [OS_RELEASE]: runs the program on the
# demonstration machine in DIR, in a tmux terminal of COLUMNS x ROWS on a
# server of its own (its socket in demo_machine's WORK), and writes what the
# screen shows, with its escapes, to OUT. OS_RELEASE (by default
# docs/demo/etc/os-release) is the machine's /etc/os-release. The server is
# stopped afterwards. A run that fails (a fixture that could not be laid)
# stops the script with what the screen showed.
capture_run() {
  local columns=$1 rows=$2 dir=$3 out=$4
  local os_release=${5:-$top/docs/demo/etc/os-release} run word socket=$demo_socket
  run="cd $(quoted "$dir") &&"
  for word in "${demo_unshare[@]}" /bin/sh "$top/docs/demo/run" "$demo_bin" "$demo_library" \
    "$os_release" "$program"; do
    run="$run $(quoted "$word")"
  done
  rm -f "$out.status"
  # tmux starts the command with $SHELL: the user's login shell may be none.
  SHELL=/bin/sh tmux -S "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
    "$run; echo \$? >$(quoted "$out.status"); tmux -S $(quoted "$socket") wait-for -S shown; sleep 60"
  tmux -S "$socket" set-option -g status off
  tmux -S "$socket" wait-for shown
  # -N keeps the spaces at a line's end, which show where they have a
  # background colour (a colour bar's last box).
  tmux -S "$socket" capture-pane -e -N -p -t 0 >"$out"
  tmux -S "$socket" kill-server
  [ "$(cat "$out.status")" = 0 ] || {
    echo "the program's run on the demonstration machine failed; its screen:" >&2
    head -n "$(shown_lines "$out")" "$out" | sed 's/\x1b\[[0-9;]*m//g' >&2
    exit 1
  }
}

# Lines up to the last one that shows anything: trailing blank lines make no
# part of a picture.
shown_lines() {
  awk 'NF { last = NR } END { print last + 0 }' "$1"
}

# chrome DIR ARGUMENT...: headless Chromium with a fresh profile in DIR (a
# temporary folder) and nothing that reaches the network on its own. Its
# home is DIR too, so that its crash reports and caches stay out of the
# user's.
chrome() {
  local dir=$1 sandbox=()
  shift
  # Chromium's sandbox cannot start as root; only then is it switched off.
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache \
    "$browser" "${sandbox[@]}" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --user-data-dir="$dir/profile" "$@" 2>/dev/null
}

# photograph HTML PNG MAX_WIDTH: the picture of the page, as wide as its
# #page element's content needs and as tall as the page. The page is laid out
# MAX_WIDTH pixels wide first; its flowing rows keep their breaks when the
# page is then narrowed to the widest of them. The palette that pngquant
# picks keeps the picture small.
photograph() {
  local html=$1 png=$2 max=$3 size width height
  local measure="<script>
const page = document.getElementById('page'), box = page.getBoundingClientRect();
let right = 0;
for (const item of page.querySelectorAll('.item'))
  right = Math.max(right, item.getBoundingClientRect().right - box.left);
const pad = parseFloat(getComputedStyle(page).paddingRight);
document.title = Math.ceil(right + pad) + ' ' + Math.ceil(box.height);
</script>"
  sed "s|<body>|<body style=\"width: ${max}px\">|; s|</body>|${measure//$'\n'/ }</body>|" \
    "$html" >"$html.measure.html"
  size=$(chrome "$(dirname "$html")" --window-size="$max,1000" --dump-dom \
    "file://$html.measure.html" | sed -n 's|.*<title>\([0-9]* [0-9]*\)</title>.*|\1|p')
  read -r width height <<<"$size"
  [ -n "${height:-}" ] || { echo "could not lay out $html" >&2; exit 1; }
  sed -i "s|<body>|<body style=\"width: ${width}px\">|" "$html"
  chrome "$(dirname "$html")" --window-size="$width,$height" --screenshot="$html.png" \
    "file://$html" >/dev/null
  pngquant --force --strip --speed 1 --output "$png" 256 "$html.png"
  echo "wrote $png ($width x $height)"
}
