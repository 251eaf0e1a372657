// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The record of every fact a template can show, filled once per run.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace tessaview {

// Flat and pointer-free: filling it never allocates and reading it never
// fails. Texts are NUL-terminated; sizes are capacities in bytes with the
// terminator included. Amounts are whole MiB (1,048,576 bytes), cut toward
// zero. Each field has its row in kFields (fields.h), which says what
// fills it and what it holds when its source fails.
struct sys_info {
  char user[128];  // or kUnknownName
  char host[256];
  char os[256];    // os-release PRETTY_NAME
  char os_id[64];  // os-release ID; names the logo files
  // os-release ID_LIKE: the IDs of the distributions it derives from, the
  // closest first, separated by spaces; the logo falls back to them.
  char os_id_like[128];
  char kernel[128];
  char uptime[128];  // "%dd %dh %dm"
  char arch[128];
  char shell[128];  // $SHELL, or kUnknownName
  char cpu[256];
  char gpu[256];  // kernel driver name, first letter capitalised
  char de[128];
  char wm[128];
  char term[128];
  char packages[128];         // decimal count
  std::int64_t cores;         // -1 when the processor count cannot be had
  std::int64_t cpu_max_freq;  // MHz
  char host_model[128];
  char display_server[32];
  char theme[128];
  char font[128];
  char locale[64];
  char dns[64];
  char wifi[128];  // empty when not connected
  char ip_public[64];
  char disk_fs[32];
  std::uint64_t ram_total_mb;
  std::uint64_t ram_used_mb;
  std::uint64_t swap_total_mb;  // 0 means no swap
  std::uint64_t swap_used_mb;
  std::uint64_t disk_total_mb;
  std::uint64_t disk_used_mb;
  char battery[64];     // "85%", or kNotAvailable
  char bat_status[64];  // kernel's word, or kNotAvailable
  char date[64];        // "%02d/%02d/%04d", day/month/year
  char time[64];        // "%02d:%02d:%02d"
  char ip_local[128];   // "%s (%s)", address and interface
};

// The words shown for a fact that could not be had, each written here only.
// A name the system could not give (user, shell).
inline constexpr std::string_view kUnknownName = "unknown";
// A fact the system could not give: host model, desktop, window manager,
// display server, terminal, locale.
inline constexpr std::string_view kUnknown = "Unknown";
// A fact the machine does not have: battery and bat_status hold it without
// a battery, and {wifi} shows it without a network.
inline constexpr std::string_view kNotAvailable = "N/A";

// Whether the battery probe found one: it writes kNotAvailable otherwise.
inline bool has_battery(const sys_info& info) noexcept {
  return fixed_text(info.battery) != kNotAvailable;
}

}  // namespace tessaview
