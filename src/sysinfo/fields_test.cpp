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

class fields_test : public testing::render_fixture {};

TEST_F(fields_test, the_sample_record_sets_every_field) {
  sys_info info = testing::sample_info(testing::marked_record());
  EXPECT_EQ(testing::fields_left_marked(info), "") << "fields that sample_info() leaves out";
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
