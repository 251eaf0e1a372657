// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/probes.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "sysinfo/collect.h"
#include "sysinfo/fields.h"
#include "sysinfo/system_io.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::fixture_files;
using testing::lay_tree;
using testing::read_file;
using testing::temp_dir;
using testing::write_file;

std::string text_of(std::span<const char> field) { return std::string(fixed_text(field)); }

// Probes run against a fixture tree and a PATH that holds the shell tools the
// commands pipe through and whatever stubs a test writes; the environment
// they read is put back afterwards.
class probes_test : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::link_shell_tools(bin_.path());
    env_.set("PATH", bin_.path().c_str());
    std::memset(&info_, 'x', sizeof info_);  // whatever the storage held before
  }

  // Sets (or with nullptr unsets) a variable for this test only.
  void set_env(const char* name, const char* value) { env_.set(name, value); }

  // A file of the fixture tree, its directories made as needed.
  void put(const std::string& path, std::string_view content) {
    testing::write_tree_file(root_.path(), path, content);
  }

  // A stub program on PATH that logs how it was called, then runs `body`.
  void stub(const std::string& name, const std::string& body) {
    testing::write_stub(bin_.path(), name, body, log_path());
  }

  // A machine where every source exists: each file the probes read, each
  // command on PATH (stubs, and the shell tools they pipe through), each
  // variable set.
  void lay_out_every_source() {
    put("/etc/os-release",
        "PRETTY_NAME=\"Fixture OS 1\"\nID=fixture\nID_LIKE=\"fixturebase debian\"\n");
    put("/proc/cpuinfo", "model name\t: Fixture CPU\n");
    put("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3200000\n");
    put("/sys/class/dmi/id/product_name", "Fixture Box\n");
    put("/sys/class/drm/card0/device/uevent", "DRIVER=fixturegpu\n");
    put("/var/lib/dpkg/info/bash.list", "");
    put("/var/lib/rpm/Packages", "");
    put("/sys/class/power_supply/BAT0/capacity", "50\n");
    put("/sys/class/power_supply/BAT0/status", "Charging\n");
    put("/etc/resolv.conf", "nameserver 192.0.2.53\n");
    stub("findmnt", "echo ext4");
    stub("gsettings", "echo \"'Fixture'\"");
    stub("rpm", "echo one");
    stub("iwgetid", "echo FixtureNet");
    stub("curl", "echo 192.0.2.7");
    for (const char* name :
         {"SHELL", "LANG", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_TYPE", "TERM"})
      set_env(name, "fixture");
  }

  std::string log_path() const { return bin_ / "calls.log"; }
  std::string calls() const { return read_file(log_path()); }

  temp_dir root_;
  temp_dir bin_;
  sys_info info_;

 private:
  testing::saved_environment env_;
};

TEST_F(probes_test, os_release_gives_the_name_and_the_id_even_after_version_id) {
  put("/etc/os-release",
      "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nPRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\nID=ubuntu\n"
      "ID_LIKE=debian\n");
  probe_os_release(info_, root_.path());
  EXPECT_EQ(text_of(info_.os), "Ubuntu 22.04.3 LTS");
  EXPECT_EQ(text_of(info_.os_id), "ubuntu");
}

// ID_LIKE lists the distributions this one derives from, the closest
// first: read as ID is, with its own capacity, and never taken for ID.
TEST_F(probes_test, os_release_gives_id_like_as_written_up_to_its_capacity) {
  const struct {
    std::string text;
    const char* id;
    std::string id_like;
  } cases[] = {
      {"ID_LIKE=\"rhel centos fedora\"\nID=\"ol\"\n", "ol", "rhel centos fedora"},
      {"ID=pop\nID_LIKE='ubuntu debian'\n", "pop", "ubuntu debian"},
      {"ID_LIKE=arch\nID=archcraft\n", "archcraft", "arch"},
      {"ID=debian\n", "debian", ""},
      {"ID_LIKE=\n", "", ""},
      {"ID=x\nID_LIKE=" + std::string(200, 'w') + "\n", "x", std::string(127, 'w')},
  };
  for (const auto& c : cases) {
    put("/etc/os-release", c.text);
    probe_os_release(info_, root_.path());
    EXPECT_EQ(text_of(info_.os_id), c.id) << c.text;
    EXPECT_EQ(text_of(info_.os_id_like), c.id_like) << c.text;
  }
}

// /usr/lib/os-release stands in for /etc/os-release when that cannot be
// read, and only then.
TEST_F(probes_test, os_release_falls_back_to_usr_lib_when_etc_cannot_be_read) {
  put("/usr/lib/os-release", "PRETTY_NAME='Vendor OS 1'\nID='vendor'\n");
  const std::string etc = root_.path() + "/etc/os-release";
  probe_os_release(info_, root_.path());
  EXPECT_EQ(text_of(info_.os), "Vendor OS 1");
  EXPECT_EQ(text_of(info_.os_id), "vendor");

  mkdir((root_.path() + "/etc").c_str(), 0755);
  for (const char* target : {"missing", "/nowhere/os-release"}) {
    ASSERT_EQ(symlink(target, etc.c_str()), 0);
    std::memset(&info_, 'x', sizeof info_);
    probe_os_release(info_, root_.path());
    EXPECT_EQ(text_of(info_.os_id), "vendor") << target;
    ASSERT_EQ(unlink(etc.c_str()), 0);
  }
  ASSERT_EQ(mkdir(etc.c_str(), 0755), 0);  // opens, but reads as an error
  probe_os_release(info_, root_.path());
  EXPECT_EQ(text_of(info_.os_id), "vendor");
  ASSERT_EQ(rmdir(etc.c_str()), 0);

  put("/etc/os-release", "PRETTY_NAME=\"Local OS\"\nID=local\n");
  probe_os_release(info_, root_.path());
  EXPECT_EQ(text_of(info_.os), "Local OS");
  EXPECT_EQ(text_of(info_.os_id), "local");
  put("/etc/os-release", "");
  probe_os_release(info_, root_.path());
  EXPECT_EQ(text_of(info_.os), "");
  EXPECT_EQ(text_of(info_.os_id), "");
}

TEST_F(probes_test, missing_files_give_their_fallbacks) {
  probe_os_release(info_, root_.path());
  probe_cpu(info_, root_.path());
  probe_cpu_freq(info_, root_.path());
  probe_host_model(info_, root_.path());
  probe_battery(info_, root_.path());
  probe_dns(info_, root_.path());
  EXPECT_EQ(text_of(info_.os), "");
  EXPECT_EQ(text_of(info_.os_id), "");
  EXPECT_EQ(text_of(info_.os_id_like), "");
  EXPECT_EQ(text_of(info_.cpu), "");
  EXPECT_EQ(info_.cpu_max_freq, 0);
  EXPECT_EQ(text_of(info_.host_model), "Unknown");
  EXPECT_EQ(text_of(info_.battery), "N/A");
  EXPECT_EQ(text_of(info_.bat_status), "N/A");
  EXPECT_EQ(text_of(info_.dns), "");
}

TEST_F(probes_test, empty_files_and_files_without_their_key) {
  for (const char* path :
       {"/etc/os-release", "/proc/cpuinfo", "/etc/resolv.conf", "/sys/class/dmi/id/product_name",
        "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"})
    put(path, "OTHER=1\n");
  probe_os_release(info_, root_.path());
  probe_cpu(info_, root_.path());
  probe_dns(info_, root_.path());
  probe_cpu_freq(info_, root_.path());
  EXPECT_EQ(text_of(info_.os_id), "");
  EXPECT_EQ(text_of(info_.cpu), "");
  EXPECT_EQ(text_of(info_.dns), "");
  EXPECT_EQ(info_.cpu_max_freq, 0);
  put("/sys/class/dmi/id/product_name", "\n");
  probe_host_model(info_, root_.path());
  EXPECT_EQ(text_of(info_.host_model), "Unknown");
}

TEST_F(probes_test, cpu_model_frequency_and_machine_model) {
  put("/proc/cpuinfo",
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8565U CPU @ "
      "1.80GHz\nprocessor\t: 1\nmodel name\t: second\n");
  put("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4600000\n");
  put("/sys/class/dmi/id/product_name", "XPS 13 9380\n");
  probe_cpu(info_, root_.path());
  probe_cpu_freq(info_, root_.path());
  probe_host_model(info_, root_.path());
  EXPECT_EQ(text_of(info_.cpu), "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz");
  EXPECT_EQ(info_.cpu_max_freq, 4600);
  EXPECT_EQ(text_of(info_.host_model), "XPS 13 9380");

  put("/sys/class/dmi/id/product_name", std::string(200, 'm') + "\n");
  probe_host_model(info_, root_.path());
  EXPECT_EQ(text_of(info_.host_model), std::string(127, 'm'));
}

// A firmware placeholder is no model: the board's name stands in, then the
// device tree's (ARM boards), then "Unknown". A name shown is shown as the
// firmware wrote it, cut at its newline and to the field.
TEST_F(probes_test, host_model_comes_from_the_firmware_that_names_the_machine) {
  const std::string product = "/sys/class/dmi/id/product_name";
  const std::string board = "/sys/class/dmi/id/board_name";
  const std::string device_tree = "/sys/firmware/devicetree/base/model";
  struct model_case {
    fixture_files files;
    std::string model;
  };
  const model_case cases[] = {
      {{{product, "XPS 13 9380\n"}, {board, "0KTW76\n"}}, "XPS 13 9380"},
      {{{product, "  Padded Box \n"}}, "  Padded Box "},
      {{{product, "To Be Filled By O.E.M.\n"}, {board, "B450M Pro4\n"}}, "B450M Pro4"},
      {{{product, "System Product Name\n"}, {board, "PRIME X570-P\n"}}, "PRIME X570-P"},
      {{{product, " default STRING \n"}, {board, "Default string\n"}, {device_tree, "Board\0"}},
       "Board"},
      {{{product, "\n"}, {board, "H110M-A\n"}}, "H110M-A"},
      {{{board, "X99-A\n"}}, "X99-A"},
      {{{device_tree, std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31)}},
       "Raspberry Pi 4 Model B Rev 1.4"},
      {{{device_tree, "Pine64 PinePhone (1.2)"}}, "Pine64 PinePhone (1.2)"},
      {{{product, "OEM\n"}, {board, "None\n"}}, "Unknown"},
      {{{device_tree, std::string("\0", 1)}}, "Unknown"},
      {{{product, std::string(200, 'm') + "\n"}}, std::string(127, 'm')},
      {{}, "Unknown"},
  };
  for (const model_case& c : cases) {
    temp_dir tree;
    lay_tree(tree.path(), c.files);
    probe_host_model(info_, tree.path());
    EXPECT_EQ(text_of(info_.host_model), c.model) << (c.files.empty() ? "" : c.files[0].second);
  }
}

