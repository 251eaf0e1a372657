// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Files that are not the user's: another user's template or logo, a name
// swapped after its check, a hard link into a directory others can write,
// and a setuid copy's caller naming themselves trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "safe_run.h"

namespace tessaview {
namespace {

using testing::exfat_stick;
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

// A mode as chmod takes it.
std::string octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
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
// user's rights alone: in a directory that root and root's group can write
// and they cannot, it creates no template, and shows the default summary
// without the notice.
TEST_F(safe_run_owner_test, setuid_or_setgid_copy_runs_as_its_caller) {
  if (const std::string why = setuid_copy_missing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(work_.path().c_str(), 0775), 0);
  for (const mode_t mode : {04755u, 02755u, 06755u}) {
    const std::string what = "mode " + octal(mode);
    unlink((work_ / "tessaview.conf").c_str());
    temp_dir programs;
    const run_result result = run_program({}, work_.path(), env(), privileged_copy(programs, mode));
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_FALSE(result.out.starts_with(kNotice)) << what;
    EXPECT_EQ(listing(work_.path()), "") << what;
  }
}

// A shell command that runs `copy`, a copy of the program, in place of the
// built one: the last word of "$@", after any wrapper's.
std::string exec_copy(const std::string& copy) {
  return "n=$#; i=0; for word; do i=$((i + 1)); if [ $i -lt $n ]; then set -- \"$@\" \"$word\";"
         " else set -- \"$@\" " +
         shell_quoted(copy) + "; fi; done; shift $n; exec \"$@\"";
}

// A copy of the program in `prefix`/bin, which finds its installed logos
// in `prefix`/share/tessaview/logos, and nobody may run.
std::string installed_copy(const temp_dir& prefix) {
  EXPECT_EQ(chmod(prefix.path().c_str(), 0755), 0);
  for (const char* dir : {"bin", "share", "share/tessaview", "share/tessaview/logos"})
    EXPECT_EQ(mkdir((prefix / dir).c_str(), 0755), 0);
  const std::string copy = prefix / "bin/tessaview";
  write_file(copy, read_file(program_command().back()));
  EXPECT_EQ(chmod(copy.c_str(), 0755), 0);
  return copy;
}

// A shared /tmp, a group others belong to, a volume with no owners: a file
// or a directory on the way that another user can write is theirs, whoever
// owns it. A group counts as the owner's own only when no other user has it, as
// primary group or as a member: the runs see a user database of their own
// with a private group, a shared one and nobody's. An access ACL that lets
// another user write counts too.
TEST_F(safe_run_owner_test, names_that_others_can_write_are_not_shown) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  constexpr gid_t kShared = 4242, kPrivate = 4343;
  const gid_t nobody_group = 4444;
  temp_dir users;
  write_file(users / "passwd",
             "root:x:0:0:root:/root:/bin/sh\nnobody:x:" + std::to_string(kNobody) + ":" +
                 std::to_string(nobody_group) + ":nobody:/nonexistent:/bin/false\n");
  write_file(users / "group",
             "root:x:0:\nshared:x:4242:root,nobody\nprivate:x:4343:root\n"
             "nobodys:x:4444:\n");
  const std::string setup = "mount --bind " + shell_quoted(users / "passwd") +
                            " /etc/passwd && mount --bind " + shell_quoted(users / "group") +
                            " /etc/group";
  const std::string planted = "\033]52;c;ZXZpbA==\aplanted\n";
  const std::string writable = ": writable by others\n";
  const struct {
    const char* name;  // given the mode and group
    mode_t mode;
    gid_t group;
    bool shown;
    int acl_for_nobody = -1;  // with an access ACL naming nobody with these rights
  } cases[] = {
      {"tessaview.conf", 0646, 0, false},
      {"tessaview.conf", 0664, kShared, false},
      {"tessaview.conf", 0664, nobody_group, false},
      {"tessaview.conf", 0664, kPrivate, true},
      {"tessaview.conf", 0664, 0, true},
      {"tessaview.conf", 0664, kPrivate, false, 06},
      {"tessaview.conf", 0664, kPrivate, true, 04},
      {"logos/testix.txt", 0666, 0, false},
      {"logos", 0757, 0, false},
      {"logos", 0775, kShared, false},
      {"logos", 0775, kPrivate, true},
      {"logos", 01777, 0, true},
      {"logos", 01775, kShared, true},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    const std::string what =
        name + " " + octal(c.mode) + " " + std::to_string(c.group) +
        (c.acl_for_nobody >= 0 ? " acl " + std::to_string(c.acl_for_nobody) : "");
    const bool of_template = name == "tessaview.conf";
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", of_template ? planted : "{logo}|\n");
    const std::string logo = testing::fixture_logo_path(work_);
    write_file(logo, "L\n");
    ASSERT_EQ(chmod(logo.c_str(), 0644), 0);
    ASSERT_EQ(chmod((work_ / "logos").c_str(), 0755), 0);
    ASSERT_EQ(chown((work_ / "logos").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod((work_ / c.name).c_str(), c.mode), 0) << what;
    ASSERT_EQ(chown((work_ / c.name).c_str(), 0, c.group), 0) << what;
    if (c.acl_for_nobody >= 0) {
      // The kernel's form: version 2, then tag, rights and id of each entry,
      // little-endian: the owner rw, nobody, the group rw, the mask rw, others r.
      std::string acl;
      const auto add = [&acl](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xff);
      };
      add(2, 4);
      for (const auto& [tag, rights, id] :
           {std::array<unsigned, 3>{0x01, 06, ~0u},
            {0x02, static_cast<unsigned>(c.acl_for_nobody), static_cast<unsigned>(kNobody)},
            {0x04, 06, ~0u},
            {0x10, 06, ~0u},
            {0x20, 04, ~0u}}) {
        add(tag, 2);
        add(rights, 2);
        add(id, 4);
      }
      const int set =
          setxattr((work_ / c.name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0);
      // A file system without ACLs has none to judge.
      if (set != 0 && errno == EOPNOTSUPP) continue;
      ASSERT_EQ(set, 0) << what << ": " << std::strerror(errno);
    }
    const run_result result = run_with_fixture_os(setup);
    EXPECT_EQ(result.exit_status, 0) << what;
    if (of_template) {
      EXPECT_EQ(result.err, c.shown ? "" : "tessaview: ignoring tessaview.conf" + writable) << what;
      EXPECT_EQ(result.out.find("planted") != std::string::npos, c.shown) << what;
      if (c.shown) {
        EXPECT_EQ(result.out, planted + std::string(kReset)) << what;
      }
    } else {
      EXPECT_EQ(result.err, c.shown ? "" : "tessaview: ignoring logos/testix.txt" + writable)
          << what;
      EXPECT_EQ(result.out, (c.shown ? "L|\n" : "|\n") + std::string(kReset)) << what;
    }
  }
}

// The installed logos beside the program are walked by the same rule: left
// out, silently, from a directory others can write. A link from the
// user's logos/ to them still works. A copy of the program is installed in
// a prefix of the test's own.
TEST_F(safe_run_owner_test, installed_logos_in_a_directory_others_can_write_are_not_shown) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (TESSAVIEW_EMULATOR_RUNS_LOADER)
    GTEST_SKIP() << "the emulator runs the target's loader, so /proc/self/exe names the loader, "
                    "not the program's copy";
  const std::string setup = "true";
  temp_dir prefix;
  const std::string copy = installed_copy(prefix);
  const std::string installed = prefix / "share/tessaview/logos";
  write_file(installed + "/testix.txt", "I\n");
  testing::fixture_logo_path(work_);
  write_file(work_ / "tessaview.conf", "{logo}|\n");
  const struct {
    mode_t mode;  // of the installed logos' directory
    bool linked;  // from the user's logos/
    std::string out;
  } installs[] = {{0755, false, "I|\n"}, {0777, false, "|\n"}, {0755, true, "I|\n"}};
  for (const auto& c : installs) {
    const std::string what = std::to_string(c.mode) + (c.linked ? " linked" : "");
    ASSERT_EQ(chmod(installed.c_str(), c.mode), 0);
    if (c.linked) {
      ASSERT_EQ(rename(installed.c_str(), (prefix / "share/tessaview/moved").c_str()), 0);
      ASSERT_EQ(symlink((prefix / "share/tessaview/moved/testix.txt").c_str(),
                        testing::fixture_logo_path(work_).c_str()),
                0);
    }
    const run_result result = run_with_fixture_os(setup, exec_copy(copy));
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out, c.out + std::string(kReset)) << what;
  }
}

