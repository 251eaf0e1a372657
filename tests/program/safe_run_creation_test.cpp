// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// A first run creates the template: never through a link, never short,
// never before its bytes are on the disk, whatever kills the run or the file
// system lacks (no /proc, no unnamed files, no hard links), and a directory
// that takes no file still shows the summary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/default_template.h"
#include "safe_run.h"

namespace tessaview {
namespace {

using testing::exfat_stick;
using testing::kHeldRun;
using testing::kNotice;
using testing::kReset;
using testing::listing;
using testing::read_file;
using testing::run_program;
using testing::run_result;
using testing::shell_quoted;
using testing::split_lines;
using testing::strace_missing;
using testing::system_tool;
using testing::temp_dir;
using testing::without_digits;
using testing::write_file;

class safe_run_creation_test : public testing::safe_run_fixture {};

TEST_F(safe_run_creation_test,
       template_that_cannot_be_created_shows_the_default_without_the_notice) {
  const std::string summary = default_summary();

  // A dangling link: following it would create a file wherever it points.
  ASSERT_EQ(mkdir((work_ / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(symlink((work_ / "elsewhere/target").c_str(), (work_ / "tessaview.conf").c_str()), 0);
  expect_default_summary(run(), summary, "dangling link");
  EXPECT_NE(access((work_ / "elsewhere/target").c_str(), F_OK), 0);

  // Nobody, root included, can create a file in /proc.
  expect_default_summary(run_program({}, "/proc", env()), summary, "/proc");

  temp_dir read_only;
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(read_only.path().c_str(), 0555), 0);
    expect_default_summary(run_program({}, read_only.path(), env()), summary, "read-only");
    chmod(read_only.path().c_str(), 0755);
  } else if (namespaces_missing().empty()) {
    const std::string dir = shell_quoted(read_only.path());
    const run_result result = run_in_namespaces(
        "--mount",
        "mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir + " " + dir,
        "cd " + dir + " && exec \"$@\"");
    expect_default_summary(result, summary, "read-only mount");
  }
  EXPECT_NE(access((read_only / "tessaview.conf").c_str(), F_OK), 0);
}

// A full disk must not leave a short template that breaks every later run.
TEST_F(safe_run_creation_test, full_file_system_leaves_no_template_behind) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary();
  const std::string dir = shell_quoted(work_.path());
  // One page of tmpfs, filled up; the listing after the run shows what it left.
  const run_result result =
      run_in_namespaces("--mount",
                        "mount -t tmpfs -o size=4k tmpfs " + dir + " && cd " + dir +
                            " && { cat /dev/zero > fill 2>/dev/null; true; }",
                        "\"$@\"; /bin/ls -A");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(without_digits(result.out), summary + "fill\n");
}

// A run killed while it writes the template (here by SIGXFSZ, as a Ctrl-C or
// a kill would) leaves nothing, and the next run starts afresh.
TEST_F(safe_run_creation_test, run_killed_while_writing_the_template_leaves_nothing) {
  // The shell's file size limit, in blocks of 512 or 1024 bytes, is below
  // the template's size.
  const run_result killed =
      run_program({}, work_.path(), env(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"});
  EXPECT_NE(killed.exit_status, 0);
  EXPECT_EQ(listing(work_.path()), "");
  const run_result next = run();
  EXPECT_TRUE(next.out.starts_with(kNotice));
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
  EXPECT_EQ(listing(work_.path()), "tessaview.conf\n");
}

// After a power loss, a template named before its bytes reached the disk
// comes back empty and every later run shows nothing. strace shows the
// order and fails the calls that a disk or a file system without hard
// links fails.
TEST_F(safe_run_creation_test, template_is_on_the_disk_before_it_has_its_name) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string summary = default_summary();
  temp_dir traces;
  const std::string log = traces / "calls";
  run_result result = run_traced({"-o", log, "-e", "trace=fsync,linkat"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.out.starts_with(kNotice));
  std::string calls;
  for (const std::string& line : split_lines(read_file(log)))
    calls += line.substr(0, line.find('(')) + " ";
  // The file, its name, then the directory that holds the name.
  EXPECT_EQ(calls, "fsync linkat fsync ") << read_file(log);
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);

  const struct {
    const char* what;
    std::vector<std::string> faults;
    bool created;
  } cases[] = {
      {"the disk fails", {"-e", "inject=fsync:error=EIO"}, false},
      {"no hard links", {"-e", "inject=linkat:error=EPERM"}, true},
      {"no hard links, then the disk fails",
       {"-e", "inject=linkat:error=EPERM", "-e", "inject=fsync:error=EIO:when=2"},
       false},
  };
  for (const auto& c : cases) {
    unlink((work_ / "tessaview.conf").c_str());
    std::vector<std::string> options = {"-o", "/dev/null", "-e", "trace=fsync,linkat"};
    options.insert(options.end(), c.faults.begin(), c.faults.end());
    result = run_traced(options);
    EXPECT_EQ(result.exit_status, 0) << c.what;
    EXPECT_EQ(result.err, "") << c.what;
    EXPECT_EQ(without_digits(result.out), (c.created ? std::string(kNotice) : "") + summary)
        << c.what;
    EXPECT_EQ(listing(work_.path()), c.created ? "tessaview.conf\n" : "") << c.what;
    if (c.created) {
      EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate) << c.what;
    }
  }
}

// Some chroots have no /proc: the template is then written under a hidden
// name and linked into place, which leaves nothing else behind either.
TEST_F(safe_run_creation_test, template_is_created_without_proc) {
  if (const std::string why = proc_hiding_missing(); !why.empty()) GTEST_SKIP() << why;
  const run_result result =
      run_in_namespaces("--mount", "mount -t tmpfs tmpfs /proc", "\"$@\"; /bin/ls -A");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with(kNotice)) << result.out;
  EXPECT_TRUE(result.out.ends_with(std::string(kReset) + "tessaview.conf\n")) << result.out;
  EXPECT_EQ(read_file(work_ / "tessaview.conf"), kDefaultTemplate);
}

// exFAT and vfat sticks, CIFS and many FUSE file systems have no hard
// links, so a template made by linking is never made there. exFAT records
// no owner or mode either: the next run sees every file there as root's and
// writable by all, so it shows the default, as for anyone else's file.
TEST_F(safe_run_creation_test, template_is_created_on_a_file_system_without_hard_links) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = exfat_stick::missing(); !why.empty()) GTEST_SKIP() << why;
  const exfat_stick image;
  ASSERT_TRUE(image.loop().starts_with("/dev/loop")) << image.loop();
  temp_dir expected;
  write_file(expected / "template", kDefaultTemplate);
  const std::string stick = work_ / "stick";
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  // Two runs on the stick, then what they left.
  const run_result result =
      run_in_namespaces("--mount", image.mount_on(stick),
                        "cd " + shell_quoted(stick) +
                            " && \"$@\" && \"$@\"; status=$?; /bin/ls -A; /usr/bin/cmp -s " +
                            shell_quoted(expected / "template") +
                            " tessaview.conf && echo whole; cd / && /bin/umount " +
                            shell_quoted(stick) + "; exit $status");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "tessaview: ignoring tessaview.conf: writable by others\n");
  const std::string summary = default_summary();
  EXPECT_EQ(without_digits(result.out),
            std::string(kNotice) + summary + summary + "tessaview.conf\nwhole\n");
}

