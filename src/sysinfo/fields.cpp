// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/fields.h"

namespace tessaview {

command_set commands_named_in(std::string_view line) {
  command_set commands = kNoCommands;
  for (const command_name& entry : kCommandNames) {
    if (line.find(entry.name) != std::string_view::npos) commands |= entry.command;
  }
  return commands;
}

}  // namespace tessaview
