// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/collect.h"

#include "sysinfo/control_filter.h"
#include "sysinfo/system_io.h"

namespace tessaview {

std::span<const probe_step> collection_probes() { return kProbeSteps; }

// The commands not asked for are skipped in place, so those that run keep
// their order.
void collect_sys_info(sys_info& info, command_set commands, std::string_view root) {
  use_safe_command_path();
  for (const probe_step& step : kProbeSteps) {
    if (step_runs(step, commands)) step.fill(info, root);
  }
  // Every text comes from outside the user's hands (a DHCP server names the
  // host, a hypervisor the CPU and the product): none may reach the terminal
  // as a control sequence.
  strip_controls(info);
}

}  // namespace tessaview
