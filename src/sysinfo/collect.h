// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The one pass over the system that fills the record.
#pragma once

#include <span>
#include <string_view>

#include "sysinfo/sys_info.h"

namespace tessaview {

// The facts that only a shell command gives, one bit each. Each costs a
// process or more (milliseconds, and a network request for the public
// address), so a run starts only those its template names.
using command_set = unsigned;
inline constexpr command_set kNoCommands = 0;
inline constexpr command_set kDiskFsCommand = 1u << 0;
inline constexpr command_set kGpuCommand = 1u << 1;
inline constexpr command_set kThemeCommand = 1u << 2;
inline constexpr command_set kFontCommand = 1u << 3;
// The package databases and, without one, the package command.
inline constexpr command_set kPackagesCommand = 1u << 4;
inline constexpr command_set kWifiCommand = 1u << 5;
inline constexpr command_set kIpPublicCommand = 1u << 6;
inline constexpr command_set kAllCommands = (1u << 7) - 1;

// The name whose appearance in a template calls for each command. It is
// matched as plain text anywhere in a line, so "{if:gpu}", a name inside
// another tag and one in a hidden section all count: a command too many
// costs time, one too few would show an empty fact.
struct command_name {
  std::string_view name;
  command_set command;
};
inline constexpr command_name kCommandNames[] = {
    {"disk_fs", kDiskFsCommand},     {"gpu", kGpuCommand},           {"theme", kThemeCommand},
    {"font", kFontCommand},          {"packages", kPackagesCommand}, {"wifi", kWifiCommand},
    {"ip_public", kIpPublicCommand},
};

// One step of the collection: a probe, and the command that gates it
// (kNoCommands for a probe that runs none, and so always runs).
struct probe_step {
  void (*fill)(sys_info& info, std::string_view root);
  command_set command;
};

// Every probe, in the order the collection runs them: each, and each
// command it runs, ends before the next begins, and the network is asked
// last.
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
