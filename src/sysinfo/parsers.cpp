// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/parsers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#include "common/text.h"
#include "sysinfo/lookup.h"

namespace tessaview {

std::string_view first_line(std::string_view text) { return text_part(text, 0, text.find('\n')); }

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
// Some network and FUSE file systems report more free blocks than blocks:
// nothing is used then, never a wrapped-around amount.
void fill_disk(const struct statvfs& disk, sys_info& info) {
  const std::uint64_t fragment = disk.f_frsize;
  info.disk_total_mb = (fragment * disk.f_blocks) >> 20;
  const std::uint64_t free_mb = (fragment * disk.f_bfree) >> 20;
  info.disk_used_mb = info.disk_total_mb > free_mb ? info.disk_total_mb - free_mb : 0;
}

namespace {

// arm64 names its cores by MIDR codes: an 8-bit implementer and a 12-bit
// part. A row without a part names the implementer itself.
struct arm_name {
  std::uint32_t implementer;
  std::uint32_t part;
  std::string_view name;
};
constexpr std::uint32_t kVendorRow = 0x1000;  // above every 12-bit part
// clang-format off
constexpr arm_name kArmNames[] = {
    {0x41, kVendorRow, "ARM"},
    {0x41, 0xd04, "Cortex-A35"},   {0x41, 0xd03, "Cortex-A53"},  {0x41, 0xd05, "Cortex-A55"},
    {0x41, 0xd07, "Cortex-A57"},   {0x41, 0xd08, "Cortex-A72"},  {0x41, 0xd09, "Cortex-A73"},
    {0x41, 0xd0a, "Cortex-A75"},   {0x41, 0xd0b, "Cortex-A76"},  {0x41, 0xd0d, "Cortex-A77"},
    {0x41, 0xd41, "Cortex-A78"},   {0x41, 0xd44, "Cortex-X1"},   {0x41, 0xd46, "Cortex-A510"},
    {0x41, 0xd47, "Cortex-A710"},  {0x41, 0xd48, "Cortex-X2"},   {0x41, 0xd4d, "Cortex-A715"},
    {0x41, 0xd4e, "Cortex-X3"},    {0x41, 0xd80, "Cortex-A520"}, {0x41, 0xd81, "Cortex-A720"},
    {0x41, 0xd82, "Cortex-X4"},    {0x41, 0xd0c, "Neoverse-N1"}, {0x41, 0xd40, "Neoverse-V1"},
    {0x41, 0xd49, "Neoverse-N2"},  {0x41, 0xd4f, "Neoverse-V2"},
    {0x42, kVendorRow, "Broadcom"},
    {0x43, kVendorRow, "Cavium"},  {0x43, 0x0af, "ThunderX2"},
    {0x46, kVendorRow, "Fujitsu"}, {0x46, 0x001, "A64FX"},
    {0x48, kVendorRow, "HiSilicon"}, {0x48, 0xd01, "TaiShan-v110"},
    {0x4e, kVendorRow, "NVIDIA"},  {0x4e, 0x004, "Carmel"},
    {0x51, kVendorRow, "Qualcomm"}, {0x51, 0x001, "Oryon"},
    {0x61, kVendorRow, "Apple"},   {0x61, 0x022, "Icestorm"},    {0x61, 0x023, "Firestorm"},
    {0xc0, kVendorRow, "Ampere"},  {0xc0, 0xac3, "Ampere-1"},    {0xc0, 0xac4, "Ampere-1a"},
};
// clang-format on

std::string_view arm_lookup(std::uint32_t implementer, std::uint32_t part) {
  for (const arm_name& row : kArmNames) {
    if (row.implementer == implementer && row.part == part) return row.name;
  }
  return {};
}

// "0x41" as the kernel writes the codes; nothing for any other text.
std::optional<std::uint32_t> parse_hex_code(std::string_view text) {
  if (!text.starts_with("0x") && !text.starts_with("0X")) return std::nullopt;
  text.remove_prefix(2);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Lower-case hex, zero-padded to `width` digits.
void add_hex(text_builder& out, std::uint32_t value, std::size_t width) {
  char digits[8];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
  if (ec != std::errc()) return;
  const std::size_t n = std::min(static_cast<std::size_t>(end - digits), sizeof digits);
  out.add("0x");
  for (std::size_t i = n; i < width; ++i) out.add('0');
  out.add(std::string_view(digits, n));
}

struct core_kind {
  std::uint32_t implementer;
  std::uint32_t part;
};

// Each kind of core once, in order of first appearance, up to the room; a
// core takes the implementer last named before it. Returns how many.
std::size_t gather_arm_cores(std::string_view cpuinfo, std::span<core_kind> kinds) {
  std::size_t count = 0;
  std::optional<std::uint32_t> implementer;
  for (std::string_view text = cpuinfo; !text.empty();) {
    colon_line line;
    if (split_colon_line(take_line(text), line)) {
      if (line.key == "CPU implementer") {
        implementer = parse_hex_code(line.value);
      } else if (line.key == "CPU part" && implementer) {
        const std::optional<std::uint32_t> part = parse_hex_code(line.value);
        const auto same = [&](const core_kind& kind) {
          return kind.implementer == *implementer && kind.part == *part;
        };
        if (part && count < kinds.size() &&
            std::none_of(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(count), same))
          kinds[count++] = {*implementer, *part};
      }
    }
  }
  return count;
}

// The kinds in order; cores of the same vendor as the one before are written
// without the vendor word: "ARM Cortex-A55 + Cortex-A76".
void name_arm_cores(std::span<const core_kind> kinds, std::span<char> out) {
  text_builder name(out);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto [vendor_code, part] = kinds[i];
    const std::string_view vendor = arm_lookup(vendor_code, kVendorRow);
    if (i > 0) name.add(" + ");
    if (i == 0 || kinds[i - 1].implementer != vendor_code) {
      if (vendor.empty()) {
        name.add("implementer ");
        add_hex(name, vendor_code, 2);
      } else {
        name.add(vendor);
      }
      name.add(' ');
    }
    const std::string_view core =
        vendor.empty() ? std::string_view() : arm_lookup(vendor_code, part);
    if (core.empty()) {
      name.add("part ");
      add_hex(name, part, 3);
    } else {
      name.add(core);
    }
  }
}

// s390x: the machine type from the first "processor N: ... machine = NNNN"
// line, else from a "machine" line.
std::string_view s390_machine(std::string_view cpuinfo) {
  constexpr std::string_view kProcessor = "processor ";
  for (std::string_view text = cpuinfo; !text.empty();) {
    colon_line line;
    if (split_colon_line(take_line(text), line) && line.key.starts_with(kProcessor)) {
      const std::string_view number = text_from(line.key, kProcessor.size());
      const bool numbered =
          !number.empty() &&
          std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      if (numbered) {
        constexpr std::string_view kField = "machine = ";
        const std::size_t field = line.value.find(kField);
        if (field == std::string_view::npos) break;
        std::string_view machine = text_from(line.value, field + kField.size());
        return text_part(machine, 0, machine.find_first_of(", \t"));
      }
    }
  }
  return colon_value(cpuinfo, "machine");
}

}  // namespace

void parse_cpu_name(std::string_view cpuinfo, std::span<char> out) {
  extract_value(cpuinfo, "model name", out);
  if (out.empty() || out[0] != '\0') return;
  // The kernel ends every line; one without its newline was cut by the read
  // bound, and a cut "CPU part : 0xd0b" would name a part that is not there.
  cpuinfo = cut_at_nul(cpuinfo);
  cpuinfo = text_part(cpuinfo, 0, cpuinfo.rfind('\n') + 1);
  // More kinds than this could not be named within the field anyway.
  core_kind kinds[32];
  const std::size_t kind_count = gather_arm_cores(cpuinfo, kinds);
  name_arm_cores(std::span<const core_kind>(kinds, kind_count), out);
  if (out[0] != '\0') return;
  if (const std::string_view cpu = colon_value(cpuinfo, "cpu"); !cpu.empty()) {
    copy_text(out, cpu);
  } else if (colon_value(cpuinfo, "vendor_id") == "IBM/S390") {
    text_builder name(out);
    name.add("IBM/S390");
    if (const std::string_view machine = s390_machine(cpuinfo); !machine.empty())
      name.add(' ').add(machine);
  } else if (const std::string_view model = colon_value(cpuinfo, "cpu model"); !model.empty()) {
    copy_text(out, model);
  } else if (const std::string_view uarch = colon_value(cpuinfo, "uarch"); !uarch.empty()) {
    copy_text(out, uarch);
  } else {
    const std::string_view isa = colon_value(cpuinfo, "isa");
    copy_text(out, text_part(isa, 0, isa.find('_')));
  }
}

// As the firmware writes them, compared without regard to case.
bool is_placeholder_model(std::string_view value) {
  while (!value.empty() && is_c_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_c_space(value.back())) value.remove_suffix(1);
  constexpr std::string_view kPlaceholders[] = {
      "To be filled by O.E.M.",
      "System Product Name",
      "Default string",
      "Not Applicable",
      "Not Specified",
      "None",
      "O.E.M.",
      "OEM",
      "Type1ProductConfigId",
      "All Series",
      "Unknown",
      "System Version",
      "x.x",
  };
  const auto lower = [](char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
  };
  return std::any_of(std::begin(kPlaceholders), std::end(kPlaceholders),
                     [&](std::string_view placeholder) {
                       return placeholder.size() == value.size() &&
                              std::equal(value.begin(), value.end(), placeholder.begin(),
                                         [&](char a, char b) { return lower(a) == lower(b); });
                     });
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

bool is_ip_address(std::string_view text) {
  char address[INET6_ADDRSTRLEN + 1];
  if (text.empty() || text.size() >= sizeof address) return false;
  copy_text(address, text);
  unsigned char binary[sizeof(in6_addr)];
  return inet_pton(AF_INET, address, binary) == 1 || inet_pton(AF_INET6, address, binary) == 1;
}

}  // namespace tessaview
