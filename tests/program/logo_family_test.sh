#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Installs under a staging DESTDIR and runs the installed program in private
# mount namespaces, each with a fixture os-release laid over the system's:
# a system whose ID has no logo shows its family's (the first word of
# ID_LIKE that has one), an ID that differs from a shipped one by its case
# alone shows that one, each size on its own, and a logo in the folder for
# the family wins over the installed one. Each output is compared byte for
# byte with what the logo's file gives. Where no such namespace can be made
# (`unshare --mount` as root, `unshare --user --map-root-user --mount`
# otherwise), or the program cannot see the logos beside itself, it says
# why and exits 77, which ctest reports as a skip.
# Usage: logo_family_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# shellcheck source=tests/support/shell_support.sh
. "$source/tests/support/shell_support.sh"
temp_dir work
# shellcheck disable=SC2154 # temp_dir has set work
keep_install_manifest "$build" "$work"
stage=$work/stage
logos=$stage/usr/share/tessaview/logos

skip() {
  echo "logo_family_test: the logo chain is not checked: $*"
  exit 77
}

if [ -n "${TESSAVIEW_EMULATOR_RUNS_LOADER:-}" ] && [ "$TESSAVIEW_EMULATOR_RUNS_LOADER" != OFF ]; then
  skip "the emulator runs the target's loader, so /proc/self/exe names the loader, not the staged program"
fi
# The fixture os-release is laid over the system's in a private mount
# namespace. Only root can make one that sees the system's owners: in a user
# namespace root's directories, on the way to the installed logos too, are
# nobody's, and the program rightly refuses what lies below them.
[ "$(id -u)" -eq 0 ] || skip "needs root to lay a fixture os-release over the system's"
namespaces=(--mount)
if [ ! -e /etc/os-release ] && [ ! -e /usr/lib/os-release ]; then
  skip "no os-release here to lay the fixture over"
fi
/usr/bin/unshare "${namespaces[@]}" /bin/true 2>/dev/null ||
  skip "unshare ${namespaces[*]} does not work here"

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
# A cross build's program runs under its emulator (TESSAVIEW_EMULATOR, words).
read -ra emulator <<<"${TESSAVIEW_EMULATOR:-}"
if ((${#emulator[@]})); then
  emulator[0]=$(command -v "${emulator[0]}") || fail "no emulator ${emulator[0]}"
fi
# No command on PATH: a template of logo tags runs none.
mkdir "$work/bin"

# shows NAME OS_RELEASE TAG [FOLDER_LOGO]: runs the installed program in a
# new folder whose template is the one tag, with OS_RELEASE laid over the
# system's os-release files (Debian's /etc/os-release is a link to
# /usr/lib/os-release: the first mount lands on the target, the second on
# top of it) and FOLDER_LOGO, when given, as the folder's logos/debian.txt;
# leaves the output in $work/NAME.out.
shows() {
  local dir=$work/$1
  mkdir -p "$dir/logos"
  printf '%s' "$2" >"$dir/os-release"
  printf '%s\n' "$3" >"$dir/tessaview.conf"
  if [ $# -gt 3 ]; then printf '%s' "$4" >"$dir/logos/debian.txt"; fi
  # shellcheck disable=SC2016 # expanded by the inner shell
  /usr/bin/unshare "${namespaces[@]}" /bin/sh -c '
    fixture=$1 dir=$2 bin=$3
    shift 3
    for file in /etc/os-release /usr/lib/os-release; do
      if [ -e "$file" ]; then mount --bind "$fixture" "$file" || exit 1; fi
    done
    cd "$dir" && exec env -i PATH="$bin" HOME="$dir" "$@"' \
    sh "$dir/os-release" "$dir" "$work/bin" "${emulator[@]}" "$stage/usr/bin/tessaview" \
    >"$work/$1.out" 2>"$work/$1.err" || fail "$1: the program failed: $(cat "$work/$1.err")"
  [ ! -s "$work/$1.err" ] || fail "$1: the program wrote to standard error: $(cat "$work/$1.err")"
}

# drawn LOGO_FILE: what a template of one logo tag shows of that logo: each
# line filled with spaces to the widest (the logos are plain ASCII), the
# lines added below the template's own ending in the space of their
# "{align:L} ", then the closing reset. Without a file, the empty line.
drawn() {
  if [ -f "$1" ]; then
    LC_ALL=C awk '{ line[NR] = $0; if (length($0) > width) width = length($0) }
      END { for (i = 1; i <= NR; i++) {
              text = line[i]
              while (length(text) < width) text = text " "
              print text (i > 1 ? " " : "")
            } }' "$1"
  else
    echo
  fi
  printf '\033[0m'
}

# expect NAME LOGO_FILE: the run NAME showed that logo, exactly.
expect() {
  drawn "$2" >"$work/$1.expected"
  cmp -s "$work/$1.expected" "$work/$1.out" ||
    fail "$1: the output is not ${2##*/}'s logo: $(diff "$work/$1.expected" "$work/$1.out" | head -n 20)"
}

for size in "" _small; do
  tag='{logo}'
  [ -z "$size" ] || tag='{small_logo}'
  shows "id$size" $'ID=debian\n' "$tag"
  expect "id$size" "$logos/debian$size.txt"
  shows "family$size" $'PRETTY_NAME="Some Derivative"\nID=somederivative\nID_LIKE=debian\n' "$tag"
  expect "family$size" "$logos/debian$size.txt"
  shows "second_word$size" $'ID=somederivative\nID_LIKE="nothing ubuntu debian"\n' "$tag"
  expect "second_word$size" "$logos/ubuntu$size.txt"
  shows "lower_case$size" $'ID=Deepin\n' "$tag"
  expect "lower_case$size" "$logos/deepin$size.txt"
  shows "no_family$size" $'ID=somederivative\n' "$tag"
  expect "no_family$size" "$work/none"
done
shows folder_family $'ID=somederivative\nID_LIKE=debian\n' '{logo}' $'mine\nmy own debian\n'
expect folder_family "$work/folder_family/logos/debian.txt"

# A derivative with a logo of its own shows it, not its family's; until
# logos/tails.txt ships, Tails shows Debian's.
for size in "" _small; do
  tag='{logo}'
  [ -z "$size" ] || tag='{small_logo}'
  shows "tails$size" $'ID=tails\nID_LIKE=debian\n' "$tag"
  if [ -f "$logos/tails$size.txt" ]; then
    expect "tails$size" "$logos/tails$size.txt"
  else
    expect "tails$size" "$logos/debian$size.txt"
  fi
done
echo "logo_family_test: the installed program shows the logo of the ID, else of its family"
