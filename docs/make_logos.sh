#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

# Makes docs/logos.png and docs/logos-2.png, the gallery in the README (the
# first and second half of the IDs): every logo in logos/ with its small
# variant beside it, each drawn by the built program in a real
# terminal (tmux) on the demonstration machine (docs/demo) with the
# distribution's ID in its os-release, captured with its escapes, turned into
# HTML by aha, labelled with the ID and the distribution's name, set in rows
# as tall as their tallest logo and photographed by headless Chromium.
# The logos are found by name; each needs its row in the table below.
# Needs what `scripts/setup --docs` installs: tmux, aha, chromium, pngquant
# and the DejaVu fonts.
# Usage: docs/make_logos.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/docs/lib.sh"
find_program "${1:-}"
need_tools tmux aha chromium pngquant cc unshare

# Each distribution by its os-release ID: its name and its brand colour
# (R,G,B). The gallery lightens a colour that is too dark to read on black
# (readable_colour below).
distributions='
alinux|Alibaba Cloud Linux|255,106,0
almalinux|AlmaLinux|36,194,255
alpine|Alpine Linux|43,149,211
altlinux|ALT Linux|250,180,40
amzn|Amazon Linux|255,153,0
anolis|Anolis OS|255,122,46
aosc|AOSC OS|82,160,230
arch|Arch Linux|23,147,209
archarm|Arch Linux ARM|23,147,209
archcraft|Archcraft|47,128,237
artix|Artix Linux|16,160,204
astra|Astra Linux|40,130,220
aurora|Aurora|126,98,224
azurelinux|Azure Linux|30,145,230
bazzite|Bazzite|160,96,234
blackarch|BlackArch Linux|204,0,0
blendos|blendOS|125,90,220
bluefin|Bluefin|62,128,230
cachyos|CachyOS|0,204,170
centos|CentOS|190,80,160
chimera|Chimera Linux|232,72,85
chimeraos|ChimeraOS|0,176,146
clear-linux-os|Clear Linux OS|40,140,230
cloudlinux|CloudLinux OS|0,151,215
coreelec|CoreELEC|0,164,222
cumulus-linux|NVIDIA Cumulus Linux|118,185,0
debian|Debian|215,10,83
deepin|deepin|44,167,248
devuan|Devuan GNU+Linux|150,130,210
elementary|elementary OS|100,186,255
endeavouros|EndeavourOS|150,90,220
endless|Endless OS|236,88,68
exherbo|Exherbo|110,150,220
fedora|Fedora Linux|81,162,218
fedora-asahi-remix|Fedora Asahi Remix|250,110,90
flatcar|Flatcar Container Linux|43,165,224
garuda|Garuda Linux|180,110,255
generic|generic|220,220,220
gentoo|Gentoo|155,140,210
guix|Guix System|255,200,0
kali|Kali Linux|54,123,240
kaos|KaOS|80,140,230
kylin|Kylin|214,35,42
libreelec|LibreELEC|46,175,77
linuxmint|Linux Mint|135,207,62
mageia|Mageia|35,151,212
manjaro|Manjaro|53,191,92
manjaro-arm|Manjaro ARM|53,191,92
mariner|CBL-Mariner|0,164,239
miraclelinux|MIRACLE LINUX|230,0,18
neon|KDE neon|30,190,160
nitrux|Nitrux|0,150,210
nixos|NixOS|126,186,228
nobara|Nobara|200,200,210
ol|Oracle Linux|235,70,50
opencloudos|OpenCloudOS|41,121,255
openEuler|openEuler|60,110,235
openkylin|openKylin|0,122,204
openmandriva|OpenMandriva Lx|64,165,232
opensuse|openSUSE|115,186,37
opensuse-leap|openSUSE Leap|115,186,37
opensuse-microos|openSUSE MicroOS|53,185,171
opensuse-tumbleweed|openSUSE Tumbleweed|115,186,37
openwrt|OpenWrt|0,181,226
osmc|OSMC|23,57,74
pardus|Pardus|255,190,0
parrot|Parrot OS|5,200,220
pclinuxos|PCLinuxOS|48,107,178
photon|Photon OS|0,150,214
pika|Pika OS|244,180,0
pop|Pop!_OS|72,185,199
postmarketos|postmarketOS|40,190,60
pureos|PureOS|130,200,90
qubes|Qubes OS|56,116,216
raspbian|Raspberry Pi OS|220,35,85
rebornos|RebornOS|46,134,222
rhel|Red Hat Enterprise Linux|238,0,0
rocky|Rocky Linux|16,185,129
sailfishos|Sailfish OS|0,168,224
slackware|Slackware|95,125,190
sled|SUSE Linux Enterprise Desktop|48,186,120
sles|SUSE Linux Enterprise Server|48,186,120
sles_sap|SUSE Linux Enterprise Server for SAP Applications|48,186,120
solus|Solus|82,148,226
steamos|SteamOS|26,159,255
suse|SUSE|48,186,120
sysrescue|SystemRescue|222,40,40
tails|Tails|86,52,124
tencentos|TencentOS Server|0,110,255
trisquel|Trisquel GNU/Linux|0,100,180
ubuntu|Ubuntu|233,84,32
ubuntu-core|Ubuntu Core|233,84,32
ultramarine|Ultramarine Linux|80,110,255
uos|UnionTech OS|0,129,255
vanilla|Vanilla OS|255,193,7
virtuozzo|Virtuozzo|0,107,182
void|Void Linux|90,160,120
wolfi|Wolfi|120,90,240
xerolinux|XeroLinux|138,43,226
zorin|Zorin OS|21,166,240
'

