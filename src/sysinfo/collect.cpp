// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/collect.h"

#include "sysinfo/parsers.h"
#include "sysinfo/probes.h"
#include "sysinfo/system_io.h"

namespace tessaview {

// One pass, in a fixed order: each probe, and each command it runs, ends
// before the next begins, and the network is asked last. The commands not
// asked for are skipped in place, so those that run keep their order.
void collect_sys_info(sys_info& info, command_set commands, std::string_view root) {
  use_safe_command_path();
  probe_user(info);
  probe_host(info);
  probe_os_release(info, root);
  probe_kernel(info);
  probe_uptime_and_memory(info);
  probe_session_env(info);
  probe_cpu(info, root);
  probe_cores(info);
  probe_cpu_freq(info, root);
  probe_host_model(info, root);
  probe_disk(info, root);
  if (commands & kDiskFsCommand) probe_disk_fs(info);
  probe_desktop_env(info);
  if (commands & kGpuCommand) probe_gpu(info, root);
  if (commands & kThemeCommand) probe_theme(info);
  if (commands & kFontCommand) probe_font(info);
  if (commands & kPackagesCommand) probe_packages(info, root);
  probe_battery(info, root);
  probe_date_time(info);
  probe_ip_local(info);
  probe_dns(info, root);
  if (commands & kWifiCommand) probe_wifi(info);
  if (commands & kIpPublicCommand) probe_ip_public(info);
  // Every text comes from outside the user's hands (a DHCP server names the
  // host, a hypervisor the CPU and the product): none may reach the terminal
  // as a control sequence.
  strip_controls(info);
}

}  // namespace tessaview
