// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Files that are not the user's: another user's template or logo, a name
// swapped after its check, a hard link into a directory others can write,
// and a setuid copy's caller naming themselves trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "safe_run.h"

namespace tessaview {
namespace {

using testing::kHeldRun;
using testing::kNotice;
using testing::kReset;
using testing::listing;
using testing::program_command;
using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::shell_quoted;
using testing::strace_missing;
using testing::temp_dir;
using testing::without_digits;
using testing::write_file;

const uid_t kNobody = testing::nobody_uid();

class safe_run_owner_test : public testing::safe_run_fixture {};

// In a shared /tmp, another user's checkout or a stranger's repository, the
// template and the logos may be someone else's, escapes and all: they are
// used only when every name on the way is the user's or root's.
TEST_F(safe_run_owner_test, another_users_template_or_logo_is_not_shown) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const std::string summary = default_summary();
  const std::string refused = "tessaview: ignoring tessaview.conf: owned by another user\n";
  const std::string planted = "\033]52;c;ZXZpbA==\a{user}\n";
  write_file(work_ / "tessaview.conf", planted);
  ASSERT_EQ(chown((work_ / "tessaview.conf").c_str(), kNobody, kNobody), 0);
  run_result result = run();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, refused);
  EXPECT_EQ(without_digits(result.out), summary);
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), planted);
  EXPECT_EQ(listing(work_.path()), "tessaview.conf\n");

  // A link that another user planted, to a file of the user's own.
  temp_dir mine;
  write_file(mine / "download", planted);
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(symlink((mine / "download").c_str(), (work_ / "tessaview.conf").c_str()), 0);
  ASSERT_EQ(lchown((work_ / "tessaview.conf").c_str(), kNobody, kNobody), 0);
  result = run();
  EXPECT_EQ(result.err, refused);
  EXPECT_EQ(without_digits(result.out), summary);

  // sudo in one's own folder: the user who ran sudo is trusted.
  std::vector<std::string> sudo_env = env();
  sudo_env.push_back("SUDO_UID=" + std::to_string(kNobody));
  result = run_program({}, work_.path(), sudo_env);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "\033]52;c;ZXZpbA==\aroot\n" + std::string(kReset));

  // A refused logo is a missing one, said once per file however often the
  // template asks for it; the other size still shows. The runs see the
  // fixture os-release, so that no installed logo stands in.
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(unlink((work_ / "tessaview.conf").c_str()), 0);
  write_file(work_ / "tessaview.conf", "{logo}|{small_logo}\n{logo}|{small_logo}\n");
  const std::string logo = testing::fixture_logo_path(work_);
  const std::string small_logo = testing::fixture_logo_path(work_, "_small");
  write_file(logo, "N1\nN2\n");
  write_file(small_logo, "S1\nS2\n");
  ASSERT_EQ(chown(logo.c_str(), kNobody, kNobody), 0);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  const std::string small_name = small_logo.substr(work_.path().size() + 1);
  result = run_with_fixture_os();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|S1\n|S2\n" + std::string(kReset));

  // The folder above counts too.
  ASSERT_EQ(chown(logo.c_str(), 0, 0), 0);
  ASSERT_EQ(chown((work_ / "logos").c_str(), kNobody, kNobody), 0);
  result = run_with_fixture_os();
  EXPECT_EQ(result.err, "tessaview: ignoring " + logo_name +
                            ": owned by another user\n"
                            "tessaview: ignoring " +
                            small_name + ": owned by another user\n");
  EXPECT_EQ(result.out, "|\n|\n" + std::string(kReset));
}