// arm64 writes no "model name"; its cores are named from their codes, of
// the first 4095 bytes only.
TEST_F(probes_test, arm64_cpu_is_named_from_the_cores_in_the_first_4095_bytes) {
  const std::string little =
      "processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\nCPU architecture: 8\n"
      "CPU variant\t: 0x2\nCPU part\t: 0xd05\nCPU revision\t: 0\n\n";
  const std::string big = "CPU implementer\t: 0x41\nCPU part\t: 0xd0b\n";
  put("/proc/cpuinfo", little + big);
  probe_cpu(info_, root_.path());
  EXPECT_EQ(text_of(info_.cpu), "ARM Cortex-A55 + Cortex-A76");

  // Cut inside the second kind's part line: the "0xd0" left of "0xd0b" names
  // no core.
  std::string cut = testing::repeat(little, static_cast<int>(4000 / little.size()));
  cut += std::string(4080 - big.find("CPU part") - 1 - cut.size(), '#') + "\n" + big;
  ASSERT_EQ(cut.substr(4080, 15), "CPU part\t: 0xd0");
  put("/proc/cpuinfo", cut);
  probe_cpu(info_, root_.path());
  EXPECT_EQ(text_of(info_.cpu), "ARM Cortex-A55");
}

TEST_F(probes_test, only_the_first_4095_bytes_of_a_file_are_seen) {
  put("/etc/resolv.conf", std::string(4090, '#') + "\nnameserver 1.1.1.1\n");
  probe_dns(info_, root_.path());
  EXPECT_EQ(text_of(info_.dns), "");
  put("/etc/resolv.conf", std::string(4070, '#') + "\nnameserver 1.1.1.1\n");
  probe_dns(info_, root_.path());
  EXPECT_EQ(text_of(info_.dns), "1.1.1.1");
}

