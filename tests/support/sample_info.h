// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// A record with a value in every field, as a laptop with a GPU, swap and
// Wi-Fi would have it: shared by the tests and the benchmarks.
#pragma once

#include "common/text.h"
#include "sysinfo/sys_info.h"

namespace tessaview::testing {

// Every field is set over `blank`, so a test can tell a field left out.
inline sys_info sample_info(const sys_info& blank = {}) {
  sys_info info = blank;
  copy_text(info.user, "ada");
  copy_text(info.host, "engine");
  copy_text(info.os, "Debian GNU/Linux 12 (bookworm)");
  copy_text(info.os_id, "debian");
  copy_text(info.os_id_like, "");  // Debian derives from none
  copy_text(info.kernel, "6.1.0-18-amd64");
  copy_text(info.uptime, "1d 2h 3m");
  copy_text(info.arch, "x86_64");
  copy_text(info.shell, "/bin/bash");
  copy_text(info.cpu, "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz");
  copy_text(info.gpu, "I915");
  copy_text(info.de, "GNOME");
  copy_text(info.wm, "gnome");
  copy_text(info.term, "xterm-256color");
  copy_text(info.packages, "1843");
  info.cores = 8;
  info.cpu_max_freq = 4600;
  copy_text(info.host_model, "XPS 13 9380");
  copy_text(info.display_server, "wayland");
  copy_text(info.theme, "Adwaita");
  copy_text(info.font, "Cantarell 11");
  copy_text(info.locale, "fr_FR.UTF-8");
  copy_text(info.dns, "192.168.1.1");
  copy_text(info.wifi, "Maison");
  copy_text(info.ip_public, "203.0.113.7");
  copy_text(info.disk_fs, "ext4");
  info.ram_total_mb = 15731;
  info.ram_used_mb = 4321;
  info.swap_total_mb = 2047;
  info.swap_used_mb = 0;
  info.disk_total_mb = 467891;
  info.disk_used_mb = 123456;
  copy_text(info.battery, "85%");
  copy_text(info.bat_status, "Discharging");
  copy_text(info.date, "31/12/2026");
  copy_text(info.time, "23:59:58");
  copy_text(info.ip_local, "192.168.1.20 (wlan0)");
  return info;
}

}  // namespace tessaview::testing
