// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/parsers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"

namespace tessaview {
namespace {

// Feeds the parsers hand-made text and kernel structures and compares the fields or answers they
// give, so no case depends on the machine that runs it. Numbers come first (frequency, memory,
// disk), then the CPU's name from several kernels' cpuinfo text, then firmware placeholders and
// network addresses. The cpuinfo samples and arm_core are shared by the CPU name tests; the other
// tests build their own input. Many expected values sit on a boundary, such as a cut to whole MiB,
// a full buffer or a wrapped subtraction, so a change in rounding or order shows as a failure.
TEST(parsers_test, cpu_frequency_reads_like_strtol_and_divides_to_mhz) {
  // Blanks and a sign may lead, and reading stops at the first byte that is no digit. The division
  // truncates toward zero, so 999 gives 0 and -1500 gives -1. A number too large for 64 bits is
  // held at INT64_MAX before it is divided.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"4600000\n", 4600}, {"  1800000", 1800},
      {"999", 0},          {"", 0},
      {"abc", 0},          {"+2500000x", 2500},
      {"-1500", -1},       {"99999999999999999999999", INT64_MAX / 1000}};
  for (const auto& [text, mhz] : cases) EXPECT_EQ(parse_cpu_freq_mhz(text), mhz) << text;
}

TEST(parsers_test, memory_and_swap_in_whole_mib) {
  struct sysinfo memory {};
  memory.mem_unit = 4096;
  memory.totalram = 4026531;  // pages of 4 KiB: 15728.6 MiB
  memory.freeram = 2000000;
  memory.totalswap = 200;  // under 1 MiB of swap reads as none
  memory.freeswap = 100;
  sys_info info{};
  fill_memory(memory, info);
  EXPECT_EQ(info.ram_total_mb, 15728u);
  // 4026531 - 2000000 is 2026531 pages, at 256 pages to the MiB 7916.1, cut to 7916.
  EXPECT_EQ(info.ram_used_mb, 7916u);
  EXPECT_EQ(info.swap_total_mb, 0u);
  EXPECT_EQ(info.swap_used_mb, 0u);

  // Used is cut once, from the kernel's units: 3.25 MiB less 1.75 MiB is 1.5
  // MiB, so 1, where cutting each amount first would give 3 - 1 = 2.
  memory.mem_unit = 1;
  // 1 << 18 bytes is a quarter of a MiB, so 13 and 7 of them make 3.25 and 1.75 MiB.
  memory.totalram = memory.totalswap = 13 << 18;
  memory.freeram = memory.freeswap = 7 << 18;
  fill_memory(memory, info);
  EXPECT_EQ(info.ram_total_mb, 3u);
  EXPECT_EQ(info.ram_used_mb, 1u);
  EXPECT_EQ(info.swap_total_mb, 3u);
  EXPECT_EQ(info.swap_used_mb, 1u);

  // More free than total, as an emulator that cuts the amounts to 32 bits
  // reports: nothing used, not a wrapped-around amount.
  memory.freeram = memory.freeswap = memory.totalram + 1;
  fill_memory(memory, info);
  EXPECT_EQ(info.ram_used_mb, 0u);
  EXPECT_EQ(info.swap_used_mb, 0u);
}

TEST(parsers_test, disk_counts_reserved_blocks_as_free) {
  struct statvfs disk {};
  disk.f_frsize = 4096;
  disk.f_blocks = 1000000;  // 3906.25 MiB
  disk.f_bfree = 300000;    // 1171.875 MiB
  // Blocks open to ordinary users, set apart from f_bfree so that using the wrong count shows: it
  // would leave only 390 MiB free.
  disk.f_bavail = 100000;
  sys_info info{};
  fill_disk(disk, info);
  EXPECT_EQ(info.disk_total_mb, 3906u);
  // Unlike memory, each disk amount is cut to whole MiB before the subtraction: 3906 - 1171 is
  // 2735, where cutting the exact 2734.375 once would give 2734.
  EXPECT_EQ(info.disk_used_mb, 3906u - 1171u);
}

// Some network and FUSE file systems report more free blocks than blocks.
TEST(parsers_test, disk_with_more_free_blocks_than_blocks_has_nothing_used) {
  struct statvfs disk {};
  disk.f_frsize = 4096;
  disk.f_blocks = 1000;
  disk.f_bfree = 2000;
  sys_info info{};
  fill_disk(disk, info);
  // 1000 blocks of 4 KiB are 3.9 MiB, cut to 3. The 7 MiB reported free exceed that, and an
  // unsigned subtraction would wrap to a huge amount.
  EXPECT_EQ(info.disk_total_mb, 3u);
  EXPECT_EQ(info.disk_used_mb, 0u);
}

// 2^34 blocks of 4 KiB: 64 TiB, past what 32-bit block counts can hold.
TEST(parsers_test, disk_of_more_than_2_to_the_32_blocks_is_counted_whole) {
  struct statvfs disk {};
  disk.f_frsize = 4096;
  // The shift is done in the block count's own type, since an int cannot be shifted by 34.
  disk.f_blocks = fsblkcnt_t{1} << 34;
  disk.f_bfree = fsblkcnt_t{1} << 33;
  sys_info info{};
  fill_disk(disk, info);
  // 2^34 blocks of 2^12 bytes are 2^46 bytes, and dividing by 2^20 for MiB leaves 2^26.
  EXPECT_EQ(info.disk_total_mb, std::uint64_t{1} << 26);
  EXPECT_EQ(info.disk_used_mb, std::uint64_t{1} << 25);
}

// How each kernel writes /proc/cpuinfo, a few lines of each.
constexpr std::string_view kArm64Cpuinfo =
    "processor\t: 0\n"
    "BogoMIPS\t: 48.00\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid asimdrdm "
    "lrcpc dcpop asimddp\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x2\n"
    "CPU part\t: 0xd05\n"
    "CPU revision\t: 0\n"
    "\n"
    "processor\t: 4\n"
    "BogoMIPS\t: 48.00\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x4\n"
    "CPU part\t: 0xd0b\n"
    "CPU revision\t: 0\n";
constexpr std::string_view kPpc64Cpuinfo =
    "processor\t: 0\n"
    "cpu\t\t: POWER10 (architected), altivec supported\n"
    "clock\t\t: 2750.000000MHz\n"
    "revision\t: 2.0 (pvr 0080 0200)\n";
// The machine number appears twice, inside the "processor 0" line and on a line of its own, but
// must be named once.
constexpr std::string_view kS390Cpuinfo =
    "vendor_id       : IBM/S390\n"
    "# processors    : 4\n"
    "bogomips per cpu: 3241.00\n"
    "features\t: esan3 zarch stfle msa ldisp eimm dfp edat etf3eh highgprs te vx vxd vxe gs sie\n"
    "processor 0: version = 00,  identification = 1B7A28,  machine = 3931\n"
    "\n"
    "cpu number      : 0\n"
    "version         : 00\n"
    "identification  : 1B7A28\n"
    "machine         : 3931\n";
// The "machine" line comes before "cpu model" and names the board; it must not be taken for the
// CPU, as that key counts only beside the IBM/S390 vendor.
constexpr std::string_view kMipsCpuinfo =
    "system type\t\t: MediaTek MT7621 ver:1 eco:3\n"
    "machine\t\t\t: Xiaomi Mi Router 4A Gigabit Edition\n"
    "processor\t\t: 0\n"
    "cpu model\t\t: MIPS 1004Kc V2.15\n"
    "BogoMIPS\t\t: 586.13\n";
// "isa" is written before "uarch", yet "uarch" is the expected name: preference between keys
// decides, not their order in the text.
constexpr std::string_view kRiscvCpuinfo =
    "processor\t: 0\n"
    "hart\t\t: 2\n"
    "isa\t\t: rv64imafdc_zicntr_zicsr_zifencei_zihpm_zba_zbb\n"
    "mmu\t\t: sv39\n"
    "uarch\t\t: thead,c910\n"
    "mvendorid\t: 0x5b7\n";

// One arm64 processor's codes as the kernel writes them.
std::string arm_core(const char* implementer, const char* part) {
  // The codes go in as given, so malformed ones can be tried too. The implementer precedes the
  // part, as the parser needs, and the closing blank line lets several cores be joined with +.
  return std::string("processor\t: 0\nCPU implementer\t: ") + implementer +
         "\nCPU architecture: 8\nCPU part\t: " + part + "\nCPU revision\t: 1\n\n";
}

TEST(parsers_test, cpu_name_comes_from_what_each_architecture_writes) {
  // Cutting right where "uarch" starts keeps the newline before it, so the "isa" line is still
  // whole and can be read.
  const std::string riscv_without_uarch(kRiscvCpuinfo.substr(0, kRiscvCpuinfo.find("uarch")));
  const std::string cortex_a72 = arm_core("0x41", "0xd08");
  const std::pair<std::string, std::string> cases[] = {
      // x86 and 32-bit ARM name it; their other lines do not count then.
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Intel(R) "
       "Core(TM) i7-8565U CPU @ 1.80GHz\ncpu MHz\t\t: 1992.000\n",
       "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz"},
      {"processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\nCPU implementer\t: 0x41\nCPU "
       "part\t: 0xd03\n",
       "ARMv7 Processor rev 4 (v7l)"},
      {std::string(kArm64Cpuinfo), "ARM Cortex-A55 + Cortex-A76"},
      {cortex_a72 + cortex_a72 + cortex_a72 + cortex_a72, "ARM Cortex-A72"},
      {std::string(kPpc64Cpuinfo), "POWER10 (architected), altivec supported"},
      {std::string(kS390Cpuinfo), "IBM/S390 3931"},
      {std::string(kMipsCpuinfo), "MIPS 1004Kc V2.15"},
      {std::string(kRiscvCpuinfo), "thead,c910"},
      {riscv_without_uarch, "rv64imafdc"},
      {"isa\t\t: rv32imac\n", "rv32imac"},
      // A "model name" without a value names nothing.
      {"model name\t:\n" + cortex_a72, "ARM Cortex-A72"},
      // Vendors and parts outside the table, and vendors that change.
      {arm_core("0x41", "0xd99"), "ARM part 0xd99"},
      {arm_core("0x41", "0xd05") + arm_core("0x41", "0xd99"), "ARM Cortex-A55 + part 0xd99"},
      {arm_core("0x42", "0xd08"), "Broadcom part 0xd08"},
      {arm_core("0x99", "0x5"), "implementer 0x99 part 0x005"},
      {arm_core("0x61", "0x022") + arm_core("0x61", "0x023") + arm_core("0x61", "0x022"),
       "Apple Icestorm + Firestorm"},
      {arm_core("0x41", "0xd05") + arm_core("0x51", "0x001") + arm_core("0x41", "0xd0b"),
       "ARM Cortex-A55 + Qualcomm Oryon + ARM Cortex-A76"},
      {arm_core("0xc0", "0xac3") + arm_core("0x46", "0x001") + arm_core("0x4e", "0x004") +
           arm_core("0x48", "0xd01") + arm_core("0x43", "0x0af") + arm_core("0x41", "0xd4f"),
       "Ampere Ampere-1 + Fujitsu A64FX + NVIDIA Carmel + HiSilicon TaiShan-v110 + Cavium "
       "ThunderX2 + ARM Neoverse-V2"},
      // Codes that are not codes, and a part with no implementer before it.
      {arm_core("0x4l", "0xd08") + "CPU part\t: 0xd05\n", ""},
      {arm_core("41", "0xd08"), ""},
      {arm_core("0x41", "0x") + arm_core("0x41", "d08"), ""},
      {"CPU part\t: 0xd08\nCPU implementer\t: 0x41\n", ""},
      // s390x without the processor line, or without a machine at all.
      {"vendor_id\t: IBM/S390\nmachine\t\t: 8561\n", "IBM/S390 8561"},
      {"vendor_id\t: IBM/S390\nprocessor 0: version = FF,  identification = 0A1B2C\n"
       "machine\t\t: 2964\n",
       "IBM/S390 2964"},
      {"vendor_id\t: IBM/S390\n", "IBM/S390"},
      {"vendor_id\t: GenuineIntel\nmachine\t: 3931\n", ""},
      // A key is the whole text before the colon, from the line's start.
      {"cpu MHz\t\t: 2400.000\ncpu number\t: 0\ncpu cores\t: 4\n", ""},
      {"  cpu\t: indented\n", ""},
      {"cpu POWER9\n", ""},
      {"cpu:POWER9\n", "POWER9"},
      // A last line without its newline is one the read bound cut short.
      {"cpu\t: POWER9", ""},
      {arm_core("0x41", "0xd05") + "CPU implementer\t: 0x41\nCPU part\t: 0xd0", "ARM Cortex-A55"},
      {"cpu \t: POWER9 \t\n", "POWER9"},
      {"cpu\t:\ncpu model\t: MIPS 24Kc\n", "MIPS 24Kc"},
      {"", ""},
      {"processor\t: 0\nBogoMIPS\t: 100.00\n", ""},
  };
  for (const auto& [cpuinfo, name] : cases) {
    char out[256];
    // A buffer full of 'x' shows a missing terminator, above all where the expected name is empty;
    // a zeroed one would hide it.
    std::memset(out, 'x', sizeof out);
    parse_cpu_name(cpuinfo, out);
    EXPECT_EQ(std::string_view(out), name) << cpuinfo;
  }
}

