// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "files/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/default_template.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::read_file;
using testing::write_file;

// A temporary directory as the current one.
class user_files_test : public testing::render_fixture {};

// The uid that stands for another user in the tests run as root: files are given to it, and
// SUDO_UID is later set to it.
const uid_t kNobody = testing::nobody_uid();

TEST_F(user_files_test, trusted_owners_are_the_user_root_and_the_sudo_user) {
  // is_trusted_owner takes every uid as an argument, so the cases with an effective user of 0 can
  // be checked without being root. The refused spellings all come close to 1000: 0x3e8 is 1000 in
  // hexadecimal, and 18446744073709552616 is 2^64 + 1000, which would wrap round to 1000 in
  // unchecked 64-bit arithmetic.
  const struct {
    uid_t owner;
    uid_t euid;
    const char* sudo_uid;
    bool trusted;
  } cases[] = {
      {1000, 1000, "", true},
      {0, 1000, "", true},
      {1001, 1000, "", false},
      // SUDO_UID counts only for root: a user cannot lend trust that way.
      {1001, 1000, "1001", false},
      {1000, 0, "1000", true},
      {1000, 0, "", false},
      {1001, 0, "1000", false},
      {1000, 0, " 1000", false},
      {1000, 0, "+1000", false},
      {1000, 0, "1000x", false},
      {1000, 0, "0x3e8", false},
      {4294967295u, 0, "4294967295", false},  // (uid_t)-1 is no user
      {1000, 0, "18446744073709552616", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_trusted_owner(c.owner, c.euid, c.sudo_uid), c.trusted)
        << c.owner << " for " << c.euid << " with SUDO_UID '" << c.sudo_uid << "'";
  }
}

// The mount's line in /proc/self/mountinfo tells a FUSE mount and whom it
// was mounted for, without asking its daemon.
TEST_F(user_files_test, fuse_mounts_are_told_by_type_and_user_id) {
  // The type is the field after the lone " - ", because the number of optional fields before it
  // (shared:1, master:2 or none) varies. Spaces in a mount point are written as \040, so the dash
  // in "/x\040-\040y" is not taken for the separator. fusectl begins with "fuse" but is not a FUSE
  // type, and a line without the separator counts as not FUSE.
  const struct {
    const char* line;
    bool fuse;
    // This tells a mount of root's from one without a usable owner, since uid is 0 in both:
    // "user_id=0" gives known true, while a missing user_id or "user_id=12a" gives known false.
    bool known;
    uid_t uid;
  } cases[] = {
      {"36 35 98:0 / /home rw,relatime shared:1 - ext4 /dev/sda2 rw", false, false, 0},
      {"40 36 0:45 / /mnt/stick rw,nosuid,nodev - fuseblk /dev/loop0 "
       "rw,user_id=0,group_id=0,allow_other,blksize=4096",
       true, true, 0},
      {"41 36 0:46 / /home/u/logos rw - fuse.sshfs u@h:/ rw,user_id=1000,group_id=1000", true, true,
       1000},
      {"42 36 0:47 / /x rw - fuse /dev/fuse rw,group_id=0", true, false, 0},
      {"43 36 0:48 / /x\\040-\\040y rw master:2 - fuse.claiming claiming rw,user_id=65534", true,
       true, 65534},
      {"44 36 0:49 / /x rw - fuse.x s rw,user_id=12a", true, false, 0},
      {"45 36 0:50 / /x rw - fusectl fusectl rw", false, false, 0},
      {"46 36 0:51 / /x rw", false, false, 0},
  };
  for (const auto& c : cases) {
    const mount_owner owner = parse_mount_owner(c.line);
    EXPECT_EQ(owner.is_fuse, c.fuse) << c.line;
    EXPECT_EQ(owner.known, c.known) << c.line;
    EXPECT_EQ(owner.uid, c.uid) << c.line;
  }
}

// Checks on each call that a file comes back exactly when the status is opened, then closes it, so
// callers need only compare statuses. A failed EXPECT does not return, hence the separate null
// check before fclose.
user_file_status status_of(const char* path) {
  const user_file opened = open_user_file(path);
  EXPECT_EQ(opened.file != nullptr, opened.status == user_file_status::opened) << path;
  if (opened.file) std::fclose(opened.file);
  return opened.status;
}

