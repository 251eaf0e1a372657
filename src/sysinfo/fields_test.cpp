// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/fields.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "common/text.h"
#include "render/variables.h"
#include "sample_info.h"
#include "sysinfo/collect.h"
#include "sysinfo/system_io.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::temp_dir;
using testing::write_file;

// What a field holds before anything writes it: a text full of '#' (which
// the control filter keeps), a number no source gives.
constexpr char kMarker = '#';
constexpr std::int64_t kCountSentinel = 0x5A5A5A5A5A5A5A5A;
constexpr std::uint64_t kAmountSentinel = 0xA5A5A5A5A5A5A5A5;

sys_info marked_record() {
  static sys_info info;
  for (const field& f : kFields) {
    if (f.type == field_type::text) {
      const std::span<char> text = f.text(info);
      std::fill(text.begin(), text.end() - 1, kMarker);
      text.back() = '\0';
    } else if (f.type == field_type::count) {
      info.*f.count = kCountSentinel;
    } else {
      info.*f.amount = kAmountSentinel;
    }
  }
  return info;
}

// The fields of the list that still hold their mark, one name a line.
std::string fields_left_marked(sys_info& info) {
  sys_info marked = marked_record();
  std::string left;
  for (const field& f : kFields) {
    bool same = false;
    if (f.type == field_type::text) {
      same = fixed_text(f.text(info)) == fixed_text(f.text(marked));
    } else if (f.type == field_type::count) {
      same = info.*f.count == kCountSentinel;
    } else {
      same = info.*f.amount == kAmountSentinel;
    }
    if (same) left += std::string(f.name) + "\n";
  }
  return left;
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

// The environment variables a test sets, put back afterwards; renders as
// the renderer's tests do.
class fields_test : public testing::render_fixture {
 protected:
  void TearDown() override {
    if (!old_cwd_.empty()) {
      EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    render_fixture::TearDown();
  }

  void set_env(const char* name, const char* value) { env_.set(name, value); }

  void put(const std::string& path, std::string_view content) {
    testing::write_tree_file(root_.path(), path, content);
  }

  // A machine where every source exists: each file the probes read, each
  // command on PATH (stubs, and the shell tools they pipe through), each
  // variable set, and a logo for its ID in the current directory.
  void lay_out_every_source() {
    put("/etc/os-release", "PRETTY_NAME=\"Fixture OS 1\"\nID=fixture\n");
    put("/proc/cpuinfo", "model name\t: Fixture CPU\n");
    put("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3200000\n");
    put("/sys/class/dmi/id/product_name", "Fixture Box\n");
    put("/sys/class/drm/card0/device/uevent", "DRIVER=fixturegpu\n");
    put("/var/lib/dpkg/info/bash.list", "");
    put("/var/lib/rpm/Packages", "");
    put("/sys/class/power_supply/BAT0/capacity", "50\n");
    put("/sys/class/power_supply/BAT0/status", "Charging\n");
    put("/etc/resolv.conf", "nameserver 192.0.2.53\n");
    testing::link_shell_tools(bin_.path());
    testing::write_stub(bin_.path(), "findmnt", "echo ext4");
    testing::write_stub(bin_.path(), "gsettings", "echo \"'Fixture'\"");
    testing::write_stub(bin_.path(), "rpm", "echo one");
    testing::write_stub(bin_.path(), "iwgetid", "echo FixtureNet");
    testing::write_stub(bin_.path(), "curl", "echo 192.0.2.7");
    set_env("PATH", bin_.path().c_str());
    for (const char* name :
         {"SHELL", "LANG", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_TYPE", "TERM"})
      set_env(name, "fixture");
    char cwd[kPathSize];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    ASSERT_EQ(mkdir("logos", 0755), 0);
    write_file("logos/fixture.txt", "#\n");
  }

  temp_dir root_;
  temp_dir bin_;
  temp_dir work_;

 private:
  testing::saved_environment env_;
  std::string old_cwd_;
};

// A field that no probe writes would show whatever the record held: a
// zeroed record's empty text in the program.
TEST_F(fields_test, a_collection_where_every_source_exists_writes_every_field) {
  lay_out_every_source();
  sys_info info = marked_record();
  collect_sys_info(info, kAllCommands, root_.path());
  EXPECT_EQ(fields_left_marked(info), "") << "fields that no probe filled";
  EXPECT_EQ(texts_at_their_fallback(info), "") << "fields whose source is missing here";
  EXPECT_EQ(fixed_text(info.gpu), "Fixturegpu");
  EXPECT_EQ(fixed_text(info.ip_public), "192.0.2.7");
}

TEST_F(fields_test, the_sample_record_sets_every_field) {
  sys_info info = testing::sample_info(marked_record());
  EXPECT_EQ(fields_left_marked(info), "") << "fields that sample_info() leaves out";
}

// A template names a command-backed fact by its variable, so a field whose
// name is no variable could never call for its command.
TEST_F(fields_test, every_command_is_called_for_by_a_variable) {
  const std::span<const std::string_view> variables = variable_names();
  for (const command_name& entry : kCommandNames) {
    EXPECT_NE(std::find(variables.begin(), variables.end(), entry.name), variables.end())
        << entry.name;
  }
  command_set named = kNoCommands;
  for (const command_name& entry : kCommandNames) named |= entry.command;
  EXPECT_EQ(named, kAllCommands);
}

// A field nothing reads could never be seen: every field is shown by its
// variable, read by a usage rule or read by the logo store, so changing it
// changes what a template of every tag shows.
TEST_F(fields_test, every_field_is_shown_by_a_variable_a_usage_rule_or_the_logo_store) {
  std::string every_tag = "{logo}{small_logo}";
  for (std::string_view name : variable_names()) every_tag += "|{" + std::string(name) + "}";
  for (std::string_view prefix : usage_prefixes()) {
    for (const char* unit : {"", ":gb", ":%"}) every_tag += "|{" + std::string(prefix) + unit + "}";
  }
  every_tag += "\n";
  // Only the changed text names a logo here.
  write_logo("changed", "logo\n");
  write_logo("changed_small", "small logo\n");
  const sys_info sample = testing::sample_info();
  const std::string before = render(every_tag, sample);
  for (const field& f : kFields) {
    sys_info changed = sample;
    if (f.type == field_type::text) {
      copy_text(f.text(changed), "changed");
    } else if (f.type == field_type::count) {
      ++(changed.*f.count);
    } else {
      ++(changed.*f.amount);
    }
    EXPECT_NE(render(every_tag, changed), before) << f.name << " is shown by nothing";
  }
}

TEST_F(fields_test, field_names_are_unique) {
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    for (std::size_t j = i + 1; j < std::size(kFields); ++j)
      EXPECT_NE(kFields[i].name, kFields[j].name);
  }
}

}  // namespace
}  // namespace tessaview
