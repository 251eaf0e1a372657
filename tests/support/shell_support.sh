# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# The steps that the shell tests of tests/program/ (the install and folder
# tests) share with the CI stages, which take them through .ci/lib.sh.
# Sourced by a bash script that runs under set -euo pipefail; it defines
# functions, and makes command substitutions stop at a failure as the rest
# of the script does (inherit_errexit). Messages start with the script's
# name.

shopt -s inherit_errexit
ci_name=${0##*/}
ci_name=${ci_name%.sh}

fail() {
  echo "$ci_name: $*" >&2
  exit 1
}

# --- on exit: the commands given to at_exit run whenever the script ends
# (at its end, at exit, at a failure under set -e or at a signal), the last
# given first. A command that fails turns a successful exit into a failure.
ci_exit_actions=()
ci_on_exit() {
  local ci_status=$? ci_i
  for ((ci_i = ${#ci_exit_actions[@]} - 1; ci_i >= 0; ci_i--)); do
    eval "${ci_exit_actions[ci_i]}" || {
      echo "$ci_name: on exit, '${ci_exit_actions[ci_i]}' failed" >&2
      ((ci_status)) || ci_status=1
    }
  done
  exit "$ci_status"
}
at_exit() {
  if ((${#ci_exit_actions[@]} == 0)); then
    trap ci_on_exit EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
  fi
  ci_exit_actions+=("$1")
}

# Makes a temporary directory, puts its path in the variable named $1 and
# removes it when the script ends (rm -rf never follows a symbolic link).
temp_dir() {
  local dir
  dir=$(mktemp -d) || fail "cannot make a temporary directory"
  printf -v "$1" %s "$dir"
  at_exit "rm -rf -- '$dir'"
}

# Puts the build tree $1's install_manifest.txt back as it is now (or takes
# it away, when there is none) when the script ends: an install rewrites it
# with the paths it staged, as if installed there, and removing by that list
# must never name files a test installed. $2 is a temporary directory of the
# script's, which holds the copy.
keep_install_manifest() {
  local manifest=$1/install_manifest.txt kept=$2/manifest.before
  if [ -f "$manifest" ]; then
    cp -p "$manifest" "$kept"
    at_exit "cp -p -- '$kept' '$manifest'"
  else
    at_exit "rm -f -- '$manifest'"
  fi
}

# Runs an installed or packaged program once in a new directory $1, with
# logos/ a link to $2 (none when empty), on a PATH without commands (no
# curl: no network) and a bare environment. The rest is the command: the
# program, or an emulator's words and then the program; its first word is
# looked up on this script's PATH. The run must exit 0, write nothing to
# standard error, and write its template and output ($1/out).
run_once() {
  local dir=$1 logos=$2
  shift 2
  local words=("$@")
  words[0]=$(command -v "${words[0]}") || fail "no program '$1'"
  mkdir -p "$dir/bin"
  [ -z "$logos" ] || ln -s "$logos" "$dir/logos"
  local status=0
  (cd "$dir" && exec env -i HOME="$dir" PATH="$dir/bin" "${words[@]}" >out 2>err) || status=$?
  ((status == 0)) || fail "'${words[*]}' exited with status $status"
  if [ -s "$dir/err" ]; then
    fail "'${words[*]}' wrote to standard error: $(head -c 2000 "$dir/err")"
  fi
  [ -s "$dir/tessaview.conf" ] || fail "'${words[*]}' wrote no template"
  [ -s "$dir/out" ] || fail "'${words[*]}' printed nothing"
}

# Prints each relative link of the Markdown file $1 (a picture's or a
# page's, without its #anchor), once: the files that must lie beside it
# where it is installed. It fails when there is none.
readme_links() {
  local links
  links=$(grep -o -E '\]\([^)#][^) ]*\)' "$1" | sed -E 's/^\]\(//; s/\)$//; s/#.*$//' |
    grep -v -E '^[A-Za-z][A-Za-z0-9+.-]*:' | sort -u) || fail "$1 has no relative link"
  printf '%s\n' "$links"
}