// A hard link records no maker, a link to a symbolic link no more than one
// to a file: where fs.protected_hardlinks is off, another user links a
// symbolic link of root's (/etc/mtab, to /proc/mounts, whose mount points
// they name) into a directory they can write. The link is made here as
// root; from a directory closed to others it is used.
TEST_F(safe_run_owner_test, hard_link_to_a_symbolic_link_is_used_only_from_a_closed_directory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to judge root's hard-linked files";
  temp_dir elsewhere;
  ASSERT_EQ(chmod(elsewhere.path().c_str(), 0755), 0);
  const std::string chosen = "\033]52;c;ZXZpbA==\achosen\n";
  write_file(elsewhere / "chosen", chosen);
  ASSERT_EQ(symlink((elsewhere / "chosen").c_str(), (elsewhere / "root_link").c_str()), 0);
  const struct {
    mode_t mode;  // of the directory holding the hard link
    bool used;
  } cases[] = {{01777, false}, {0755, true}};
  for (const auto& c : cases) {
    const std::string what = "mode " + std::to_string(c.mode);
    unlink((work_ / "tessaview.conf").c_str());
    // link() makes a hard link to the symbolic link itself.
    ASSERT_EQ(link((elsewhere / "root_link").c_str(), (work_ / "tessaview.conf").c_str()), 0);
    ASSERT_EQ(chmod(work_.path().c_str(), c.mode), 0);
    const run_result result = run();
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err,
              c.used ? "" : "tessaview: ignoring tessaview.conf: owned by another user\n")
        << what;
    EXPECT_EQ(result.out.find("chosen") != std::string::npos, c.used) << what;
  }
  ASSERT_EQ(chmod(work_.path().c_str(), 0700), 0);
}