TEST_F(probes_test, dns_skips_comments_and_keeps_the_first_server) {
  put("/etc/resolv.conf",
      "# nameserver list\nsearch lan\nnameserver 192.168.1.1\nnameserver 8.8.8.8\n");
  probe_dns(info_, root_.path());
  EXPECT_EQ(text_of(info_.dns), "192.168.1.1");
}

TEST_F(probes_test, battery_prefers_bat0_then_bat1_and_no_other_name) {
  const std::string bat0 = "/sys/class/power_supply/BAT0/";
  const std::string bat1 = "/sys/class/power_supply/BAT1/";
  put(bat1 + "capacity", "40\n");
  put(bat1 + "status", "Charging\n");
  probe_battery(info_, root_.path());
  EXPECT_EQ(text_of(info_.battery), "40%");
  EXPECT_EQ(text_of(info_.bat_status), "Charging");

  put(bat0 + "capacity", "85\n");
  put(bat0 + "status", "Discharging\n");
  probe_battery(info_, root_.path());
  EXPECT_EQ(text_of(info_.battery), "85%");
  EXPECT_EQ(text_of(info_.bat_status), "Discharging");

  unlink((root_.path() + bat0 + "capacity").c_str());
  unlink((root_.path() + bat1 + "capacity").c_str());
  put("/sys/class/power_supply/CMB0/capacity", "50\n");
  probe_battery(info_, root_.path());
  EXPECT_EQ(text_of(info_.battery), "N/A");
  EXPECT_EQ(text_of(info_.bat_status), "N/A");
}