// Another user who can write the directory swaps a name for a link of
// theirs while the program runs: to a root-owned file whose bytes they
// chose (a setuid program's /proc/<pid>/cmdline, say). The run is held just
// after the name is judged, the swap made, and the run let go on: what is
// read is what was judged.
TEST_F(safe_run_owner_test, name_swapped_after_its_check_is_not_followed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir elsewhere;
  write_file(elsewhere / "chosen", "\033]52;c;ZXZpbA==\aplanted\n");
  const std::string logo = testing::machine_logo_path(work_);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  const struct {
    std::string name;  // swapped, relative to work_
    std::string template_text;
    std::string out;
  } cases[] = {
      {"tessaview.conf", "mine\n", "mine\n"},
      {logo_name, "{logo}|\n", "L|\n"},
  };
  for (const auto& c : cases) {
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", c.template_text);
    write_file(logo, "L\n");
    unlink((work_ / "theirs").c_str());
    ASSERT_EQ(symlink((elsewhere / "chosen").c_str(), (work_ / "theirs").c_str()), 0);
    ASSERT_EQ(lchown((work_ / "theirs").c_str(), kNobody, kNobody), 0);
    const std::string name = c.name.substr(c.name.rfind('/') + 1);
    temp_dir traces;
    const std::string script =
        std::string(kHeldRun) + "PROC=/proc TRACE=" + shell_quoted(traces / "trace") +
        "; held 'stat.*" + name + "' 'mv -fT theirs " + shell_quoted(c.name) + "' \"$@\"";
    const run_result result = run_program({}, work_.path(), env(), {"/bin/sh", "-c", script, "sh"});
    EXPECT_EQ(result.exit_status, 0) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.out, c.out + std::string(kReset)) << c.name;
    // The swap was made.
    struct stat st {};
    ASSERT_EQ(lstat((work_ / c.name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
  }
}

// A hard link records no maker: where the kernel does not protect hard
// links, another user can link a root-owned file whose bytes they chose
// into a directory they can write. Such a file is used only from a
// directory closed to others. The links are made here as root.
TEST_F(safe_run_owner_test, hard_linked_file_is_used_only_from_a_closed_directory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to judge root's hard-linked files";
  // The runs see the fixture os-release, so that no installed logo stands
  // in for a refused one.
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary(true);
  temp_dir elsewhere;
  const std::string chosen = "\033]52;c;ZXZpbA==\achosen\n";
  write_file(elsewhere / "template", chosen);
  write_file(elsewhere / "logo", "L\n");
  const std::string logo = testing::fixture_logo_path(work_);
  const std::string logo_name = logo.substr(work_.path().size() + 1);
  ASSERT_EQ(link((elsewhere / "logo").c_str(), logo.c_str()), 0);
  // The logos/ that others can write is refused for that before its
  // file's links are looked at; the group is root's own.
  const std::string linked = ": owned by another user\n";
  const std::string writable = ": writable by others\n";
  const struct {
    mode_t mode;  // of the directory holding the links
    bool used;
    const std::string& logo_refusal;
  } cases[] = {
      {01777, false, linked}, {0775, false, linked}, {0757, false, writable}, {0755, true, linked}};
  for (const auto& c : cases) {
    const std::string what = "mode " + std::to_string(c.mode);
    unlink((work_ / "tessaview.conf").c_str());
    ASSERT_EQ(link((elsewhere / "template").c_str(), (work_ / "tessaview.conf").c_str()), 0);
    ASSERT_EQ(chmod(work_.path().c_str(), c.mode), 0);
    ASSERT_EQ(chmod((work_ / "logos").c_str(), c.mode), 0);
    run_result result = run_with_fixture_os();
    EXPECT_EQ(result.exit_status, 0) << what;
    if (c.used) {
      EXPECT_EQ(result.err, "") << what;
      EXPECT_EQ(result.out, chosen + std::string(kReset)) << what;
    } else {
      // The default template shows the logo, which is refused too.
      EXPECT_EQ(result.err,
                "tessaview: ignoring tessaview.conf: owned by another user\n"
                "tessaview: ignoring " +
                    logo_name + c.logo_refusal)
          << what;
      EXPECT_EQ(without_digits(result.out), summary) << what;
    }
    // The logo alone, from the same directory.
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", "{logo}|\n");
    result = run_with_fixture_os();
    EXPECT_EQ(result.err, c.used ? "" : "tessaview: ignoring " + logo_name + c.logo_refusal)
        << what;
    EXPECT_EQ(result.out, (c.used ? "L|\n" : "|\n") + std::string(kReset)) << what;
  }
  ASSERT_EQ(chmod(work_.path().c_str(), 0700), 0);
}

// The ELF machine of a program file (e_machine, bytes 18 and 19), empty
// for a file that is too short to have one.
std::string elf_machine(const std::string& path) {
  const std::string head = read_file(path).substr(0, 20);
  return head.size() == 20 ? head.substr(18, 2) : std::string();
}

// Empty where a setuid or setgid copy of the program can be made and run as
// another user; otherwise why a test must skip.
std::string setuid_copy_missing() {
  if (geteuid() != 0) return "needs root to make a setuid copy of the program";
  if (program_command().size() > 1) return "a setuid copy cannot run under the emulator";
  // The kernel hands another machine's program to its emulator through
  // binfmt_misc, which runs it with the caller's own credentials.
  if (elf_machine(program_command().back()) != elf_machine("/bin/sh"))
    return "a setuid copy of another machine's program does not run setuid";
  if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv (util-linux) is missing";
  return "";
}

// A copy of the program with `mode` (setuid or setgid, owned by root) in
// `dir`, and the words that run it as nobody.
std::vector<std::string> privileged_copy(const temp_dir& dir, mode_t mode) {
  const std::string copy = dir / "tessaview";
  write_file(copy, read_file(program_command().back()));
  EXPECT_EQ(chmod(copy.c_str(), mode), 0);
  EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
  return {"/bin/sh", "-c",
          "exec /usr/bin/setpriv --reuid=" + std::to_string(kNobody) +
              " --regid=" + std::to_string(kNobody) + " --clear-groups \"$0\"",
          copy};
}

// Installed setuid root, the program would have root's rights whoever runs
// it, and the caller chooses the environment: SUDO_UID must not let them
// name another user trusted. A setuid copy of the program, in a directory
// of its own, is run as nobody, with a template of a third user's.
TEST_F(safe_run_owner_test, sudo_uid_is_not_honoured_by_a_setuid_program) {
  if (const std::string why = setuid_copy_missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir programs;
  const std::vector<std::string> as_nobody = privileged_copy(programs, 04755);
  ASSERT_EQ(chmod(work_.path().c_str(), 0755), 0);
  const std::string planted = "\033]52;c;ZXZpbA==\aplanted\n";
  const uid_t third = 4242;
  write_file(work_ / "tessaview.conf", planted);
  ASSERT_EQ(chown((work_ / "tessaview.conf").c_str(), third, third), 0);
  for (const bool with_sudo_uid : {false, true}) {
    std::vector<std::string> environment = env();
    if (with_sudo_uid) environment.push_back("SUDO_UID=" + std::to_string(third));
    const run_result result = run_program({}, work_.path(), environment, as_nobody);
    const std::string what = with_sudo_uid ? "SUDO_UID" : "no SUDO_UID";
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "tessaview: ignoring tessaview.conf: owned by another user\n") << what;
    EXPECT_EQ(result.out.find("planted"), std::string::npos) << what;
  }
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), planted);
}

// A setuid-root or setgid-root copy run by another user works with that
// user's rights alone: in a directory of root's that they cannot write it
// creates no template, and shows the default summary without the notice.
TEST_F(safe_run_owner_test, setuid_or_setgid_copy_runs_as_its_caller) {
  if (const std::string why = setuid_copy_missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(work_.path().c_str(), 0755), 0);
  for (const mode_t mode : {04755u, 02755u, 06755u}) {
    const std::string what = "mode " + std::to_string(mode);
    temp_dir programs;
    const run_result result = run_program({}, work_.path(), env(), privileged_copy(programs, mode));
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_FALSE(result.out.starts_with(kNotice)) << what;
    EXPECT_EQ(listing(work_.path()), "") << what;
  }
}

}  // namespace
}  // namespace tessaview