TEST_F(user_files_test, user_files_are_opened_only_when_regular) {
  write_file(dir_ / "file", "x\n");
  ASSERT_EQ(symlink("file", (dir_ / "link").c_str()), 0);
  // The link itself exists, but its target does not, which must count as absent and not as
  // unusable.
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "dir").c_str(), 0755), 0);
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (dir_ / "device").c_str()), 0);
  const struct {
    const char* path;
    user_file_status status;
  } cases[] = {
      {"file", user_file_status::opened},        {"link", user_file_status::opened},
      {"dir/../file", user_file_status::opened}, {"missing", user_file_status::absent},
      {"dangling", user_file_status::absent},    {"missing/file", user_file_status::absent},
      {"dir", user_file_status::unusable},       {"fifo", user_file_status::unusable},
      {"device", user_file_status::unusable},
  };
  for (const auto& c : cases) EXPECT_EQ(status_of(c.path), c.status) << c.path;
}

// Links are walked as the kernel walks them, up to 40 on one walk; more
// count as a loop. A path is walked from the directory given, an absolute
// one from "/".
TEST_F(user_files_test, links_are_walked_up_to_forty_from_the_directory_given) {
  write_file(dir_ / "file", "x\n");
  ASSERT_EQ(symlink("file", (dir_ / "link0").c_str()), 0);
  // link0 takes one link to reach the file and linkN takes N + 1. link39 therefore uses exactly
  // the 40 allowed, and link40 needs 41.
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "link" + std::to_string(i);
    ASSERT_EQ(symlink(("link" + std::to_string(i - 1)).c_str(), (dir_ / name).c_str()), 0);
  }
  ASSERT_EQ(symlink("loop", (dir_ / "loop").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0755), 0);
  // A relative target is resolved from the directory that holds the link, so this leads from sub
  // up to the file, not above the temporary directory.
  ASSERT_EQ(symlink("../file", (dir_ / "sub/up").c_str()), 0);
  // An absolute target restarts the walk at "/"; the names left over, such as "up" in
  // "absolute/up", are then looked up from where the link led.
  ASSERT_EQ(symlink((dir_ / "sub").c_str(), (dir_ / "absolute").c_str()), 0);
  EXPECT_EQ(status_of("link39"), user_file_status::opened);
  EXPECT_EQ(status_of("link40"), user_file_status::absent);
  EXPECT_EQ(status_of("loop"), user_file_status::absent);
  EXPECT_EQ(status_of("sub/up"), user_file_status::opened);
  EXPECT_EQ(status_of("absolute/up"), user_file_status::opened);
  EXPECT_EQ(status_of((dir_ / "file").c_str()), user_file_status::opened);

  const int sub = open((dir_ / "sub").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(sub, 0);
  for (const char* path : {"up", "../file"}) {
    const user_file opened = open_user_file_at(sub, path);
    EXPECT_EQ(opened.status, user_file_status::opened) << path;
    if (opened.file) std::fclose(opened.file);
  }
  // "file" exists in the current directory but not in sub, so this fails if the descriptor given
  // is ignored.
  EXPECT_EQ(open_user_file_at(sub, "file").status, user_file_status::absent);
  close(sub);
}

