#include "sysinfo/sys_info.h"
#include "sysinfo/text.h"

namespace tessaview {

// Every field holds what its probe yields when the probe's source fails, so
// any template renders; the probes themselves replace these values one by one.
void collect_sys_info(sys_info& info) {
  copy_text(info.user, "unknown");
  copy_text(info.host, "");
  copy_text(info.os, "");
  copy_text(info.os_id, "");
  copy_text(info.kernel, "");
  copy_text(info.arch, "");
  copy_text(info.uptime, "0d 0h 0m");
  copy_text(info.shell, "unknown");
  copy_text(info.display_server, "Unknown");
  copy_text(info.locale, "Unknown");
  copy_text(info.cpu, "");
  info.cores = -1;
  info.cpu_max_freq = 0;
  copy_text(info.host_model, "Unknown");
  info.ram_total_mb = info.ram_used_mb = 0;
  info.swap_total_mb = info.swap_used_mb = 0;
  info.disk_total_mb = info.disk_used_mb = 0;
  copy_text(info.disk_fs, "");
  copy_text(info.de, "Unknown");
  copy_text(info.wm, info.de);
  copy_text(info.term, "Unknown");
  copy_text(info.gpu, "");
  copy_text(info.theme, "");
  copy_text(info.font, "");
  copy_text(info.packages, "0");
  copy_text(info.battery, "N/A");
  copy_text(info.bat_status, "N/A");
  copy_text(info.date, "");
  copy_text(info.time, "");
  copy_text(info.ip_local, "");
  copy_text(info.dns, "");
  copy_text(info.wifi, "");
  copy_text(info.ip_public, "");
}

}  // namespace tessaview
