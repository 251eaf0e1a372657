#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Follows the README's steps for one folder of template and drawings, as a
# user who owns nothing of the installed tree: installs under a staging
# DESTDIR, then runs the shell blocks of that README section, with the
# installed paths pointed at the stage, as nobody (when run as root) or as
# the user running the test, with a HOME of its own. Checks that the folder
# ends up as the README says, that the program installed in the stage finds
# the shipped logos beside itself with no link in the folder, and that a
# logo the user redrew replaces the shipped one of its name.
# Usage: folder_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# temp_dir and keep_install_manifest, shared with CI.
# shellcheck source=tests/support/shell_support.sh
. "$source/tests/support/shell_support.sh"
temp_dir work
# shellcheck disable=SC2154 # temp_dir has set work
keep_install_manifest "$build" "$work"
# The user must reach the stage and the stubs.
chmod 755 "$work"
stage=$work/stage
root=$stage/usr
logos=$root/share/tessaview/logos
home=$work/home
folder=$home/.config/tessaview

fail() {
  echo "folder_test: $*" >&2
  [ ! -s "$work/log" ] || sed 's/^/  | /' "$work/log" >&2
  exit 1
}

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

# The section's shell blocks, in order, with the installed paths pointed at
# the stage.
steps=$(awk '/^## One folder/ { on = 1; next }
             /^## / { on = 0 }
             on && /^```sh$/ { block = 1; next }
             on && /^```$/ { block = 0; next }
             block' "$source/README.md" | sed "s#/usr/share/#$root/share/#g")
if grep -q '^ln -s ' <<<"$steps"; then fail "the README's folder section still links the logos"; fi

# No curl: the program must not reach the network.
mkdir -p "$work/bin" "$home/elsewhere"
printf '#!/bin/sh\nexit 7\n' >"$work/bin/curl"
chmod 755 "$work/bin/curl"
# A cross build's program runs under its emulator (TESSAVIEW_EMULATOR,
# words): a tessaview first on PATH hands the installed one to it.
read -ra emulator <<<"${TESSAVIEW_EMULATOR:-}"
if ((${#emulator[@]})); then
  emulator[0]=$(command -v "${emulator[0]}") || fail "no emulator ${emulator[0]}"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${emulator[*]}" "$root/bin/tessaview" >"$work/bin/tessaview"
  chmod 755 "$work/bin/tessaview"
fi

if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody: "$home"
  as_user=(setpriv --reuid "$(id -u nobody)" --regid "$(id -g nobody)" --clear-groups)
  who=nobody
else
  as_user=()
  who=$(id -un)
fi
as_user() {
  "${as_user[@]}" env -i HOME="$home" PATH="$work/bin:$root/bin:/usr/bin:/bin" sh -euc "$1" \
    >>"$work/log" 2>&1
}

as_user "$steps
cd ~/elsewhere && tessaview >~/elsewhere.out" || fail "the README's steps failed"

for size in "" _small; do
  cmp -s "$logos/generic$size.txt" "$folder/logos/mydistro$size.txt" ||
    fail "logos/mydistro$size.txt is not a copy of the generic one"
done
left=$(ls -A "$folder/logos")
[ "$left" = "$(printf 'mydistro.txt\nmydistro_small.txt')" ] ||
  fail "logos/ holds more than the user's drawings: $left"
cmp -s "$source/examples/background.conf" "$folder/tessaview.conf" ||
  fail "tessaview.conf is not the example copied over it"
[ ! -e "$home/elsewhere/tessaview.conf" ] || fail "the shell function wrote a template elsewhere"
[ -s "$home/elsewhere.out" ] || fail "the shell function's run printed nothing"
# With no link in the folder, the program shows this machine's shipped logo
# from beside itself in the stage; a drawing of the user's under that name
# replaces it. Where that cannot be seen, the test says why and exits 77,
# which ctest reports as a skip.
# shellcheck source=/dev/null # the machine's own file
id=$(. /etc/os-release 2>/dev/null && echo "${ID:-}")
unseen=
if [ -z "$id" ] || [ ! -f "$logos/$id.txt" ]; then
  unseen="no logo is shipped for this machine's ID '$id'"
else
  first=$(grep -m 1 '[^ ]' "$logos/$id.txt" | sed 's/ *$//')
  if [ -n "${TESSAVIEW_EMULATOR_RUNS_LOADER:-}" ] && [ "$TESSAVIEW_EMULATOR_RUNS_LOADER" != OFF ]; then
    unseen="the emulator runs the target's loader, so /proc/self/exe names the loader, not the staged program"
  else
    grep -qF -- "$first" "$home/elsewhere.out" || fail "the output lacks the shipped $id logo"
  fi
  as_user "cd ~/.config/tessaview && cp $logos/$id.txt logos/ && echo my-own-drawing >logos/$id.txt &&
    tessaview >~/redrawn.out" || fail "redrawing a shipped logo failed"
  grep -qF my-own-drawing "$home/redrawn.out" || fail "the user's drawing does not show"
  if grep -qF -- "$first" "$home/redrawn.out"; then fail "the shipped $id logo still shows"; fi
  cmp -s "$source/logos/$id.txt" "$logos/$id.txt" || fail "the installed logo changed"
fi
echo "folder_test: the README's folder steps work as $who"
if [ -n "$unseen" ]; then
  echo "folder_test: the shipped logo beside the program is not checked: $unseen"
  exit 77
fi
