// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/collect.h"

#include "sysinfo/control_filter.h"
#include "sysinfo/probes.h"
#include "sysinfo/system_io.h"

namespace tessaview {

namespace {

// A probe that reads no file, in the table's one shape.
template <void (*probe)(sys_info&)>
void without_root(sys_info& info, std::string_view) {
  probe(info);
}

constexpr probe_step kProbeSteps[] = {
    {without_root<probe_user>, kNoCommands},
    {without_root<probe_host>, kNoCommands},
    {probe_os_release, kNoCommands},
    {without_root<probe_kernel>, kNoCommands},
    {without_root<probe_uptime_and_memory>, kNoCommands},
    {without_root<probe_shell>, kNoCommands},
    {without_root<probe_locale>, kNoCommands},
    {probe_cpu, kNoCommands},
    {without_root<probe_cores>, kNoCommands},
    {probe_cpu_freq, kNoCommands},
    {probe_host_model, kNoCommands},
    {probe_disk, kNoCommands},
    {without_root<probe_disk_fs>, kDiskFsCommand},
    {without_root<probe_desktop>, kNoCommands},
    {without_root<probe_terminal>, kNoCommands},
    {probe_gpu, kGpuCommand},
    {without_root<probe_theme>, kThemeCommand},
    {without_root<probe_font>, kFontCommand},
    {probe_packages, kPackagesCommand},
    {probe_battery, kNoCommands},
    {without_root<probe_date_time>, kNoCommands},
    {without_root<probe_ip_local>, kNoCommands},
    {probe_dns, kNoCommands},
    {without_root<probe_wifi>, kWifiCommand},
    {without_root<probe_ip_public>, kIpPublicCommand},
};

}  // namespace

std::span<const probe_step> collection_probes() { return kProbeSteps; }

// The commands not asked for are skipped in place, so those that run keep
// their order.
void collect_sys_info(sys_info& info, command_set commands, std::string_view root) {
  use_safe_command_path();
  for (const probe_step& step : kProbeSteps) {
    if (step.command == kNoCommands || (commands & step.command) != 0) step.fill(info, root);
  }
  // Every text comes from outside the user's hands (a DHCP server names the
  // host, a hypervisor the CPU and the product): none may reach the terminal
  // as a control sequence.
  strip_controls(info);
}

}  // namespace tessaview