TEST_F(probes_test, battery_capacity_that_cannot_be_read_gives_a_bare_percent) {
  const std::string bat0 = "/sys/class/power_supply/BAT0/";
  put(bat0 + "status", "Full\n");
  ASSERT_EQ(mkdir((root_.path() + bat0 + "capacity").c_str(), 0755), 0);
  probe_battery(info_, root_.path());
  EXPECT_EQ(text_of(info_.battery), "%");
  EXPECT_EQ(text_of(info_.bat_status), "Full");
}

TEST_F(probes_test, gpu_is_the_first_cards_driver_capitalised) {
  put("/sys/class/drm/card0/device/uevent", "PCI_CLASS=30000\nDRIVER=nvidia\n");
  put("/sys/class/drm/card1/device/uevent", "DRIVER=i915\n");
  probe_gpu(info_, root_.path());
  EXPECT_EQ(text_of(info_.gpu), "Nvidia");

  temp_dir none;
  probe_gpu(info_, none.path());
  EXPECT_EQ(text_of(info_.gpu), "");
}

TEST_F(probes_test, rooted_commands_refuse_a_root_that_could_change_them) {
  temp_dir odd;
  const std::string root = odd.path() + "/a;b";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  stub("rpm", "echo one");
  probe_gpu(info_, root);
  probe_packages(info_, root);
  EXPECT_EQ(text_of(info_.gpu), "");
  EXPECT_EQ(text_of(info_.packages), "0");
  EXPECT_EQ(calls(), "");
}

// The command lines are written out here on purpose, the one copy outside
// the probes (the other tests take them from the program): a change to a
// command shows here.
TEST_F(probes_test, command_facts_come_from_their_commands) {
  stub("findmnt", "echo ext4");
  stub("gsettings",
       "case \"$3\" in gtk-theme) echo \"'Adwaita-dark'\";; font-name) echo \"'Cantarell 11'\";; "
       "esac");
  stub("iwgetid", "echo Maison");
  stub("curl", "printf '203.0.113.7'");
  probe_disk_fs(info_);
  probe_theme(info_);
  probe_font(info_);
  probe_wifi(info_);
  probe_ip_public(info_);
  EXPECT_EQ(text_of(info_.disk_fs), "ext4");
  EXPECT_EQ(text_of(info_.theme), "Adwaita-dark");
  EXPECT_EQ(text_of(info_.font), "Cantarell 11");
  EXPECT_EQ(text_of(info_.wifi), "Maison");
  EXPECT_EQ(text_of(info_.ip_public), "203.0.113.7");
  EXPECT_EQ(calls(),
            "findmnt -no FSTYPE /\n"
            "gsettings get org.gnome.desktop.interface gtk-theme\n"
            "gsettings get org.gnome.desktop.interface font-name\n"
            "iwgetid -r\n"
            "curl -q -s --max-time 2 https://api.ipify.org\n");
}

