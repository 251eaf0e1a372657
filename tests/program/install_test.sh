#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Installs the build tree under a staging DESTDIR and a chosen prefix, and
# checks what lands there: the program runs and loads the C library alone,
# the man page is clean roff that names the installed paths, and the logos,
# examples and the files the README links (NEWS.md, its pictures) are all
# there.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# fail, temp_dir, keep_install_manifest, readme_links and run_once, shared
# with CI.
# shellcheck source=tests/support/shell_support.sh
. "$source/tests/support/shell_support.sh"
temp_dir work
# shellcheck disable=SC2154 # temp_dir has set work
keep_install_manifest "$build" "$work"
manifest=$build/install_manifest.txt
prefix=/opt/tessaview-test
stage=$work/stage
root=$stage$prefix

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$root/bin/tessaview" ] || fail "bin/tessaview is missing"
man_page=$root/share/man/man1/tessaview.1
[ -f "$man_page" ] || fail "share/man/man1/tessaview.1 is missing"
[ -f "$root/share/doc/tessaview/README.md" ] || fail "the README is missing"
for logo in "$source"/logos/*.txt; do
  cmp -s "$logo" "$root/share/tessaview/logos/${logo##*/}" || fail "logo ${logo##*/} differs"
done
for example in "$source"/examples/*.conf; do
  cmp -s "$example" "$root/share/doc/tessaview/examples/${example##*/}" ||
    fail "example ${example##*/} differs"
done
# The README's relative links (NEWS.md, its pictures in docs/) hold where
# it is installed: each leads to the same file there.
links=$(readme_links "$source/README.md")
grep -qx NEWS.md <<<"$links" || fail "the README does not link NEWS.md"
grep -q '^docs/.*\.png$' <<<"$links" || fail "the README links no picture"
while IFS= read -r link; do
  cmp -s "$source/$link" "$root/share/doc/tessaview/$link" ||
    fail "the README's link $link does not lead to the same file where it is installed"
done <<<"$links"
# Nothing of the staging directory may leak into what is installed.
leak=0
grep -rqF -- "$stage" "$root/share" || leak=$?
case $leak in
  0) fail "the staging directory shows in installed files" ;;
  1) ;;
  *) fail "grep cannot read the installed files" ;;
esac
grep -qF "$prefix/share/tessaview/logos" "$man_page" || fail "the man page does not name the logos"
if grep -q '@[A-Z_]*@' "$man_page"; then fail "the man page holds an unreplaced variable"; fi
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$man_page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns: $warnings"
else
  echo "install_test: groff not installed, man page not checked with it"
fi

# The installed program once, on a PATH without commands, with the installed
# logos: no network, no error. A cross build runs it under its emulator
# (TESSAVIEW_EMULATOR, words).
read -ra emulator <<<"${TESSAVIEW_EMULATOR:-}"
run_once "$work/run" "$root/share/tessaview/logos" "${emulator[@]}" "$root/bin/tessaview"
head -n 1 "$work/run/out" | grep -q "^Fichier de configuration 'tessaview.conf' " ||
  fail "the installed program did not print the notice"

# The C library is the one shared library the installed program loads (and
# its loader, which some architectures name too): nothing of the C++
# runtime. A sanitizer build links its runtimes and a static program needs
# none, so there the check cannot be made and the test skips once the
# rest has passed. nm reads the host's own architectures only; readelf
# shows the same versioned names for any.
program=$root/bin/tessaview
unchecked=
if grep -qx 'TESSAVIEW_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  unchecked="a sanitizer build links the sanitizers' runtimes"
elif ! command -v readelf >/dev/null; then
  unchecked="readelf is not installed"
elif ! readelf -l "$program" | grep -q 'Requesting program interpreter'; then
  unchecked="the program is static: it loads no shared library"
else
  loader=$(readelf -l "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p')
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  others=$(grep -v -x -e libc.so.6 -e "${loader##*/}" <<<"$needed" || (($? == 1)))
  if ! grep -qx libc.so.6 <<<"$needed" || [ -n "$others" ]; then
    fail "the program needs ${needed//$'\n'/ } instead of the C library alone"
  fi
  if ! symbols=$(nm -D "$program" 2>/dev/null); then
    symbols=$(readelf -W --dyn-syms "$program") || fail "readelf cannot read the program's symbols"
  fi
  [ -n "$symbols" ] || fail "the program shows no dynamic symbol"
  runtime=$(grep -e '@@*GLIBCXX_' -e '@@*CXXABI_' <<<"$symbols" || (($? == 1)))
  [ -z "$runtime" ] || fail "the program calls into the C++ runtime library: $runtime"
fi

# The README removes what an install wrote with the list it leaves behind.
# The list names the files as installed, without DESTDIR; every one must
# lie under the prefix before anything is removed from the stage.
[ -s "$manifest" ] || fail "the install wrote no manifest"
while IFS= read -r file; do
  case $file in
    "$prefix"/*) [ -f "$stage$file" ] || fail "the manifest names $file, which is not installed" ;;
    *) fail "the manifest names $file, outside the prefix" ;;
  esac
done <"$manifest"
sed "s#^#$stage#" "$manifest" | xargs -d '\n' rm -f --
left=$(find "$stage" ! -type d)
[ -z "$left" ] || fail "files left after removing those of the manifest: $left"
echo "install_test: installed under DESTDIR and prefix, all present, and removed again"
if [ -n "$unchecked" ]; then
  echo "install_test: the program's shared libraries are not checked: $unchecked"
  exit 77
fi
echo "install_test: the program loads the C library alone"
