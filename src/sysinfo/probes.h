// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The probes that fill sys_info, one small function per fact family, named
// after what it fills. Each keeps its fallback; the reading is in
// system_io.h, the parsing in parsers.h, the package count in packages.h
// and the display forms in format.h,
// so tests feed the parsers text and point the probes at a fixture tree
// through `root` and at stub commands through PATH.
#pragma once

#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// Probes, in the order of the collection's table (kProbeSteps, fields.h).

void probe_user(sys_info& info);
void probe_host(sys_info& info);
void probe_os_release(sys_info& info, std::string_view root);
void probe_kernel(sys_info& info);
void probe_uptime_and_memory(sys_info& info);  // one sysinfo call for both
void probe_shell(sys_info& info);
void probe_locale(sys_info& info);
void probe_cpu(sys_info& info, std::string_view root);
void probe_cores(sys_info& info);
void probe_cpu_freq(sys_info& info, std::string_view root);
void probe_host_model(sys_info& info, std::string_view root);
void probe_disk(sys_info& info, std::string_view root);
void probe_disk_fs(sys_info& info);
void probe_desktop(sys_info& info);  // desktop, window manager, display server
void probe_terminal(sys_info& info);
void probe_gpu(sys_info& info, std::string_view root);
void probe_theme(sys_info& info);
void probe_font(sys_info& info);
void probe_packages(sys_info& info, std::string_view root);
void probe_battery(sys_info& info, std::string_view root);
void probe_date_time(sys_info& info);
void probe_ip_local(sys_info& info);
void probe_dns(sys_info& info, std::string_view root);
void probe_wifi(sys_info& info);
void probe_ip_public(sys_info& info);

// The public-address endpoint, asked over HTTPS with a 2-second limit.
inline constexpr std::string_view kPublicAddressEndpoint = "https://api.ipify.org";

}  // namespace tessaview