TEST_F(probes_test, hostile_network_answers_are_dropped) {
  stub("curl", "printf '<html><body>Sign in</body></html>\\n'");
  probe_ip_public(info_);
  EXPECT_EQ(text_of(info_.ip_public), "");

  stub("curl", "printf '2001:db8::1\\n'");
  probe_ip_public(info_);
  EXPECT_EQ(text_of(info_.ip_public), "2001:db8::1");
  stub("curl", "printf '203.0.113.7\\033[31m\\n'");
  probe_ip_public(info_);
  EXPECT_EQ(text_of(info_.ip_public), "");
}

TEST_F(probes_test, missing_commands_leave_their_facts_empty) {
  temp_dir empty_tree;
  probe_disk_fs(info_);
  probe_theme(info_);
  probe_font(info_);
  probe_wifi(info_);
  probe_ip_public(info_);
  probe_gpu(info_, empty_tree.path());
  probe_packages(info_, empty_tree.path());
  for (std::span<const char> field :
       {std::span<const char>(info_.disk_fs), std::span<const char>(info_.theme),
        std::span<const char>(info_.font), std::span<const char>(info_.wifi),
        std::span<const char>(info_.ip_public), std::span<const char>(info_.gpu)})
    EXPECT_EQ(text_of(field), "");
  EXPECT_EQ(text_of(info_.packages), "0");
}

TEST_F(probes_test, command_first_line_takes_one_line_whatever_the_command_does) {
  struct command_case {
    std::string body;
    std::size_t room;
    std::string line;
  };
  const command_case cases[] = {
      {"printf 'first\\nsecond\\n'", 64, "first"},
      {"printf 'no newline'", 64, "no newline"},
      {"printf '0123456789'", 5, "0123"},
      {"true", 64, ""},
      {"echo partial; exit 3", 64, "partial"},
      {"kill -9 $$", 64, ""},
      // A command that would write for ever stops at a broken pipe.
      {"while :; do echo line; done", 64, "line"},
      {"head -c 100000000 /dev/zero | tr '\\0' 'z'", 8, "zzzzzzz"},
  };
  for (const command_case& c : cases) {
    stub("probe", c.body);
    std::string out(c.room, '#');
    command_first_line("probe", {out.data(), out.size()});
    EXPECT_EQ(out.substr(0, out.find('\0')), c.line) << c.body;
  }
}

// The order written out on purpose, apart from the list: the network asked
// last is a rule of its own, not whatever the list says.
TEST_F(probes_test, collection_runs_the_commands_in_order_with_the_network_last) {
  for (const char* name : {"findmnt", "gsettings", "iwgetid", "curl", "rpm"}) stub(name, "");
  put("/sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\n");
  put("/etc/os-release", "PRETTY_NAME=\"Fixture OS\"\nID=fixture\n");
  put("/var/lib/rpm/Packages", "");
  collect_sys_info(info_, kAllCommands, root_.path());
  EXPECT_EQ(calls(),
            "findmnt -no FSTYPE /\n"
            "gsettings get org.gnome.desktop.interface gtk-theme\n"
            "gsettings get org.gnome.desktop.interface font-name\n"
            "rpm -qa\n"
            "iwgetid -r\n"
            "curl -q -s --max-time 2 https://api.ipify.org\n");
  EXPECT_EQ(text_of(info_.gpu), "Amdgpu");
  EXPECT_EQ(text_of(info_.os), "Fixture OS");
  EXPECT_EQ(text_of(info_.os_id), "fixture");
  // Every text field ends up terminated, whatever the storage held before.
  EXPECT_LT(std::strlen(info_.host), sizeof info_.host);
  EXPECT_EQ(text_of(info_.packages), "0");
}

