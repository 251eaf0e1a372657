// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The built program, run in a temporary directory with a controlled
// environment and a PATH of stubs only, compared byte for byte.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/default_template.h"
#include "app/help.h"
#include "render/render.h"
#include "sysinfo/fields.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::temp_dir;
using testing::write_file;

using testing::kNotice;
using testing::kReset;

class e2e_test : public testing::program_test {
 protected:
  int entries_in_work_dir() {
    int count = 0;
    DIR* dir = opendir(work_.path().c_str());
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
  }

  // A stub for the first program of every command the probes start (the
  // graphics command is known by its cat, the package command by its ls),
  // each logging its name alone. The outputs the cases read are given
  // here; any other stub prints nothing.
  void log_commands() {
    const std::map<std::string, std::string> outputs = {
        {"findmnt", "echo ext4"},        {"cat", "echo DRIVER=fixture"},
        {"gsettings", "echo \"'Arc'\""}, {"ls", "printf 'a.list\\nb.list\\n'"},
        {"curl", "echo 198.51.100.4"},
    };
    for (const probe_step& s : kProbeSteps) {
      for (const std::string& name : first_programs(s)) {
        const auto output = outputs.find(name);
        testing::write_stub(bin_path(), name,
                            "echo " + name + " >> " + testing::shell_quoted(command_log()) + "\n" +
                                (output == outputs.end() ? "true" : output->second));
      }
    }
  }
  // The first program of each command line step `s` starts where every
  // command has its source.
  std::vector<std::string> first_programs(const probe_step& s) {
    if (s.command == runs::no_command) return {};
    if (sources_.empty()) {
      sources_ = sources_dir_.path();
      testing::lay_out_command_sources(sources_);
    }
    std::vector<std::string> firsts;
    for (const std::string& command : testing::commands_started(s, sources_))
      firsts.push_back(testing::programs_of(command).front());
    return firsts;
  }
  // The names the stubs log for a run of `commands`, in the collection's order.
  std::string programs_run_for(command_set commands) {
    std::string names;
    for (const probe_step& s : kProbeSteps) {
      if ((commands & command_of(s.id)) == 0) continue;
      for (const std::string& name : first_programs(s)) names += name + "\n";
    }
    return names;
  }
  std::string command_log() const { return stubs_ / "commands.log"; }
  // The names logged since the last call.
  std::string commands_run() {
    const std::string names = read_file(command_log());
    unlink(command_log().c_str());
    return names;
  }

 private:
  temp_dir sources_dir_;
  std::string sources_;
};

TEST_F(e2e_test, help_prints_the_help_text_alone) {
  for (const char* word : {"help", "--help", "-h"}) {
    const run_result result = run({word, "ignored"});
    EXPECT_EQ(result.exit_status, 0) << word;
    EXPECT_EQ(result.out, kHelpText) << word;
    EXPECT_EQ(result.err, "") << word;
    EXPECT_EQ(entries_in_work_dir(), 0) << word;
  }
  EXPECT_EQ(std::count(kHelpText.begin(), kHelpText.end(), '\n'), 37);
}

TEST_F(e2e_test, anything_else_runs_the_program) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"HELP"}, {"-help"}, {"--h"}, {"x", "help"}, {""}}) {
    write_file(work_ / "tessaview.conf", "plain {OS}\n");
    const run_result result = run(args);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, "plain {OS}\n\033[0m") << args[0];
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(e2e_test, first_run_writes_the_default_template_and_renders_it) {
  const run_result first = run();
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
  ASSERT_TRUE(first.out.starts_with(kNotice)) << first.out;
  ASSERT_TRUE(first.out.ends_with(kReset));
  const std::string rendered =
      first.out.substr(kNotice.size(), first.out.size() - kNotice.size() - kReset.size());
  // One output line per template line, every label that this machine's
  // facts cannot hide in its yellow.
  const auto lines = static_cast<std::ptrdiff_t>(testing::default_template_lines());
  EXPECT_EQ(std::count(rendered.begin(), rendered.end(), '\n'), lines);
  EXPECT_TRUE(rendered.starts_with("\033[0m")) << rendered;
  for (const testing::default_label& label : testing::default_labels()) {
    if (label.optional) continue;
    EXPECT_NE(rendered.find("\033[38;2;255;255;0m" + label.text + "\033[0m: "), std::string::npos)
        << label.text;
  }

  const run_result second = run();
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_EQ(second.err, "");
  EXPECT_FALSE(second.out.starts_with("Fichier")) << second.out;
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), lines);
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
}

