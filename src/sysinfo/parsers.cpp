// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/parsers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "common/text.h"

namespace tessaview {

std::string_view first_line(std::string_view text) { return text_part(text, 0, text.find('\n')); }

void format_uptime(std::int64_t seconds, std::span<char> out) {
  text_builder(out)
      .add_int(seconds / 86400)
      .add("d ")
      .add_int(seconds % 86400 / 3600)
      .add("h ")
      .add_int(seconds % 3600 / 60)
      .add('m');
}

std::int64_t parse_cpu_freq_mhz(std::string_view khz_text) {
  return parse_leading_int(khz_text).value / 1000;
}

// The used amounts are taken in the kernel's units before scaling, so each
// is cut to whole MiB once.
void fill_memory(const struct sysinfo& memory, sys_info& info) {
  const std::uint64_t unit = memory.mem_unit;
  // A free amount above the total (a 32-bit program under qemu-user gets
  // both cut to 32 bits) counts as nothing used, never as a wrapped amount.
  const auto used = [](std::uint64_t total, std::uint64_t free) {
    return total > free ? total - free : 0;
  };
  info.ram_total_mb = (static_cast<std::uint64_t>(memory.totalram) * unit) >> 20;
  info.ram_used_mb = (used(memory.totalram, memory.freeram) * unit) >> 20;
  info.swap_total_mb = (static_cast<std::uint64_t>(memory.totalswap) * unit) >> 20;
  info.swap_used_mb = (used(memory.totalswap, memory.freeswap) * unit) >> 20;
}

// Blocks reserved for the superuser count as free (f_bfree, not f_bavail).
void fill_disk(const struct statvfs& disk, sys_info& info) {
  const std::uint64_t fragment = disk.f_frsize;
  info.disk_total_mb = (fragment * disk.f_blocks) >> 20;
  info.disk_used_mb = info.disk_total_mb - ((fragment * disk.f_bfree) >> 20);
}

void fill_date_time(const std::tm& local, sys_info& info) {
  text_builder(info.date)
      .add_int_padded(local.tm_mday, 2)
      .add('/')
      .add_int_padded(local.tm_mon + 1, 2)
      .add('/')
      .add_int_padded(static_cast<std::int64_t>(local.tm_year) + 1900, 4);
  text_builder(info.time)
      .add_int_padded(local.tm_hour, 2)
      .add(':')
      .add_int_padded(local.tm_min, 2)
      .add(':')
      .add_int_padded(local.tm_sec, 2);
}

void capitalise_first(std::span<char> text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
}

// Two lines: the dpkg count, then the rpm count; a missing, empty or
// unreadable line counts 0.
std::int32_t sum_package_counts(std::string_view output) {
  const std::string_view dpkg = first_line(output);
  const std::string_view rest = text_from(output, dpkg.size() + 1);
  const std::int64_t dpkg_count = std::max<std::int64_t>(0, parse_leading_int(dpkg).value);
  const std::int64_t rpm_count =
      std::max<std::int64_t>(0, parse_leading_int(first_line(rest)).value);
  const std::int64_t sum = dpkg_count > INT32_MAX - rpm_count ? INT32_MAX : dpkg_count + rpm_count;
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// The first IPv4 address other than 127.0.0.1, in list order, whatever the
// interface's flags: "address (interface)".
void fill_ip_local(const ifaddrs* list, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char address[INET_ADDRSTRLEN];
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (!inet_ntop(AF_INET, &ipv4->sin_addr, address, sizeof address)) continue;
    if (std::string_view(address) == "127.0.0.1") continue;
    text_builder(out).add(address).add(" (").add(entry->ifa_name ? entry->ifa_name : "").add(')');
    return;
  }
}

namespace {

auto byte_value(char ch) { return static_cast<unsigned char>(ch); }

// The length of the well-formed UTF-8 sequence that starts `text`, or 0
// when none does (a stray continuation byte, an overlong form, a surrogate,
// a sequence cut short).
std::size_t utf8_sequence_length(std::string_view text) {
  const auto lead = byte_value(text[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte_value(text[1]) < second_low || byte_value(text[1]) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte_value(text[i]) < 0x80 || byte_value(text[i]) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void strip_controls(std::span<char> text) {
  const std::string_view in = fixed_text(text);
  // Bytes are only ever moved toward the start, so one buffer serves.
  std::size_t out = 0;
  for (std::size_t i = 0; i < in.size();) {
    const auto lead = byte_value(in[i]);
    const std::size_t length = utf8_sequence_length(text_from(in, i));
    bool keep = false;
    if (length == 0) {
      keep = lead > 0x9F;  // a lone 8-bit C1 control (CSI is 0x9B) goes
    } else if (length == 1) {
      keep = lead >= 0x20 && lead != 0x7F;
    } else {
      keep = !(lead == 0xC2 && byte_value(in[i + 1]) <= 0x9F);  // U+0080 to U+009F
    }
    const std::size_t taken = length == 0 ? 1 : length;
    if (keep) {
      for (std::size_t k = 0; k < taken; ++k) text[out++] = in[i + k];
    }
    i += taken;
  }
  if (out < text.size()) text[out] = '\0';
}

void strip_controls(sys_info& info) {
  for (std::span<char> field : text_fields(info)) strip_controls(field);
}

bool is_ip_address(std::string_view text) {
  char address[INET6_ADDRSTRLEN + 1];
  if (text.empty() || text.size() >= sizeof address) return false;
  copy_text(address, text);
  unsigned char binary[sizeof(in6_addr)];
  return inet_pton(AF_INET, address, binary) == 1 || inet_pton(AF_INET6, address, binary) == 1;
}

}  // namespace tessaview