// A fact left out is not looked for at all: its command does not run, and
// its field keeps what the record held (a zeroed record in the program).
TEST_F(probes_test, collection_runs_only_the_commands_asked_for) {
  for (const char* name : {"findmnt", "gsettings", "iwgetid", "rpm"}) stub(name, "echo ran");
  stub("curl", "echo 192.0.2.9");
  put("/sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\n");
  put("/var/lib/pacman/local/bash-5.2/desc", "x\n");
  put("/etc/os-release", "ID=fixture\n");
  const struct {
    command_set commands;
    const char* calls;
  } cases[] = {
      {kNoCommands, ""},
      {command_of(step::disk_fs) | command_of(step::wifi),
       "findmnt -no FSTYPE /\n"
       "iwgetid -r\n"},
      {command_of(step::font) | command_of(step::ip_public),
       "gsettings get org.gnome.desktop.interface font-name\n"
       "curl -q -s --max-time 2 https://api.ipify.org\n"},
      {command_of(step::theme), "gsettings get org.gnome.desktop.interface gtk-theme\n"},
      // The graphics command's tools and the pacman database log nothing.
      {command_of(step::gpu) | command_of(step::packages), ""},
  };
  for (const auto& c : cases) {
    info_ = sys_info{};
    // Every command-backed text, from the list.
    for (const field& f : kFields) {
      if (f.type == field_type::text && command_of(f.filled_by) != kNoCommands)
        copy_text(f.text(info_), "kept");
    }
    write_file(log_path(), "");
    collect_sys_info(info_, c.commands, root_.path());
    EXPECT_EQ(calls(), c.calls) << c.commands;
    for (const field& f : kFields) {
      if (f.type != field_type::text || command_of(f.filled_by) == kNoCommands) continue;
      EXPECT_EQ(text_of(f.text(info_)) == "kept", (c.commands & command_of(f.filled_by)) == 0)
          << c.commands << " " << f.name;
    }
    // The facts from files, kernel calls and the environment come regardless.
    EXPECT_EQ(text_of(info_.os_id), "fixture");
    EXPECT_EQ(text_of(info_.host_model), "Unknown");
    EXPECT_EQ(text_of(info_.battery), "N/A");
    if (c.commands & command_of(step::gpu)) {
      EXPECT_EQ(text_of(info_.gpu), "Amdgpu");
    }
    if (c.commands & command_of(step::packages)) {
      EXPECT_EQ(text_of(info_.packages), "1");
    }
  }
}

// The steps whose source is the machine itself, which no fixture lays out:
// on some machine they give their fallback (no passwd entry for the build
// user in a chroot, no interface but loopback, the first minute after boot).
constexpr step kFromTheMachine[] = {
    step::user, step::host, step::kernel, step::uptime_and_memory, step::date_time, step::ip_local};

// The texts of the list, but those the machine gives, that are empty or
// hold their fallback word: their source was not found. A command probe
// writes its field even when its command is missing (it empties it first),
// so being written shows only that the probe ran.
std::string texts_at_their_fallback(sys_info& info) {
  std::string left;
  for (const field& f : kFields) {
    const bool from_the_machine =
        std::ranges::find(kFromTheMachine, f.filled_by) != std::end(kFromTheMachine);
    if (f.type != field_type::text || from_the_machine) continue;
    const std::string_view value = fixed_text(f.text(info));
    if (value.empty() || value == f.fallback) left += std::string(f.name) + "\n";
  }
  return left;
}

// A field that no probe writes would show whatever the record held: a
// zeroed record's empty text in the program.
TEST_F(probes_test, a_collection_where_every_source_exists_writes_every_field) {
  lay_out_every_source();
  sys_info info = testing::marked_record();
  collect_sys_info(info, kAllCommands, root_.path());
  EXPECT_EQ(testing::fields_left_marked(info), "") << "fields that no probe filled";
  EXPECT_EQ(texts_at_their_fallback(info), "") << "fields whose source is missing here";
  EXPECT_EQ(fixed_text(info.gpu), "Fixturegpu");
  EXPECT_EQ(fixed_text(info.ip_public), "192.0.2.7");
}

