// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The program's own output: an output that cannot be written, closed or
// fails on its close is an error, and closed standard descriptors take
// nothing of the run's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/default_template.h"
#include "app/help.h"
#include "safe_run.h"

namespace tessaview {
namespace {

using testing::kNotice;
using testing::kReset;
using testing::listing;
using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::split_lines;
using testing::strace_missing;
using testing::temp_dir;
using testing::write_file;

class safe_run_output_test : public testing::safe_run_fixture {};

TEST_F(safe_run_output_test, output_that_cannot_be_written_is_an_error) {
  write_file(work_ / "tessaview.conf", testing::repeat("line\n", 100));
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"help"}}) {
    const run_result result =
        run_program(args, work_.path(), env(), {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "tessaview: write error: No space left on device\n");
  }
}

// Standard input and output closed by the caller: nothing the run opens may
// take their numbers, and output that went nowhere is not a success.
TEST_F(safe_run_output_test, closed_standard_descriptors_stay_apart_and_a_closed_output_fails) {
  const std::string lost = "tessaview: write error: Bad file descriptor\n";
  const std::string shown = "x\n" + std::string(kReset);
  const struct {
    const char* redirections;
    bool first_run;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {">&-", false, 1, "", lost},    {"<&- >&-", false, 1, "", lost},
      {"<&- >&-", true, 1, "", lost}, {">&- 2>&-", false, 1, "", ""},
      {"<&-", false, 0, shown, ""},   {"2>&-", false, 0, shown, ""},
      {"<&- 2>&-", true, 0, "", ""},
  };
  // A test wrapper may not start without standard error (valgrind).
  const bool runs_without_error_output =
      wrapper_runs("/bin/sh -c 'exec \"$@\" help >/dev/null 2>&-' sh");
  for (const auto& c : cases) {
    const std::string what = std::string(c.redirections) + (c.first_run ? " first run" : "");
    if (!runs_without_error_output && what.find("2>&-") != std::string::npos) continue;
    unlink((work_ / "tessaview.conf").c_str());
    if (!c.first_run) write_file(work_ / "tessaview.conf", "x\n");
    const run_result result =
        run_program({}, work_.path(), env(),
                    {"/bin/sh", "-c", std::string("exec \"$@\" ") + c.redirections, "sh"});
    EXPECT_EQ(result.exit_status, c.status) << what;
    EXPECT_EQ(result.err, c.err) << what;
    if (c.first_run) {
      EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate) << what;
      EXPECT_EQ(listing(work_.path()), "tessaview.conf\n") << what;
      if (c.status == 0) {
        EXPECT_TRUE(result.out.starts_with(kNotice)) << what;
      }
    } else {
      EXPECT_EQ(result.out, c.out) << what;
    }
  }
}

// NFS and quotas report some write errors only when the file is closed. The
// close of standard output is made to fail: it is the last close of
// descriptor 1 in a traced run.
TEST_F(safe_run_output_test, failed_close_of_the_output_is_a_write_error) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  write_file(work_ / "tessaview.conf", "x\n");
  temp_dir traces;
  const std::string log = traces / "closes";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"help"}}) {
    const std::string what = args.empty() ? "run" : "help";
    ASSERT_EQ(run_traced({"-o", log, "-e", "trace=close"}, args).exit_status, 0) << what;
    std::size_t output_close = 0;
    std::size_t closes = 0;
    for (const std::string& line : split_lines(read_file(log))) {
      if (!line.starts_with("close(")) continue;
      ++closes;
      if (line.starts_with("close(1)")) output_close = closes;
    }
    ASSERT_NE(output_close, 0u) << what;
    const run_result result =
        run_traced({"-o", "/dev/null", "-e", "trace=close", "-e",
                    "inject=close:error=EIO:when=" + std::to_string(output_close)},
                   args);
    EXPECT_EQ(result.exit_status, 1) << what;
    // The C library's words for EIO: glibc's or musl's.
    EXPECT_TRUE(result.err == "tessaview: write error: Input/output error\n" ||
                result.err == "tessaview: write error: I/O error\n")
        << what << ": " << result.err;
    EXPECT_EQ(result.out, args.empty() ? "x\n" + std::string(kReset) : std::string(kHelpText))
        << what;
  }
}

}  // namespace
}  // namespace tessaview