TEST(parsers_test, cpu_name_is_cut_to_the_field) {
  std::string every_kind;
  // Codes 0x100 to 0x199, all different, so none is dropped as a repeat. The first takes 14
  // characters and each further unnamed part 13, which soon passes the 255 that fit.
  for (int part = 0; part < 100; ++part) {
    char code[8];
    text_builder(code).add("0x").add_int(100 + part);
    every_kind += arm_core("0x41", code);
  }
  char out[256];
  parse_cpu_name(every_kind, out);
  EXPECT_EQ(std::strlen(out), 255u);
  // 27 characters are the first part's 14 and the second's 13. The vendor is written once while it
  // stays the same.
  EXPECT_EQ(std::string_view(out).substr(0, 27), "ARM part 0x100 + part 0x101");

  // Room for seven characters and the terminator, exactly "POWER10".
  char small[8];
  parse_cpu_name(kPpc64Cpuinfo, small);
  EXPECT_STREQ(small, "POWER10");
  // An empty span has no room even for a terminator; the call only has to return without writing.
  parse_cpu_name(kArm64Cpuinfo, {});
}

TEST(parsers_test, firmware_placeholders_are_no_model_whatever_their_case_and_blanks) {
  for (std::string_view placeholder :
       {"To be filled by O.E.M.", "TO BE FILLED BY O.E.M.", "System Product Name", "Default string",
        "Not Applicable", "Not Specified", "None", "O.E.M.", "OEM", "oem", "Type1ProductConfigId",
        "All Series", "Unknown", "System Version", "x.x", " \tDefault string  \n"})
    EXPECT_TRUE(is_placeholder_model(placeholder)) << placeholder;
  // Only a whole value matches, so "OEM Board" and "Nonexistent" stay models although they begin
  // like placeholders. Empty and blank values are not placeholders either; probe_host_model checks
  // for an empty one itself.
  for (std::string_view model :
       {"XPS 13 9380", "OEM Board", "System Product Name 2", "x.x.x", "", "  ", "Nonexistent"})
    EXPECT_FALSE(is_placeholder_model(model)) << model;
}