// The command lines the I/O watch saw, in order.
std::vector<std::string> g_commands_seen;
void ignore_file(std::string_view, bool) {}
void see_command(const char* command, int) { g_commands_seen.emplace_back(command); }
constexpr io_watch kCommandWatch = {ignore_file, see_command};

// The commands `run` starts, as the watch sees them.
template <typename Run>
std::vector<std::string> commands_started_by(Run run) {
  g_commands_seen.clear();
  g_io_watch = &kCommandWatch;
  run();
  g_io_watch = nullptr;
  return g_commands_seen;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Whatever the steps are: a collection asked for no command starts none
// (a step that runs one but is marked as running none would start it for
// every template), one asked for a single bit starts exactly what that
// step does alone, and every step marked as running a command starts one
// where each source exists.
TEST_F(probes_test, collection_starts_exactly_the_commands_of_the_bits_asked_for) {
  for (const char* name : {"findmnt", "gsettings", "iwgetid", "curl", "rpm"}) stub(name, "");
  put("/sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\n");
  put("/var/lib/dpkg/info/bash.list", "");
  put("/var/lib/rpm/Packages", "");
  EXPECT_EQ(
      joined(commands_started_by([&] { collect_sys_info(info_, kNoCommands, root_.path()); })), "");
  for (const probe_step& s : kProbeSteps) {
    if (s.command == runs::no_command) continue;
    const std::vector<std::string> alone =
        commands_started_by([&] { s.fill(info_, root_.path()); });
    EXPECT_FALSE(alone.empty()) << "step " << static_cast<int>(s.id) << " started no command";
    EXPECT_EQ(joined(commands_started_by(
                  [&] { collect_sys_info(info_, command_of(s.id), root_.path()); })),
              joined(alone))
        << "step " << static_cast<int>(s.id);
  }
}

// A DHCP server names the host and writes resolv.conf, a hypervisor names
// the CPU and the product: whatever they send, no control reaches a field.
TEST_F(probes_test, collection_strips_controls_from_every_system_text) {
  const std::string osc52 = "\033]52;c;ZXZpbA==\a";
  put("/proc/cpuinfo", "model name\t: CPU" + osc52 + " 9000\n");
  put("/sys/class/dmi/id/product_name", "Box\033[2J\n");
  put("/etc/resolv.conf", "nameserver 192.0.2.1\033]0;title\a\n");
  put("/etc/os-release",
      "PRETTY_NAME=\"OS\x9b"
      "2J\"\nID=fixture\nID_LIKE=\"base\033[2J debian\"\n");
  put("/sys/class/power_supply/BAT0/capacity", "5\x07\n");
  put("/sys/class/power_supply/BAT0/status",
      "Full\xc2\x9b"
      "1m\n");
  set_env("TERM", ("xterm" + osc52).c_str());
  stub("iwgetid", "printf 'Caf\\303\\251\\233\\033[2J\\302\\233\\177Net\\a\\n'");
  stub("findmnt", "printf 'ext4\\033[8m\\n'");
  collect_sys_info(info_, kAllCommands, root_.path());

  EXPECT_EQ(text_of(info_.cpu), "CPU]52;c;ZXZpbA== 9000");
  EXPECT_EQ(text_of(info_.host_model), "Box[2J");
  EXPECT_EQ(text_of(info_.dns), "192.0.2.1]0;title");
  EXPECT_EQ(text_of(info_.os), "OS2J");
  EXPECT_EQ(text_of(info_.os_id_like), "base[2J debian");
  EXPECT_EQ(text_of(info_.battery), "5%");
  EXPECT_EQ(text_of(info_.bat_status), "Full1m");
  EXPECT_EQ(text_of(info_.term), "xterm]52;c;ZXZpbA==");
  EXPECT_EQ(text_of(info_.wifi), "Caf\xc3\xa9[2JNet");
  EXPECT_EQ(text_of(info_.disk_fs), "ext4[8m");
  for (std::span<char> field : text_fields(info_)) {
    for (char byte : fixed_text(field)) {
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7F && value != 0x9B) << fixed_text(field);
    }
  }
}

