// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The one pass over the system that fills the record.
#pragma once

#include <span>
#include <string_view>

#include "sysinfo/fields.h"
#include "sysinfo/sys_info.h"

namespace tessaview {

// Every probe, in the order the collection runs them (kProbeSteps).
std::span<const probe_step> collection_probes();

// Fills every field of `info` that comes from a file, a kernel call or the
// environment, and of the command-backed facts those in `commands`; the
// others are not looked for and keep what the record held. A field whose
// source fails takes its fixed fallback. Never fails, reports nothing. Every
// file read is `root` joined with its absolute path: the program uses "/",
// tests a fixture tree.
void collect_sys_info(sys_info& info, command_set commands = kAllCommands,
                      std::string_view root = "/");

}  // namespace tessaview
