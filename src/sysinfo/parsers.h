// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Pure functions from what the system gave (file text, command output,
// kernel structures) to the record's fields: tests feed them directly.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sysinfo/sys_info.h"

struct sysinfo;
struct statvfs;
struct ifaddrs;

namespace tessaview {

std::int64_t parse_cpu_freq_mhz(std::string_view khz_text);
// The CPU's name from /proc/cpuinfo text: its "model name" (x86, 32-bit
// ARM), else what other kernels write: arm64's implementer and part codes
// named from a table ("ARM Cortex-A55 + Cortex-A76"), ppc64's "cpu", s390x's
// "IBM/S390 <machine>", MIPS's "cpu model", RISC-V's "uarch" or its "isa" up
// to the first "_". Those are read from whole lines only: a last line
// without its newline is one the read bound cut. Empty when none is there.
void parse_cpu_name(std::string_view cpuinfo, std::span<char> out);
void fill_memory(const struct ::sysinfo& memory, sys_info& info);
void fill_disk(const struct ::statvfs& disk, sys_info& info);
// The text up to its first newline.
std::string_view first_line(std::string_view text);

// A firmware's stand-in for a product or board name it was never given
// ("To be filled by O.E.M."), whatever its case and with the blanks around
// it cut.
bool is_placeholder_model(std::string_view value);
void fill_ip_local(const struct ::ifaddrs* list, std::span<char> out);
bool is_ip_address(std::string_view text);

}  // namespace tessaview