TEST_F(probes_test, environment_facts_and_their_fallbacks) {
  for (const char* name :
       {"SHELL", "XDG_SESSION_TYPE", "LANG", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "TERM"})
    set_env(name, nullptr);
  probe_shell(info_);
  probe_locale(info_);
  probe_desktop(info_);
  probe_terminal(info_);
  EXPECT_EQ(text_of(info_.shell), "unknown");
  EXPECT_EQ(text_of(info_.display_server), "Unknown");
  EXPECT_EQ(text_of(info_.locale), "Unknown");
  EXPECT_EQ(text_of(info_.de), "Unknown");
  EXPECT_EQ(text_of(info_.wm), "Unknown");
  EXPECT_EQ(text_of(info_.term), "Unknown");

  set_env("SHELL", "");
  set_env("XDG_SESSION_TYPE", std::string(40, 'w').c_str());
  set_env("LANG", "fr_FR.UTF-8");
  set_env("XDG_CURRENT_DESKTOP", "GNOME");
  set_env("TERM", "xterm-256color");
  probe_shell(info_);
  probe_locale(info_);
  probe_desktop(info_);
  probe_terminal(info_);
  EXPECT_EQ(text_of(info_.shell), "");
  EXPECT_EQ(text_of(info_.display_server), std::string(31, 'w'));
  EXPECT_EQ(text_of(info_.locale), "fr_FR.UTF-8");
  EXPECT_EQ(text_of(info_.de), "GNOME");
  EXPECT_EQ(text_of(info_.wm), "GNOME");
  EXPECT_EQ(text_of(info_.term), "xterm-256color");

  set_env("DESKTOP_SESSION", "gnome-xorg");
  probe_desktop(info_);
  EXPECT_EQ(text_of(info_.wm), "gnome-xorg");
}

// Whether `text` has the form `shape`: "0" stands for one digit, "#" for one
// or more, any other byte for itself.
bool has_shape(std::string_view text, std::string_view shape) {
  const auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  std::size_t pos = 0;
  for (char want : shape) {
    if (want == '0' || want == '#') {
      if (pos == text.size() || !is_digit(text[pos])) return false;
      ++pos;
      while (want == '#' && pos < text.size() && is_digit(text[pos])) ++pos;
    } else if (pos == text.size() || text[pos++] != want) {
      return false;
    }
  }
  return pos == text.size();
}

// What the kernel answers differs from machine to machine; the forms the
// template shows do not.
TEST_F(probes_test, kernel_facts_take_the_forms_the_template_shows) {
  probe_user(info_);
  probe_host(info_);
  probe_kernel(info_);
  probe_cores(info_);
  probe_uptime_and_memory(info_);
  probe_date_time(info_);
  EXPECT_NE(text_of(info_.user), "");
  EXPECT_EQ(text_of(info_.user).find('\n'), std::string::npos);
  EXPECT_EQ(text_of(info_.host).find('\n'), std::string::npos);
  EXPECT_NE(text_of(info_.kernel), "");
  EXPECT_NE(text_of(info_.arch), "");
  EXPECT_GE(info_.cores, 1);
  EXPECT_TRUE(has_shape(text_of(info_.uptime), "#d #h #m")) << info_.uptime;
  EXPECT_GT(info_.ram_total_mb, 0u);
  EXPECT_LE(info_.ram_used_mb, info_.ram_total_mb);
  EXPECT_LE(info_.swap_used_mb, info_.swap_total_mb);
  EXPECT_TRUE(has_shape(text_of(info_.date), "00/00/0000")) << info_.date;
  EXPECT_TRUE(has_shape(text_of(info_.time), "00:00:00")) << info_.time;

  // The disk is the file system that holds the root; a root that is not
  // there shows none.
  probe_disk(info_, root_.path());
  EXPECT_GT(info_.disk_total_mb, 0u);
  EXPECT_LE(info_.disk_used_mb, info_.disk_total_mb);
  probe_disk(info_, root_.path() + "/missing");
  EXPECT_EQ(info_.disk_total_mb, 0u);
  EXPECT_EQ(info_.disk_used_mb, 0u);
}

}  // namespace
}  // namespace tessaview