TEST_F(e2e_test, template_renders_exactly) {
  write_file(work_ / "tessaview.conf",
             "{fg:red}{bold}ab{reset}{align:X}|{bg:1,2,3}{OS}\n"
             "abcd{align:X}|{fg:oops}{\n"
             "{if:foo}{endif}{fg:green}{Bold}{}");
  const run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "\033[38;2;255;0;0m\033[1mab\033[0m  |\033[48;2;1;2;3m{OS}\n"
            "abcd|\033[38;2;200;200;200m{\n"
            "{if:foo}\033[38;2;0;255;0m{Bold}{}\n"
            "\033[0m");
}

TEST_F(e2e_test, command_and_environment_facts_reach_the_output) {
  stub("findmnt", "echo btrfs");
  stub("gsettings",
       "case \"$3\" in gtk-theme) echo \"'Arc-Dark'\";; *) echo \"'Inter 10'\";; esac");
  stub("iwgetid", "printf 'Home\\033[2J\\n'");
  stub("curl", "echo 198.51.100.4");
  write_file(work_ / "tessaview.conf",
             "{shell}|{display_server}|{locale}|{de}|{wm}|{term}\n"
             "{disk_fs}|{theme}|{font}|{wifi}|{ip_public}\n"
             "{if:wifi}on wifi{endif}\n");
  const run_result result = run_program(
      {}, work_.path(),
      {"PATH=" + bin_path(), "HOME=" + work_.path(), "SHELL=/bin/zsh", "XDG_SESSION_TYPE=wayland",
       "LANG=fr_FR.UTF-8", "XDG_CURRENT_DESKTOP=KDE", "TERM=xterm-kitty"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "/bin/zsh|wayland|fr_FR.UTF-8|KDE|KDE|xterm-kitty\n"
            "btrfs|Arc-Dark|Inter 10|Home[2J|198.51.100.4\n"
            "on wifi\n\033[0m");
}

TEST_F(e2e_test, missing_commands_and_variables_give_the_fallbacks) {
  write_file(work_ / "tessaview.conf",
             "{shell}|{display_server}|{locale}|{de}|{wm}|{term}\n"
             "{disk_fs}|{theme}|{font}|{wifi}|{ip_public}|{if:wifi}on wifi{endif}\n");
  const run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "unknown|Unknown|Unknown|Unknown|Unknown|Unknown\n|||N/A||\n\033[0m");
}

TEST_F(e2e_test, directory_named_like_the_template_renders_nothing) {
  ASSERT_EQ(mkdir((work_ / "tessaview.conf").c_str(), 0755), 0);
  const run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kReset);
  EXPECT_EQ(result.err, "");
}

TEST_F(e2e_test, empty_template_renders_nothing) {
  write_file(work_ / "tessaview.conf", "");
  const run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, kReset);
  EXPECT_EQ(result.err, "");
}

// A run costs what its template shows: a command runs only for a fact the
// template names, wherever it names it, and those that run keep their order.
TEST_F(e2e_test, a_template_runs_only_the_commands_of_the_facts_it_names) {
  log_commands();
  const struct {
    const char* text;
    const char* out;  // nullptr where the machine decides
    command_set commands;
  } cases[] = {
      {"{user}@{host} {os} {kernel} {uptime} {ram}\n", nullptr, kNoCommands},
      {"{if:gpu}x{endif}\n", "x\n", command_of(step::gpu)},
      {"{disk_fs}|{wifi}|{ip_public}\n", "ext4|N/A|198.51.100.4\n",
       command_of(step::disk_fs) | command_of(step::wifi) | command_of(step::ip_public)},
      {"{ip_public} {gpu}\n", "198.51.100.4 Fixture\n",
       command_of(step::gpu) | command_of(step::ip_public)},
      // Hidden, or inside another tag: the name still runs its command.
      {"{if:wifi}{theme}{endif}", "\n", command_of(step::theme) | command_of(step::wifi)},
      {"{fg:font}\n", "\033[38;2;200;200;200m\n", command_of(step::font)},
  };
  for (const auto& c : cases) {
    write_file(work_ / "tessaview.conf", c.text);
    const run_result result = run();
    EXPECT_EQ(result.exit_status, 0) << c.text;
    EXPECT_EQ(result.err, "") << c.text;
    if (c.out) {
      EXPECT_EQ(result.out, c.out + std::string(kReset)) << c.text;
    }
    EXPECT_EQ(commands_run(), programs_run_for(c.commands)) << c.text;
  }

  // A template that cannot be read shows nothing and costs nothing.
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(mkdir((work_ / "tessaview.conf").c_str(), 0755), 0);
  EXPECT_EQ(run().out, kReset);
  EXPECT_EQ(commands_run(), "");
}

