// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview-facts against a fixture tree and a PATH of stubs (curl among
// them, so nothing asks the network).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "sysinfo/fields.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::temp_dir;
using testing::write_file;

class facts_test : public testing::program_test {
 protected:
  void SetUp() override {
    program_test::SetUp();
    put("/etc/os-release", "PRETTY_NAME=\"Fixture OS\"\nID=fixture\n");
    put("/sys/class/drm/card0/device/uevent", "DRIVER=fixturegpu\n");
    stub("findmnt", "echo ext4");
    stub("gsettings", "exit 1");
    stub("iwgetid", "exit 3");
    stub("curl", "echo 192.0.2.7");
  }

  void put(const std::string& path, std::string_view content) {
    testing::write_tree_file(root_.path(), path, content);
  }

  testing::run_result facts(std::vector<std::string> args) {
    args.push_back(root_.path());
    return testing::run_program(args, work_.path(), env(), {}, TESSAVIEW_FACTS);
  }

  temp_dir root_;
};

TEST_F(facts_test, every_field_shows_its_value_and_where_it_came_from) {
  const testing::run_result result = facts({"--all"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string& out = result.out;
  const std::string root = root_.path();
  // The command line each step starts here, as the probes have it.
  const auto command = [&](step id) {
    const std::vector<std::string> started = testing::commands_started(probe_step_of(id), root);
    return started.empty() ? std::string("(none)") : started.front();
  };
  for (const std::string& expected : std::vector<std::string>{
           "os: Fixture OS\n  file " + root + "/etc/os-release: opened\n",
           "os_id: fixture\n  file " + root + "/etc/os-release: opened\n",
           "dns: \n  file " + root + "/etc/resolv.conf: not opened\n  fallback: empty\n",
           "disk_fs: ext4\n  command " + command(step::disk_fs) + ": exit 0\n",
           "theme: \n  command " + command(step::theme) + ": exit 0\n",
           "gpu: Fixturegpu\n  command " + command(step::gpu) + ": exit 0\n",
           "wifi: \n  command " + command(step::wifi) + ": exit 3\n",
           "ip_public: 192.0.2.7\n",
           "shell: unknown\n  reads $SHELL\n  fallback: unknown\n",
       }) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin:\n" << out;
  }
  for (const field& f : kFields) {
    const std::string line = std::string(f.name) + ": ";
    EXPECT_TRUE(out.starts_with(line) || out.find("\n" + line) != std::string::npos) << f.name;
  }
}

// Without --all it collects what a run in the directory would: here the
// template names the graphics driver alone.
TEST_F(facts_test, only_the_commands_the_template_names_run) {
  write_file(work_ / "tessaview.conf", "{gpu}\n");
  const testing::run_result result = facts({});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("gpu: Fixturegpu\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("disk_fs: \n  not collected: the template names none of: disk_fs\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("ip_public: \n  not collected"), std::string::npos) << result.out;
}

// The benchmark's list: what each command-backed fact runs on this machine,
// the package rules applied (no pacman database, no rpm one here).
TEST_F(facts_test, commands_lists_what_each_command_backed_fact_runs) {
  const testing::run_result result = facts({"--commands"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::string expected;
  for (const probe_step& s : kProbeSteps) {
    if (s.command == runs::no_command) continue;
    std::string names;
    for (const std::string& name : testing::names_calling_for(s.id))
      names += (names.empty() ? "" : " ") + name;
    expected += names + "\n";
    for (const std::string& command : testing::commands_started(s, root_.path()))
      expected += "\t" + command + "\n";
  }
  EXPECT_EQ(result.out, expected);
  put("/var/lib/pacman/local/bash-5.2/desc", "x\n");
  const testing::run_result pacman = facts({"--commands"});
  EXPECT_NE(pacman.out.find("packages\nwifi\n"), std::string::npos) << pacman.out;
}

}  // namespace
}  // namespace tessaview