work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
demo_machine "$work"

# lines FILE, columns FILE: a logo's height and width (0 for a missing file).
lines() { [ -f "$1" ] && awk 'END { print NR }' "$1" || echo 0; }
columns() { [ -f "$1" ] && awk '{ if (length > w) w = length } END { print w + 0 }' "$1" || echo 0; }
html() { sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g'; }

# readable_colour R,G,B: the colour mixed with white in steps of 5 % until
# its contrast ratio against black, by WCAG's formula (relative luminance L,
# ratio (L + 0.05) / 0.05), is at least 4.5:1; the colour itself when it
# already is. Stops when even the last step falls short.
readable_colour() {
  awk -F , '
    function linear(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
    function ratio(r, g, b) {
      return (0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b) + 0.05) / 0.05
    }
    {
      for (step = 0; step <= 20; step++) {
        r = int($1 + (255 - $1) * step / 20 + 0.5)
        g = int($2 + (255 - $2) * step / 20 + 0.5)
        b = int($3 + (255 - $3) * step / 20 + 0.5)
        if (ratio(r, g, b) >= 4.5) { printf "%d,%d,%d\n", r, g, b; exit }
      }
      exit 1
    }' <<<"$1" || { echo "colour $1 cannot reach a contrast of 4.5:1 on black" >&2; exit 1; }
}

# The IDs in the order of the alphabet, whatever their case.
ids=()
while IFS= read -r id; do ids+=("$id"); done < <(
  for file in "$top"/logos/*.txt; do basename "$file" .txt; done |
    grep -v '_small$' | LC_ALL=C sort -f
)
[ "${#ids[@]}" -gt 0 ] || { echo "no logos in $top/logos" >&2; exit 1; }

gap=4 # columns between a logo and its small one
for id in "${ids[@]}"; do
  row=$(awk -F '|' -v id="$id" '$1 == id { print; exit }' <<<"$distributions")
  [ -n "$row" ] || { echo "logos/$id.txt has no row in the table of $0" >&2; exit 1; }
  IFS='|' read -r _ name colour <<<"$row"
  colour=$(readable_colour "$colour")
  normal=$top/logos/$id.txt small=$top/logos/${id}_small.txt
  dir=$work/run/$id
  mkdir -p "$dir"
  ln -s "$top/logos" "$dir/logos"
  printf 'PRETTY_NAME="%s"\nID=%s\n' "$name" "$id" >"$dir/os-release"
  height=$(($(lines "$normal") > $(lines "$small") ? $(lines "$normal") : $(lines "$small")))
  # A line for each line of the taller logo: the lines the program adds
  # below a template continue only one of the two.
  for ((line = 0; line < height; line++)); do
    printf '{fg:%s}{logo}%*s{small_logo}\n' "$colour" "$gap" ''
  done >"$dir/tessaview.conf"
  # Room for both, and a line for the colour's reset.
  capture_run $(($(columns "$normal") + gap + $(columns "$small") + 2)) \
    $((height + 2)) "$dir" "$work/$id.ans" "$dir/os-release"
  {
    printf '<figure class="item"><figcaption><b>%s</b>  %s</figcaption><pre>' \
      "$(html <<<"$id")" "$(html <<<"$name")"
    head -n "$(shown_lines "$work/$id.ans")" "$work/$id.ans" | aha --no-header
    printf '</pre></figure>\n'
  } >"$work/$id.html"
done

# page PNG FIRST LAST: the picture of the logos from number FIRST to LAST.
page() {
  local png=$1 first=$2 last=$3 i
  {
    cat <<'EOF'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>tessaview logos</title><style>
body { margin: 0; background: #000; color: #999;
  font: 14px/17px "DejaVu Sans Mono", monospace; }
#page { padding: 24px; }
h2 { font: inherit; color: #fff; margin: 0 0 24px; }
.rows { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 28px 40px; }
figure { margin: 0; }
figcaption { margin-bottom: 6px; white-space: pre; }
figcaption b { color: #fff; }
pre { margin: 0; font: inherit; }
</style></head><body><div id="page">
EOF
    printf '<h2>%s to %s: {logo} and beside it {small_logo}, logos/&lt;ID&gt;.txt and' \
      "$(html <<<"${ids[first]}")" "$(html <<<"${ids[last]}")"
    echo ' logos/&lt;ID&gt;_small.txt</h2><div class="rows">'
    for ((i = first; i <= last; i++)); do cat "$work/${ids[i]}.html"; done
    echo '</div></div></body></html>'
  } >"$work/page.html"
  photograph "$work/page.html" "$png" 1920
}

# Two pictures of half the logos each: one of all would be too tall to read.
half=$(((${#ids[@]} + 1) / 2))
page "$top/docs/logos.png" 0 $((half - 1))
page "$top/docs/logos-2.png" "$half" $((${#ids[@]} - 1))
echo "${#ids[@]} logos, each beside its small one"