// The package count reads a pacman database when there is one, and the
// databases of distributions without dpkg or rpm (and asks nix-store on
// NixOS), so the host's own are hidden for the cases that expect the
// package command.
TEST_F(e2e_test, the_default_template_runs_the_commands_of_its_facts_and_packages_its_own) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  log_commands();
  const std::string hide =
      "for db in /var/lib/pacman /var/lib/rpm /lib/apk/db /usr/lib/apk/db /var/db/xbps"
      " /var/db/pkg /var/lib/pkgtools /var/log/packages /var/lib/eopkg /run/current-system; do"
      " if [ -d $db ]; then mount -t tmpfs tmpfs $db || exit 1; fi; done";
  const std::string every =
      programs_run_for(commands_for_template(template_lines, load_template_text(kDefaultTemplate)));

  // The first run, from memory, and the next, from the file it wrote.
  run_result result = run_in_namespaces("--mount", hide);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_EQ(commands_run(), every);
  result = run_in_namespaces("--mount", hide);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_EQ(commands_run(), every);

  // The default shown from memory costs what it shows: where the template
  // cannot be created, and where another user's template is ignored.
  const std::string conf = work_ / "tessaview.conf";
  ASSERT_EQ(unlink(conf.c_str()), 0);
  ASSERT_EQ(symlink("missing", conf.c_str()), 0);
  result = run_in_namespaces("--mount", hide);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_NE(result.out, kReset);
  EXPECT_EQ(commands_run(), every);
  ASSERT_EQ(unlink(conf.c_str()), 0);
  write_file(conf, "{user}\n");
  ASSERT_EQ(lchown(conf.c_str(), testing::nobody_uid(), testing::nobody_uid()), 0);
  result = run_in_namespaces("--mount", hide);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "tessaview: ignoring tessaview.conf: owned by another user\n");
  EXPECT_FALSE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_EQ(commands_run(), every);
  ASSERT_EQ(unlink(conf.c_str()), 0);

  write_file(conf, "{packages}\n");
  result = run_in_namespaces("--mount", hide);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "2\n" + std::string(kReset));
  EXPECT_EQ(commands_run(), programs_run_for(command_of(step::packages)));
}

// The program always reads "/"; as root, a private mount namespace lets a
// test lay fixture files over the system's own for that one run.
TEST_F(e2e_test, file_facts_reach_the_output_from_the_system_paths) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  const char* targets[] = {"/etc/os-release", "/proc/cpuinfo", "/etc/resolv.conf",
                           "/sys/class/power_supply"};
  for (const char* target : targets) {
    if (access(target, F_OK) != 0) GTEST_SKIP() << target << " is missing on this machine";
  }

  temp_dir fixture;
  // VERSION_ID comes first, as Debian and Ubuntu write it.
  write_file(fixture / "os-release",
             "VERSION_ID=\"24.04\"\nID=ubuntu\nPRETTY_NAME=\"Fixture OS 24.04\"\n");
  write_file(fixture / "cpuinfo", "processor\t: 0\nmodel name\t: Fixture CPU @ 1.00GHz\n");
  write_file(fixture / "resolv.conf", "# nameserver 9.9.9.9\nnameserver 192.0.2.53\n");
  ASSERT_EQ(mkdir((fixture / "power_supply").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((fixture / "power_supply/BAT0").c_str(), 0755), 0);
  write_file(fixture / "power_supply/BAT0/capacity", "42\n");
  write_file(fixture / "power_supply/BAT0/status", "Charging\n");
  ASSERT_EQ(mkdir((work_ / "logos").c_str(), 0755), 0);
  write_file(work_ / "logos/ubuntu.txt", "U1\nU2\n");
  write_file(work_ / "tessaview.conf",
             "{logo}|{os}|{dns}\n"
             "{logo}|{cpu}|{battery} {bat_status}{if:laptop} laptop{endif}\n");

  std::string mounts = "true";
  const std::string sources[] = {"os-release", "cpuinfo", "resolv.conf", "power_supply"};
  for (std::size_t i = 0; i < std::size(targets); ++i)
    mounts += " && mount --bind " + testing::shell_quoted(fixture / sources[i]) + " " + targets[i];
  const run_result result = run_in_namespaces("--mount", mounts);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "U1|Fixture OS 24.04|192.0.2.53\n"
            "U2|Fixture CPU @ 1.00GHz|42% Charging laptop\n\033[0m");
}

}  // namespace
}  // namespace tessaview
