#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Times the program's start-up: `tessaview help` loads and relocates the
# program and its shared libraries, prints the help and ends, with no
# collection, so it measures what linking changes. Give two builds to
# compare them (needs hyperfine).
# Usage: bench/startup.sh [PROGRAM...]   (default: build/tessaview)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
programs=("$@")
((${#programs[@]})) || programs=(build/tessaview)
commands=()
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
  commands+=("$(realpath "$program") help")
done
# No shell between hyperfine and the program (-N): its start-up would swamp
# the program's.
hyperfine -N --warmup 100 --runs 2000 --output=null "${commands[@]}"
