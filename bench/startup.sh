#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Times the program's start-up, in two cases: `tessaview help` loads and
# relocates the program and its shared libraries, prints the help and ends,
# with no collection, so it measures what linking changes; a run of a
# template that names no command-backed fact (`{user}@{host} {os} {kernel}
# {uptime} {ram}`) adds the collection from files and kernel calls and the
# rendering. Given several programs (the glibc build and the static one,
# say), each case times them all in one hyperfine run, which prints how
# many times faster the fastest is than each other. Needs hyperfine.
# Usage: bench/startup.sh [PROGRAM...]   (default: build/tessaview)
#   bench/startup.sh build/tessaview build-static/tessaview
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
programs=("$@")
((${#programs[@]})) || programs=(build/tessaview)
paths=()
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
  paths+=("$(realpath "$program")")
done
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
printf '%s\n' '{user}@{host} {os} {kernel} {uptime} {ram}' >"$work/tessaview.conf"
cd "$work"
for case in help template; do
  commands=()
  for path in "${paths[@]}"; do
    if [ "$case" = help ]; then
      commands+=("$path help")
    else
      commands+=("$path")
    fi
  done
  echo "== $case"
  # No shell between hyperfine and the program (-N): its start-up would swamp
  # the program's.
  hyperfine -N --warmup 100 --runs 2000 --output=null "${commands[@]}"
done