// exFAT records no owner and no mode: through FUSE, as root mounts it by
// default, every entry reads as root's and writable by all, so a template
// and logos that another user put there are shown to nobody, root
// included, each with its line.
TEST_F(safe_run_owner_test, files_on_exfat_are_shown_to_no_user) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = exfat_stick::missing(); !why.empty()) GTEST_SKIP() << why;
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const exfat_stick image;
  ASSERT_TRUE(image.loop().starts_with("/dev/loop")) << image.loop();
  temp_dir prefix;
  const std::string copy = installed_copy(prefix);
  const std::string stick = work_ / "stick";
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  ASSERT_EQ(chmod(work_.path().c_str(), 0755), 0);
  const std::string as_nobody = "/usr/bin/setpriv --reuid=" + std::to_string(kNobody) +
                                " --regid=" + std::to_string(kNobody) + " --clear-groups ";
  const std::string run_copy = exec_copy(copy);
  const std::string script =
      "cd " + shell_quoted(stick) +
      " && printf '\\033]52;c;ZXZpbA==\\007planted\\n' > tessaview.conf"
      " && /bin/mkdir logos && echo LOGO > logos/testix.txt && printf '{logo}|\\n' > other.conf && "
      "(" +
      run_copy + ") && echo ---; (" + run_copy.substr(0, run_copy.rfind("exec ")) + "exec " +
      as_nobody + "\"$@\"); echo ---; cd / && /bin/umount " + shell_quoted(stick);
  const run_result result = run_with_fixture_os(image.mount_on(stick), script);
  EXPECT_EQ(result.exit_status, 0);
  const std::string lines =
      "tessaview: ignoring tessaview.conf: writable by others\n"
      "tessaview: ignoring logos/testix.txt: writable by others\n";
  EXPECT_EQ(result.err, lines + lines);
  EXPECT_EQ(result.out.find("planted"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("LOGO"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '-') >= 6, true) << result.out;
}

// Where /etc/fuse.conf lets a user's FUSE mount be entered by others, its
// daemon answers what it likes: root's owner, closed modes, other bytes at
// each read, or nothing ever. A mount of another user is judged from /proc
// before anything is asked of it, so its daemon hears of no name. The
// tests' own file system claims root for everything; it is mounted by root
// for nobody (user_id=) and, as the control, for root.
TEST_F(safe_run_owner_test, another_users_fuse_mount_is_never_asked) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = fixture_os_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = TESSAVIEW_CLAIMING_FS_MISSING; !why.empty()) GTEST_SKIP() << why;
  if (access("/dev/fuse", F_OK) != 0) GTEST_SKIP() << "no FUSE here";
  const std::string fuse = "\033]52;c;ZXZpbA==\afuse\n";
  const struct {
    const char* mounted_on;  // relative to work_; the run is in work_ or in that mount
    bool run_inside;
    uid_t user_id;
    std::string err;
    std::string out;  // "" for the default summary
  } cases[] = {
      {"logos", false, kNobody, "tessaview: ignoring logos/testix.txt: owned by another user\n",
       "|\n"},
      {"fs", true, kNobody,
       "tessaview: ignoring tessaview.conf: owned by another user\n"
       "tessaview: ignoring logos/testix.txt: owned by another user\n",
       ""},
      {"logos", false, 0, "", "F|\n"},
      {"fs", true, 0, "", fuse},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.mounted_on) + " for " + std::to_string(c.user_id);
    temp_dir logs;
    const std::string log = logs / "requests";
    const std::string mount_point = work_ / c.mounted_on;
    unlink((work_ / "tessaview.conf").c_str());
    write_file(work_ / "tessaview.conf", "{logo}|\n");
    mkdir(mount_point.c_str(), 0755);
    const run_result result = run_with_fixture_os(
        std::string(TESSAVIEW_CLAIMING_FS) + " " + shell_quoted(mount_point) + " " +
            std::to_string(c.user_id) + " " + shell_quoted(log),
        (c.run_inside ? "cd " + shell_quoted(mount_point) + " && " : std::string()) +
            "\"$@\"; status=$?; cd / && /bin/umount " + shell_quoted(mount_point) +
            "; exit $status");
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, c.err) << what;
    if (c.out.empty()) {
      EXPECT_EQ(result.out.find("fuse"), std::string::npos) << what;
      EXPECT_FALSE(result.out.starts_with(kNotice)) << what;
    } else {
      EXPECT_EQ(result.out, c.out + std::string(kReset)) << what;
    }
    // The daemon heard of no name; the shell's cd asks for the mount's own
    // status, which is its business.
    if (c.user_id != 0) {
      const std::string heard = read_file(log);
      EXPECT_EQ(heard.find("tessaview.conf"), std::string::npos) << what << ": " << heard;
      EXPECT_EQ(heard.find("logos/"), std::string::npos) << what << ": " << heard;
    }
  }
}

}  // namespace
}  // namespace tessaview