// A run killed while it makes the template (Ctrl-C, a logout, the OOM
// killer) must not leave a short or empty tessaview.conf, which every later
// run would show as it is. The run is killed on entering each system call
// from the first try at an unnamed file to the sync of the directory, in
// turn, on file systems with unnamed files (ext4, tmpfs) and one without
// them or hard links (exFAT through FUSE). What may remain: nothing, the
// whole template, and, only where unnamed files are refused, one hidden
// temporary file (from its creation until it is named).
TEST_F(safe_run_creation_test, run_killed_at_any_step_of_the_creation_leaves_no_short_template) {
  if (const std::string why = namespaces_missing(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  if (system_tool("mkfs.ext4").empty()) GTEST_SKIP() << "mkfs.ext4 (e2fsprogs) is not installed";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no loop devices here";
  if (const std::string why = exfat_stick::missing(); !why.empty()) GTEST_SKIP() << why;
  temp_dir files;
  write_file(files / "template", kDefaultTemplate);
  const std::string ext4 = files / "ext4.img";
  ASSERT_EQ(
      std::system(("truncate -s 8M " + shell_quoted(ext4) + " && " + system_tool("mkfs.ext4") +
                   " -q " + shell_quoted(ext4) + " >/dev/null 2>&1")
                      .c_str()),
      0);
  const exfat_stick stick;
  ASSERT_TRUE(stick.loop().starts_with("/dev/loop")) << stick.loop();
  const std::string dir = work_ / "fs";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // The calls of the creation, each as "name ordinal" among the calls of
  // that name; each run then killed at one of them, in a directory of its
  // own, lists what it left.
  const std::string calls = "openat,write,fsync,close,linkat,renameat2,renameat,unlinkat,%%stat";
  const std::string then =
      std::string(kHeldRun) + "cd " + shell_quoted(dir) + " && mkdir probe && cd probe && " +
      "PATH=$program_path /usr/bin/strace -qq -o " + shell_quoted(files / "steps") +
      " -e trace=" + calls + " \"$@\" >/dev/null && cd .. && " +
      "awk '{ name = substr($0, 1, index($0, \"(\") - 1); n[name]++ }"
      " /O_TMPFILE/ && !on { on = 1 } on { print name, n[name] }"
      " on && name == \"fsync\" && ++synced == 2 { exit }' " +
      shell_quoted(files / "steps") + " > " + shell_quoted(files / "kills") +
      " && i=0 && while read -r call n; do i=$((i + 1)); mkdir k$i && cd k$i;"
      " killed $call $n \"$@\"; printf '%s %s:' $call $n;"
      " for f in $(ls -A); do case $f in"
      " tessaview.conf) if cmp -s " +
      shell_quoted(files / "template") +
      " $f; then printf ' whole'; else printf ' short'; fi ;;"
      " .tessaview.conf.*) printf ' hidden' ;; *) printf ' %s' $f ;; esac; done; echo; cd ..;"
      " done < " +
      shell_quoted(files / "kills") + "; cd / && umount " + shell_quoted(dir);
  const struct {
    std::string name;
    std::string mount;
    bool unnamed_files;
  } cases[] = {
      {"tmpfs", "mount -t tmpfs tmpfs " + shell_quoted(dir), true},
      {"ext4", "mount -o loop " + shell_quoted(ext4) + " " + shell_quoted(dir), true},
      {"exFAT", stick.mount_on(dir), false},
  };
  for (const auto& c : cases) {
    const run_result result = run_in_namespaces("--mount", c.mount, then);
    EXPECT_EQ(result.err, "") << c.name;
    const std::vector<std::string> lines = split_lines(result.out);
    EXPECT_GE(lines.size(), 5u) << c.name << ": " << read_file(files / "steps");
    for (const std::string& line : lines) {
      const std::string left = line.substr(line.find(':') + 1);
      const bool allowed =
          left == "" || left == " whole" || (!c.unnamed_files && left == " hidden");
      EXPECT_TRUE(allowed) << c.name << ", killed at " << line;
    }
    // The kills are real: the first leaves nothing, the last a whole
    // template, and without unnamed files the temporary one is seen.
    if (lines.empty()) continue;
    EXPECT_TRUE(lines.front().ends_with(":")) << c.name << ": " << lines.front();
    EXPECT_TRUE(lines.back().ends_with(": whole")) << c.name << ": " << lines.back();
    EXPECT_EQ(result.out.find("hidden") != std::string::npos, !c.unnamed_files)
        << c.name << ": " << result.out;
  }
}

// With umask 002 in a set-gid directory shared with a group, a template
// made with the umask alone would be the group's to write: another member
// could put escapes in it for the user's next run. It is never writable by
// group or others, whatever the umask; a stricter umask still holds.
TEST_F(safe_run_creation_test, template_is_created_closed_to_others_whatever_the_umask) {
  const struct {
    const char* umask;
    mode_t mode;
  } cases[] = {{"000", 0644}, {"002", 0644}, {"022", 0644}, {"027", 0640}, {"077", 0600}};
  for (const auto& c : cases) {
    unlink((work_ / "tessaview.conf").c_str());
    const run_result result =
        run_program({}, work_.path(), env(),
                    {"/bin/sh", "-c", std::string("umask ") + c.umask + " && exec \"$@\"", "sh"});
    EXPECT_TRUE(result.out.starts_with(kNotice)) << c.umask;
    struct stat st {};
    ASSERT_EQ(lstat((work_ / "tessaview.conf").c_str(), &st), 0) << c.umask;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << "umask " << c.umask;
  }
}

// Out of descriptors (a limit the caller set, a leak in the parent), the
// template cannot even be looked for: that is no missing template, so the
// built-in one, with the user unknown for want of a descriptor, is not
// shown in its place, and nothing is created. As for a template that
// cannot be read, nothing but the reset is written, and the run succeeds.
// With 4 descriptors the working directory takes the last (the loader
// needs one before). The shell first closes what the test's runner leaves
// open beyond the standard three.
TEST_F(safe_run_creation_test, template_that_cannot_be_looked_for_is_neither_shown_nor_created) {
  // A test wrapper or an emulator may need descriptors of its own below the
  // limit (valgrind, qemu-user, also through binfmt_misc).
  // The probe's output is sent away before the limit: a redirection made
  // under it would need a descriptor above it.
  if (!wrapper_runs(">/dev/null 2>&1 /bin/sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && "
                    "ulimit -n 4 && exec \"$@\" help' sh"))
    GTEST_SKIP() << "the program cannot start with 4 descriptors here: its wrapper or emulator "
                    "needs its own";
  for (const bool existing : {true, false}) {
    const std::string what = existing ? "template" : "none";
    unlink((work_ / "tessaview.conf").c_str());
    if (existing) write_file(work_ / "tessaview.conf", "mine\n");
    const run_result result = run_program(
        {}, work_.path(), env(),
        {"/bin/sh", "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 4 && exec \"$@\"",
         "sh"});
    EXPECT_EQ(result.exit_status, 0) << what;
    EXPECT_EQ(result.err, "") << what;
    EXPECT_EQ(result.out, kReset) << what;
    EXPECT_EQ(listing(work_.path()), existing ? "tessaview.conf\n" : "") << what;
  }
}

}  // namespace
}  // namespace tessaview
