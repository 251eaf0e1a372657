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
struct tm;

namespace tessaview {

void format_uptime(std::int64_t seconds, std::span<char> out);  // "%dd %dh %dm"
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
void fill_date_time(const struct ::tm& local, sys_info& info);
void capitalise_first(std::span<char> text);  // a-z only
// The text up to its first newline.
std::string_view first_line(std::string_view text);
std::int32_t sum_package_counts(std::string_view output);
void fill_ip_local(const struct ::ifaddrs* list, std::span<char> out);
bool is_ip_address(std::string_view text);

// Removes, in place, what a terminal could take for a control: bytes below
// 0x20 and 0x7F, U+0080 to U+009F written in UTF-8 (C2 80 to C2 9F), and any
// byte 0x80 to 0x9F that is not part of a well-formed UTF-8 sequence (an
// 8-bit CSI). Every other byte stays, ill-formed UTF-8 above 0x9F included.
void strip_controls(std::span<char> text);
// The same over every text field of the record.
void strip_controls(sys_info& info);

}  // namespace tessaview