TEST(parsers_test, local_address_is_the_first_ipv4_but_127_0_0_1) {
  struct interface {
    const char* name;
    int family;  // AF_UNSPEC: no address
    const char* address;
  };
  // Builds the linked list getifaddrs would give, in the order written, and returns the text made
  // from it.
  auto first_address = [](std::vector<interface> interfaces) {
    // All three vectors get their full size at once: the list points into them, and growing one
    // later would leave those pointers dangling.
    std::vector<sockaddr_in> v4(interfaces.size());
    std::vector<sockaddr_in6> v6(interfaces.size());
    std::vector<ifaddrs> list(interfaces.size());
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
      list[i] = {};
      list[i].ifa_name = const_cast<char*>(interfaces[i].name);
      list[i].ifa_next = i + 1 < interfaces.size() ? &list[i + 1] : nullptr;
      if (interfaces[i].family == AF_INET) {
        v4[i].sin_family = AF_INET;
        inet_pton(AF_INET, interfaces[i].address, &v4[i].sin_addr);
        list[i].ifa_addr = reinterpret_cast<sockaddr*>(&v4[i]);
      } else if (interfaces[i].family == AF_INET6) {
        v6[i].sin6_family = AF_INET6;
        inet_pton(AF_INET6, interfaces[i].address, &v6[i].sin6_addr);
        list[i].ifa_addr = reinterpret_cast<sockaddr*>(&v6[i]);
      }
    }
    char out[128];
    // An empty vector's data() need not be null, so the empty list is passed as nullptr
    // explicitly.
    fill_ip_local(list.empty() ? nullptr : list.data(), out);
    return std::string(out);
  };
  EXPECT_EQ(first_address({{"lo", AF_INET, "127.0.0.1"}, {"eth0", AF_INET, "10.0.0.5"}}),
            "10.0.0.5 (eth0)");
  EXPECT_EQ(first_address({{"lo", AF_INET, "127.0.0.1"}}), "");
  EXPECT_EQ(first_address({}), "");
  // An interface without an address has a null ifa_addr, which must be checked before its family
  // is read. After the IPv6 entry is passed over, br0 wins over wlan0 by list order alone.
  EXPECT_EQ(first_address({{"eth0", AF_UNSPEC, nullptr},
                           {"eth0", AF_INET6, "fe80::1"},
                           {"br0", AF_INET, "192.168.122.1"},
                           {"wlan0", AF_INET, "192.168.1.20"}}),
            "192.168.122.1 (br0)");
  EXPECT_EQ(first_address({{"lo", AF_INET, "127.0.0.2"}}), "127.0.0.2 (lo)");
}

TEST(parsers_test, only_addresses_pass_as_public_addresses) {
  for (const char* good : {"203.0.113.7", "2001:db8::1", "::1", "0.0.0.0"})
    EXPECT_TRUE(is_ip_address(good)) << good;
  // The whole text must be an address: a trailing blank or carriage return is refused, not
  // trimmed.
  for (const char* bad : {"", "203.0.113", "203.0.113.7 ", "203.0.113.7\r", "<html>", "1.2.3.256",
                          "localhost", "2001:db8::1::1"})
    EXPECT_FALSE(is_ip_address(bad)) << bad;
  // Longer than any written IPv4 or IPv6 address, so it must be refused whatever its characters,
  // without overrunning a buffer.
  EXPECT_FALSE(is_ip_address(std::string(100, '1')));
}

}  // namespace
}  // namespace tessaview
