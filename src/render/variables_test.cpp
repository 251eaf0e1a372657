// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "common/text.h"
#include "render/emit.h"
#include "render/render.h"
#include "sysinfo/fields.h"
#include "test_support.h"

namespace tessaview {
namespace {

// Expands single tags against the fixture's sample record and compares both the text written and
// the column left in g_render. The tests go through expand(), which sets the mode and zeroes the
// column first, so a column checked afterwards is the width of that one expansion. Tests that need
// other amounts, empty fields, a logo line or suppression change info_ or g_render before calling
// it.
class variables_test : public testing::render_fixture {
 protected:
  std::string expand(std::string_view tag, render_mode mode = MODE_PRINT) {
    g_render.mode = mode;
    g_render.column = 0;
    expand_variable(tag, info_);
    return take_output();
  }
};

// Each field's variable writes the sample record's value of it, a count in
// decimal; the sample's values differ, so a variable that wrote another
// field would show.
TEST_F(variables_test, every_name_writes_its_field) {
  // Two fields with the same sample value would hide a variable wired to the wrong field, so a
  // repeated value fails here too.
  std::set<std::string> values;
  for (const field& f : kFields) {
    if (f.variable.empty()) continue;
    const std::string value =
        f.type == field_type::count ? std::to_string(info_.*f.count) : std::string(f.view(info_));
    // An empty sample would match a variable that writes nothing, so the test stops here.
    ASSERT_FALSE(value.empty()) << f.name;
    EXPECT_TRUE(values.insert(value).second) << f.name << " holds another field's sample value";
    EXPECT_EQ(expand(f.variable), value) << f.variable;
    EXPECT_EQ(g_render.column, display_width(value)) << f.variable;
  }
}

TEST_F(variables_test, names_outside_the_vocabulary_are_written_back) {
  // Near misses of each kind: wrong case, a trailing space, a name with a letter too many, and
  // usage prefixes cut short. The empty tag comes back as "{}".
  for (const char* tag :
       {"OS", "", "if:foo", "align", "fg", "User", "user ", "logos", "dis", "sw", "ra"}) {
    EXPECT_EQ(expand(tag), "{" + std::string(tag) + "}") << tag;
  }
  expand("OS");
  // The braces count as output: "{OS}" takes four columns.
  EXPECT_EQ(g_render.column, 4);
}

TEST_F(variables_test, usage_units_select_the_form) {
  struct usage_case {
    const char* tag;
    const char* text;
  };
  // RAM 4321 of 15731 MiB, swap 0 of 2047, disk 123456 of 467891.
  const usage_case cases[] = {
      {"ram:gb", "4.2GB / 15.4GB"},
      {"ram:%", "27.5%"},
      {"ram:mb", "4321MB / 15731MB"},
      {"ram:GB", "4321MB / 15731MB"},
      {"ram:gbx", "4321MB / 15731MB"},
      {"ram:", "4321MB / 15731MB"},
      {"ram", "4321MB / 15731MB"},
      {"rams:gb", "4321MB / 15731MB"},
      {"ramble", "4321MB / 15731MB"},
      {"ram::gb", "4321MB / 15731MB"},
      {"swap:%", "0.0%"},
      {"swap:gb", "0.0GB / 2.0GB"},
      {"disk:gb", "120.6GB / 456.9GB"},
      {"disk:%", "26.4%"},
      {"disk", "123456MB / 467891MB"},
      {"disk_fsx", "123456MB / 467891MB"},
      {"diskx", "123456MB / 467891MB"},
  };
  // The cases also pin the lookup order: "disk_fsx" is not the exact name "disk_fs", so it falls
  // to the "disk" prefix and shows MB.
  for (const usage_case& c : cases) EXPECT_EQ(expand(c.tag), c.text) << c.tag;
}

TEST_F(variables_test, usage_forms_on_edge_amounts) {
  // A zero total must give 0.0%, not the NaN of 0 divided by 0.
  info_.swap_total_mb = info_.swap_used_mb = 0;
  EXPECT_EQ(expand("swap:%"), "0.0%");
  EXPECT_EQ(expand("swap:gb"), "0.0GB / 0.0GB");
  EXPECT_EQ(expand("swap"), "0MB / 0MB");

  info_.ram_used_mb = 300;
  info_.ram_total_mb = 900;
  EXPECT_EQ(expand("ram"), "300MB / 900MB");
  EXPECT_EQ(expand("ram:gb"), "0.3GB / 0.9GB");
  EXPECT_EQ(expand("ram:%"), "33.3%");

  // 1076 MiB is 1.05078125 GiB, 1075 MiB 1.0498046875: rounded as printf does.
  info_.ram_used_mb = 1075;
  info_.ram_total_mb = 1076;
  EXPECT_EQ(expand("ram:gb"), "1.0GB / 1.1GB");

  // Used above total is not clamped; the largest counts still format whole.
  info_.disk_used_mb = 2;
  info_.disk_total_mb = 1;
  EXPECT_EQ(expand("disk:%"), "200.0%");
  info_.disk_used_mb = UINT64_MAX;
  info_.disk_total_mb = UINT64_MAX;
  EXPECT_EQ(expand("disk"), "18446744073709551615MB / 18446744073709551615MB");
  // UINT64_MAX has no exact double and rounds up to 2^64; divided by 1024 that is 2^54, the figure
  // expected here.
  EXPECT_EQ(expand("disk:gb"), "18014398509481984.0GB / 18014398509481984.0GB");
  EXPECT_EQ(expand("disk:%"), "100.0%");
}

TEST_F(variables_test, empty_fields_and_the_wifi_replacement) {
  // A NUL in the first byte makes the field read as empty.
  info_.gpu[0] = '\0';
  info_.wifi[0] = '\0';
  info_.cores = -1;
  EXPECT_EQ(expand("gpu"), "");
  EXPECT_EQ(g_render.column, 0);
  // Of the two emptied texts only wifi has a replacement; gpu above writes nothing and leaves the
  // column at 0.
  EXPECT_EQ(expand("wifi"), "N/A");
  EXPECT_EQ(g_render.column, 3);
  // A negative count is printed as it stands, since counts have no empty form.
  EXPECT_EQ(expand("cores"), "-1");
}

TEST_F(variables_test, utf8_fields_count_one_column_per_character) {
  copy_text(info_.cpu, "AMD Ryzen\xc2\xae 7");
  EXPECT_EQ(expand("cpu"), "AMD Ryzen\xc2\xae 7");
  // The registered sign is two bytes but one column, so 13 bytes make 12 columns.
  EXPECT_EQ(g_render.column, 12);
}

TEST_F(variables_test, measure_counts_what_print_writes) {
  EXPECT_EQ(expand("ram:gb", MODE_MEASURE), "");
  // The measure pass writes nothing yet must advance the column just as printing does, or widths
  // recorded from it would not fit the printed line.
  EXPECT_EQ(g_render.column, 14);
  EXPECT_EQ(expand("ram:gb", MODE_PRINT), "4.2GB / 15.4GB");
  EXPECT_EQ(g_render.column, 14);
}

TEST_F(variables_test, field_without_terminator_is_read_only_to_its_end) {
  // Every byte is filled, leaving no NUL, so a read that looked for one would run on into the next
  // field.
  std::memset(info_.display_server, 'x', sizeof info_.display_server);
  EXPECT_EQ(expand("display_server"), std::string(sizeof info_.display_server, 'x'));
}

TEST_F(variables_test, suppressed_tags_write_count_and_request_nothing) {
  // This first logo differs from the one written later, so an "L0" at the end would show that a
  // suppressed tag had loaded it.
  write_logo("debian", "L0\n");
  g_render.suppressed = true;
  // One tag for each path: plain text, text with a replacement, usage, unknown name and logo.
  for (const char* tag : {"user", "wifi", "ram:%", "OS", "logo"}) {
    EXPECT_EQ(expand(tag), "") << tag;
    EXPECT_EQ(g_render.column, 0) << tag;
  }
  // The logo was never requested, so it loads only now.
  write_logo("debian", "new\n");
  g_render.suppressed = false;
  EXPECT_EQ(expand("logo"), "new");
}

TEST_F(variables_test, logo_tags_write_the_current_padded_logo_line) {
  write_logo("debian", "ab\nabcd\n");
  write_logo("debian_small", "s\n");
  g_render.logo_line = 0;
  EXPECT_EQ(expand("logo"), "ab  ");
  // Expanding the tag does not advance the logo line, so a repeat gives the same text. "ab" is
  // padded to the four columns of "abcd", the widest line.
  EXPECT_EQ(expand("logo"), "ab  ");
  EXPECT_EQ(expand("small_logo"), "s");
  g_render.logo_line = 1;
  EXPECT_EQ(expand("logo", MODE_MEASURE), "");
  EXPECT_EQ(g_render.column, 4);
  EXPECT_EQ(expand("small_logo"), " ");
}

}  // namespace
}  // namespace tessaview
