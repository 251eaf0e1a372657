// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// tessaview-facts: why a fact is what it is. Built with the tests and never
// installed, it collects as a run does, from the library's own probes, and
// prints for every field of the list its value and where it came from: the
// files read (and whether each opened), the commands run (and their
// pipeline's exit status), or the kernel calls and variables its probe
// reads.
//
//   tessaview-facts [--all] [ROOT]   the facts, for the template in the current
//                                    directory (or the built-in one), or with
//                                    --all every command-backed fact too
//   tessaview-facts --commands [ROOT]
//                                    each command-backed fact's name and, a tab
//                                    before each, the commands its probe runs
//                                    on this machine (the benchmark's list)
//
// ROOT, an absolute path, stands for "/" as the tests' fixture trees do.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/default_template.h"
#include "render/render.h"
#include "sysinfo/collect.h"
#include "sysinfo/control_filter.h"
#include "sysinfo/fields.h"
#include "sysinfo/system_io.h"

namespace {

using namespace tessaview;

std::vector<std::string> g_events;
std::vector<std::string> g_commands;

std::string status_text(int status) {
  if (status == -1) return "could not start";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

constexpr io_watch kWatch = {
    [](std::string_view path, bool opened) {
      g_events.push_back("file " + std::string(path) + (opened ? ": opened" : ": not opened"));
    },
    [](const char* command, int status) {
      g_commands.push_back(command);
      g_events.push_back("command " + std::string(command) + ": " + status_text(status));
    },
};

std::string value_of(const field& f, sys_info& info) {
  switch (f.type) {
    case field_type::text:
      return std::string(fixed_text(f.text(info)));
    case field_type::count:
      return std::to_string(info.*f.count);
    case field_type::amount:
      return std::to_string(info.*f.amount);
  }
  return "";
}

// The names that call for a step's command, as a template would write them.
std::string names_of(step id) {
  std::string names;
  for (const command_name& entry : kCommandNames) {
    if (entry.command != command_of(id)) continue;
    if (!names.empty()) names += ' ';
    names += entry.name;
  }
  return names;
}

// The commands of the template a run in this directory would show.
command_set template_commands() {
  int count = load_template("tessaview.conf");
  if (count == kNoTemplate) count = load_template_text(kDefaultTemplate);
  return commands_for_template(template_lines, count);
}

int print_commands(std::string_view root) {
  static sys_info info;
  for (const probe_step& s : kProbeSteps) {
    if (s.command == runs::no_command) continue;
    g_commands.clear();
    s.fill(info, root);
    std::printf("%s\n", names_of(s.id).c_str());
    for (const std::string& command : g_commands) std::printf("\t%s\n", command.c_str());
  }
  return 0;
}

int print_facts(command_set commands, std::string_view root) {
  static sys_info info;
  std::vector<std::string> events[std::size(kProbeSteps)];
  bool ran[std::size(kProbeSteps)] = {};
  for (const probe_step& s : kProbeSteps) {
    if (!step_runs(s, commands)) continue;
    g_events.clear();
    s.fill(info, root);
    const auto index = static_cast<std::size_t>(s.id);
    events[index] = g_events;
    ran[index] = true;
  }
  // As in a run: what the template shows has no controls left.
  strip_controls(info);
  for (const field& f : kFields) {
    const auto index = static_cast<std::size_t>(f.filled_by);
    const probe_step& s = kProbeSteps[index];
    std::printf("%.*s: %s\n", static_cast<int>(f.name.size()), f.name.data(),
                value_of(f, info).c_str());
    if (!ran[index]) {
      std::printf("  not collected: the template names none of: %s\n", names_of(s.id).c_str());
      continue;
    }
    if (!s.reads.empty())
      std::printf("  reads %.*s\n", static_cast<int>(s.reads.size()), s.reads.data());
    for (const std::string& event : events[index]) std::printf("  %s\n", event.c_str());
    const std::string_view fallback = f.fallback.empty() ? "empty" : f.fallback;
    std::printf("  fallback: %.*s\n", static_cast<int>(fallback.size()), fallback.data());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool all = false;
  bool list_commands = false;
  std::string_view root = "/";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--all") {
      all = true;
    } else if (arg == "--commands") {
      list_commands = true;
    } else if (!arg.starts_with('-')) {
      root = arg;
    } else {
      std::fprintf(stderr, "usage: tessaview-facts [--all | --commands] [ROOT]\n");
      return 2;
    }
  }
  g_io_watch = &kWatch;
  use_safe_command_path();
  // As in a run: the template is read here, the commands run in "/", and
  // none runs where "/" cannot be entered.
  const command_set commands = all || list_commands ? kAllCommands : template_commands();
  if (chdir("/") != 0) {
    std::fprintf(stderr, "tessaview-facts: cannot enter /: no command runs\n");
    if (list_commands) return 1;
    return print_facts(kNoCommands, root);
  }
  if (list_commands) return print_commands(root);
  return print_facts(commands, root);
}
