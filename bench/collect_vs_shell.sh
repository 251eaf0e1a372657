#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Times a whole run of the program against a shell script that runs the same
# seven commands one after another, each through `sh -c`: the collection
# should cost its commands and almost nothing more.
#
#   bench/collect_vs_shell.sh [path/to/tessaview]
#
# Needs hyperfine. Prints both medians and their ratio.
set -euo pipefail

binary=$(realpath "${1:-build/tessaview}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A first run writes the default template, so the timed runs only render it.
"$binary" >/dev/null

cat >commands.sh <<'SH'
sh -c 'findmnt -no FSTYPE / 2>/dev/null' >/dev/null
sh -c 'cat /sys/class/drm/card*/device/uevent 2>/dev/null | grep DRIVER | head -n 1' >/dev/null
sh -c "gsettings get org.gnome.desktop.interface gtk-theme 2>/dev/null | tr -d \"'\"" >/dev/null
sh -c "gsettings get org.gnome.desktop.interface font-name 2>/dev/null | tr -d \"'\"" >/dev/null
sh -c "ls /var/lib/dpkg/info 2>/dev/null | grep -c '.list\$' ; rpm -qa 2>/dev/null | wc -l" >/dev/null
sh -c 'iwgetid -r 2>/dev/null' >/dev/null
sh -c 'curl -s --max-time 2 https://api.ipify.org 2>/dev/null' >/dev/null
SH
if [ -d /var/lib/pacman/local ]; then
  # The program counts a pacman database itself and runs no package command.
  sed -i '/dpkg/d' commands.sh
fi

# Machine noise drifts over seconds, so the two commands take turns in
# short rounds and the medians are taken over every run of all rounds.
rounds=${ROUNDS:-10}
for round in $(seq "$rounds"); do
  for command in "$binary" "sh $work/commands.sh"; do
    hyperfine --warmup 2 --runs "${RUNS:-20}" -N --ignore-failure \
      --export-json "times-$round-${command##*/}.json" "$command" >/dev/null 2>&1
  done
done

python3 - "$binary" <<'PY'
import glob, json, statistics, sys
def median_ms(pattern):
    times = []
    for path in glob.glob(pattern):
        times += json.load(open(path))["results"][0]["times"]
    return statistics.median(times) * 1000
program = median_ms("times-*-" + sys.argv[1].rsplit("/", 1)[-1] + ".json")
shell = median_ms("times-*-commands.sh.json")
print(f"tessaview median:      {program:.2f} ms")
print(f"seven commands median: {shell:.2f} ms")
print(f"ratio:                 {program / shell:.3f}")
PY
