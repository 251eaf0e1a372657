// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The golden cases of tests/cases/: each template rendered from a file and
// from memory, compared byte for byte with the output its case holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_case.h"
#include "render/logo.h"
#include "render/render.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::escape_case_text;
using testing::golden_case;

const std::string kCasesDir = TESSAVIEW_SOURCE_DIR "/tests/cases";

class cases_test : public testing::render_fixture,
                   public ::testing::WithParamInterface<std::string> {
 protected:
  // What the case's template renders to, from the file or from memory.
  std::string render_case(const golden_case& c, const sys_info& info, bool from_file) {
    reset_render_state();
    logo_store_clear();
    if (from_file) {
      testing::write_file(dir_ / "tessaview.conf", testing::case_template(c));
      render_template("tessaview.conf", info);
    } else {
      render_template_text(testing::case_template(c), info);
    }
    return take_output();
  }
};

TEST_P(cases_test, renders_exactly) {
  const golden_case c = testing::parse_golden_case(
      testing::read_file(testing::golden_case_path(kCasesDir, GetParam())));
  ASSERT_EQ(c.error, "") << GetParam() << ".case";
  sys_info info = testing::sample_info();
  std::string why;
  ASSERT_TRUE(testing::apply_case_fields(c, info, why)) << why;
  const std::string id(fixed_text(info.os_id));
  if (c.has_logo) write_logo(id, c.logo);
  if (c.has_small_logo) write_logo(id + "_small", c.small_logo);
  for (const bool from_file : {true, false}) {
    const std::string out = render_case(c, info, from_file);
    // Compared as the case writes them, so a failure shows lines to paste.
    EXPECT_EQ(escape_case_text(out), escape_case_text(c.output))
        << GetParam() << ".case, rendered " << (from_file ? "from the file" : "from memory")
        << ", pins:\n"
        << c.description;
    EXPECT_TRUE(out == c.output) << "the renderer printed:\n--- output\n" << escape_case_text(out);
  }
}

// Named by their files, which golden_case_test keeps to test-name bytes.
INSTANTIATE_TEST_SUITE_P(, cases_test, ::testing::ValuesIn(testing::golden_case_names(kCasesDir)),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
}  // namespace tessaview
