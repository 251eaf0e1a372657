# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# The steps that the CI stages (and the install and folder tests of
# tests/program/) share.
# Sourced by a bash script that runs under set -euo pipefail; it defines
# functions, and makes command substitutions stop at a failure as the rest
# of the script does (inherit_errexit). Messages start with the script's
# name.
#
# bash ignores set -e inside anything run as a condition (if, while, ||,
# &&, !), down to the functions and subshells it calls: a check written as
# `[ a ] && [ b ]` stops nothing, and neither does a function called as
# `f || ...`. Each check here fails on its own, and part runs a piece of a
# stage outside any condition.
#
# The CI run sets CI=true: there a part that cannot run here fails (not_run)
# instead of being left out of the count.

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

# Installs the Debian packages named that are not installed for this
# machine's architecture (or for all); they stay. dpkg-query prints a line
# for each architecture the package has, once the cross stage has added
# others.
need_packages() {
  local package missing=() native found
  native=$(dpkg --print-architecture)
  for package in "$@"; do
    # dpkg-query fails for a package it has never seen.
    found=$(dpkg-query -W -f '${Architecture} ${db:Status-Status}\n' "$package" 2>/dev/null) || found=
    if ! grep -q -x -e "$native installed" -e "all installed" <<<"$found"; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "$ci_name: installing ${missing[*]}"
  apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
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

# --- parts of a stage, each passed or failed; the stage goes on after a
# failing one and summarize counts them.
ci_passed=()
ci_failed=()
passed() { ci_passed+=("$1"); }
failed() { ci_failed+=("$1"); }

# The part named $1 cannot run on this machine, for the reason $2: outside
# the CI run it is only said so; with CI=true it fails, since the CI
# machine is set up by the stages themselves and has what every part needs.
ci_not_run=()
not_run() {
  if [ "${CI:-}" = true ]; then
    failed "$1"
    echo "$ci_name: $1: FAILED: did not run ($2), and CI=true wants every part run"
  else
    ci_not_run+=("$1")
    echo "$ci_name: $1: not run: $2"
  fi
}

# Runs the rest of the line as the part named $1, in a subshell of its own
# where set -e stops it at its first failing command. Never call it as a
# condition: set -e would be off inside the part. Its locals are prefixed,
# since the part sees them (bash scopes locals dynamically).
part() {
  local ci_part=$1 ci_started=$SECONDS ci_status=0
  shift
  ("$@") &
  wait "$!" || ci_status=$?
  if ((ci_status == 0)); then
    passed "$ci_part"
    echo "$ci_name: $ci_part: passed in $((SECONDS - ci_started)) s"
  else
    failed "$ci_part"
    echo "$ci_name: $ci_part: FAILED (status $ci_status) in $((SECONDS - ci_started)) s"
  fi
}

# Prints how many parts passed and failed, naming those that failed, and
# fails if any did.
summarize() {
  local line="$ci_name: ${#ci_passed[@]} passed, ${#ci_failed[@]} failed"
  if ((${#ci_failed[@]})); then
    line+=" ($(printf '%s; ' "${ci_failed[@]}")"
    line="${line%; })"
  fi
  if ((${#ci_not_run[@]})); then
    line+=", ${#ci_not_run[@]} not run ($(printf '%s; ' "${ci_not_run[@]}")"
    line="${line%; })"
  fi
  echo "$line"
  ((${#ci_failed[@]} == 0))
}

# --- skipped tests. A stage that runs tests lists the skips it expects in
# one array, each entry 'NAME | REASON': NAME a pattern of the whole test
# name and REASON one of the whole reason the test prints (bash patterns,
# extended ones included: `@(a|b)`, `*`). Any other test that did not run
# fails the stage, and so does an entry that no test matched (the test now
# runs: the entry goes).
#
# check_skips LABEL OUTPUT LOG [ENTRY]...: LABEL names the run in messages,
# OUTPUT holds what one ctest run printed (its closing list of the tests
# that did not run), LOG is that run's Testing/Temporary/LastTest.log (each
# test's own output, where a GoogleTest skip prints its reason). It fails
# when OUTPUT has no ctest summary: then no test ran.
check_skips() {
  local label=$1 output=$2 log=$3
  shift 3
  local entries=("$@") name how reason i pattern want skipped=0
  local -A reasons=() used=()
  local unexpected=() unused=()
  grep -q -E '^[0-9]+% tests passed' "$output" || fail "$label: no ctest summary in $output: the tests did not run"
  if [ -f "$log" ]; then
    while IFS=$'\t' read -r name reason; do
      reasons[$name]=$reason
    done < <(skip_reasons "$log")
  fi
  while IFS=$'\t' read -r name how; do
    if [ "$how" = Disabled ]; then
      reason=disabled
    else
      reason=${reasons[$name]:-"(${how,,}, with no reason printed)"}
    fi
    for i in "${!entries[@]}"; do
      pattern=${entries[i]%% | *}
      want=${entries[i]#* | }
      # shellcheck disable=SC2053 # the entry's two halves are patterns
      if [[ $name == $pattern && $reason == $want ]]; then
        used[$i]=1
        skipped=$((skipped + 1))
        echo "$ci_name: $label: expected skip: $name: $reason"
        continue 2
      fi
    done
    unexpected+=("$name: $reason")
  done < <(sed -n -E '/^The following tests did not run:$/,/^$/s/^\t *[0-9]+ - (.*) \(([^()]*)\)$/\1\t\2/p' \
    "$output")
  for i in "${!entries[@]}"; do
    [ -n "${used[$i]:-}" ] || unused+=("${entries[i]}")
  done
  for i in "${unexpected[@]}"; do
    echo "$ci_name: $label: skipped, and not on the list of expected skips: $i" >&2
  done
  for i in "${unused[@]}"; do
    echo "$ci_name: $label: on the list of expected skips, but no test skipped so: $i" >&2
  done
  ((${#unexpected[@]} + ${#unused[@]} == 0)) || fail "$label: the skips are not the ones expected"
  if ((skipped)); then
    echo "$ci_name: $label: every test ran but $skipped, which skipped as expected"
  else
    echo "$ci_name: $label: every test ran, none skipped"
  fi
}

# Each test of a LastTest.log that did not pass over, a tab and the reason
# it gave: a GoogleTest skip's lines between "...: Skipped" and
# "[  SKIPPED ]", joined; for any other test its last line of output.
skip_reasons() {
  awk '
    /^[0-9]+\/[0-9]+ Testing: / {
      name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
      reading = 0; given = 0; last = ""; next
    }
    name == "" { next }
    /<end of output>$/ {
      if (!given && last != "") print name "\t" last
      name = ""; next
    }
    reading && /^\[  SKIPPED \] / { print name "\t" reason; reading = 0; given = 1; next }
    reading { if ($0 != "") reason = reason (reason == "" ? "" : " ") $0; next }
    /: Skipped$/ { reading = 1; reason = ""; next }
    $0 != "" && !/^-+$/ && $0 != "Output:" { last = $0 }
  ' "$1"
}