// Every name on the way counts: the entry itself, a directory above it, a
// link (by who made it, not by what it points at) and the file it leads to.
TEST_F(user_files_test, another_users_names_on_the_way_are_refused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  // With the variable already set, the owners trusted in the first half would depend on the
  // caller, and the unsetenv at the end would lose the caller's value.
  if (std::getenv("SUDO_UID")) GTEST_SKIP() << "SUDO_UID is set for this test run";
  write_file(dir_ / "mine", "x\n");
  write_file(dir_ / "theirs", "x\n");
  ASSERT_EQ(chown((dir_ / "theirs").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink("mine", (dir_ / "their_link").c_str()), 0);
  // lchown changes the link itself; chown would follow it and give away "mine", which must stay
  // the user's own for the check that it opens.
  ASSERT_EQ(lchown((dir_ / "their_link").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink("theirs", (dir_ / "my_link").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "their_dir").c_str(), 0755), 0);
  write_file(dir_ / "their_dir/mine", "x\n");
  // Only the directory changes hands. The file in it keeps its owner, so a refusal of
  // "their_dir/mine" comes from the directory alone.
  ASSERT_EQ(chown((dir_ / "their_dir").c_str(), kNobody, kNobody), 0);
  // The link's owner is judged before what it leads to: this is foreign, whereas the user's own
  // link to the same device is unusable.
  ASSERT_EQ(symlink("/dev/null", (dir_ / "their_device").c_str()), 0);
  ASSERT_EQ(lchown((dir_ / "their_device").c_str(), kNobody, kNobody), 0);
  // Every name of a link's target counts too, ".." included.
  ASSERT_EQ(symlink("their_dir/mine", (dir_ / "into_theirs").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "their_dir/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../../mine", (dir_ / "up_through_theirs").c_str()), 0);
  // In "to_sub/../../mine" the link leads to their_dir/sub, the first ".." to their_dir and the
  // second back to the temporary directory. The file reached is the user's own, but the way passes
  // through their_dir.
  ASSERT_EQ(symlink("their_dir/sub", (dir_ / "to_sub").c_str()), 0);
  for (const char* path : {"theirs", "their_link", "my_link", "their_dir/mine", "their_device",
                           "into_theirs", "to_sub/../../mine"})
    EXPECT_EQ(status_of(path), user_file_status::foreign) << path;
  EXPECT_EQ(status_of("mine"), user_file_status::opened);

  // The same four paths now open, because root with SUDO_UID set also trusts the user it names.
  ASSERT_EQ(setenv("SUDO_UID", std::to_string(kNobody).c_str(), 1), 0);
  for (const char* path : {"theirs", "their_link", "my_link", "their_dir/mine"})
    EXPECT_EQ(status_of(path), user_file_status::opened) << path << " with SUDO_UID";
  // The environment belongs to the whole process, so later tests would trust this user too. The
  // loop above uses EXPECT, so a failure there still reaches this line.
  unsetenv("SUDO_UID");
}

// Counts hidden names as well, leaving out only "." and "..", so that a leftover ".<name>.*" shows
// up.
int entries_in(const std::string& dir) {
  int count = 0;
  DIR* stream = opendir(dir.c_str());
  while (const dirent* entry = readdir(stream))
    count += std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..";
  closedir(stream);
  return count;
}

TEST_F(user_files_test, new_file_is_written_whole_with_the_umask_applied) {
  // 0644 less 027 is 0640, the mode expected below. The umask is process-wide, so it is put back
  // right after the call.
  const mode_t old_umask = umask(027);
  EXPECT_TRUE(create_new_file("tessaview.conf", kDefaultTemplate));
  umask(old_umask);
  EXPECT_EQ(read_file(dir_ / "tessaview.conf"), kDefaultTemplate);
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name would fail the regular file
  // check.
  ASSERT_EQ(lstat("tessaview.conf", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries_in(dir_.path()), 1);  // no temporary file left
}

// Nothing that exists is ever replaced, emptied or written through: a
// dangling link could otherwise make the program create a file anywhere.
TEST_F(user_files_test, new_file_never_replaces_or_follows_an_entry) {
  write_file(dir_ / "tessaview.conf", "mine\n");
  EXPECT_FALSE(create_new_file("tessaview.conf", kDefaultTemplate));
  EXPECT_EQ(read_file(dir_ / "tessaview.conf"), "mine\n");

  ASSERT_EQ(symlink((dir_ / "target").c_str(), "dangling.conf"), 0);
  EXPECT_FALSE(create_new_file("dangling.conf", kDefaultTemplate));
  struct stat st {};
  // Nothing may have been created at the place the dangling link points to.
  EXPECT_NE(lstat((dir_ / "target").c_str(), &st), 0);
  // Just tessaview.conf and the link: a temporary file left by either refused call would make it
  // three.
  EXPECT_EQ(entries_in(dir_.path()), 2);

  // A missing directory makes the call fail; it is not created on the way.
  EXPECT_FALSE(create_new_file("no-such-dir/tessaview.conf", kDefaultTemplate));
  EXPECT_NE(stat("no-such-dir", &st), 0);
}

}  // namespace
}  // namespace tessaview
