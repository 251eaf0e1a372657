// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/packages.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "common/text.h"
#include "test_support.h"

namespace tessaview {
namespace {

using testing::fixture_files;
using testing::lay_tree;
using testing::read_file;
using testing::temp_dir;

// Counts against a fixture tree and a PATH that holds the shell tools the
// package command pipes through and the stubs a test writes (rpm,
// nix-store), which log how they were called.
class packages_test : public ::testing::Test {
 protected:
  // PATH is replaced by bin_ alone, not extended, so a lookup through PATH finds the linked shell
  // tools and the test's own stubs, not an rpm or nix-store installed on the host.
  void SetUp() override {
    testing::link_shell_tools(bin_.path());
    env_.set("PATH", bin_.path().c_str());
  }

  // A file of the fixture tree, its directories made as needed.
  void put(const std::string& path, std::string_view content) {
    testing::write_tree_file(root_.path(), path, content);
  }

  // The body is shell text, so a newline meant for printf is written "\\n" in the C++ literal.
  // Stubs share one log, which is how a test tells which command ran and with what arguments.
  void stub(const std::string& name, const std::string& body) {
    testing::write_stub(bin_.path(), name, body, log_path());
  }

  std::string log_path() const { return bin_ / "calls.log"; }
  // Tests compare this with "" after deleting the log or when no stub has run, so they depend on a
  // log that does not exist reading as empty text.
  std::string calls() const { return read_file(log_path()); }

  // Kept apart from bin_, so the stubs and their log are never part of the tree being counted.
  temp_dir root_;
  temp_dir bin_;

 private:
  // Members are destroyed in reverse order of declaration, so this one goes before bin_, the
  // directory PATH names while a test runs.
  testing::saved_environment env_;
};

// Three directories count: bash, zsh and vim. ALPM_DB_VERSION is a regular file and .hidden starts
// with a dot, so neither is a package. The dpkg list would make the total 4 if pacman's count did
// not end the search.
TEST_F(packages_test, pacman_database_is_counted_and_the_package_command_never_runs) {
  for (const char* package :
       {"/var/lib/pacman/local/bash-5.2/desc", "/var/lib/pacman/local/zsh-5.9/desc",
        "/var/lib/pacman/local/vim-9.0/desc", "/var/lib/pacman/local/ALPM_DB_VERSION",
        "/var/lib/pacman/local/.hidden/desc", "/var/lib/dpkg/info/bash.list"})
    put(package, "x\n");
  stub("rpm", "echo rpm-package");
  EXPECT_EQ(count_packages(root_.path()), 3);
  EXPECT_EQ(calls(), "");
}

// dpkg gives 2, because bash.md5sums and vim.listx do not end in ".list", and the rpm stub prints
// three lines, so the sum is 5.
TEST_F(packages_test, package_command_adds_dpkg_and_rpm_counts) {
  for (const char* file : {"/var/lib/dpkg/info/bash.list", "/var/lib/dpkg/info/zsh.list",
                           "/var/lib/dpkg/info/bash.md5sums", "/var/lib/dpkg/info/vim.listx"})
    put(file, "x\n");
  // The content is a dummy: the file's presence is what lets rpm run, and the stub supplies the
  // package lines.
  put("/var/lib/rpm/rpmdb.sqlite", "x");
  stub("rpm", "printf 'a\\nb\\nc\\n'");
  EXPECT_EQ(count_packages(root_.path()), 5);
  // Comparing the whole log also shows that rpm ran once, with no argument besides -qa.
  EXPECT_EQ(calls(), "rpm -qa\n");

  // A root without a database, with the rpm stub gone too, leaves nothing that could supply a
  // number.
  temp_dir empty;
  unlink((bin_ / "rpm").c_str());
  EXPECT_EQ(count_packages(empty.path()), 0);
}

// A machine that has the pacman and rpm tools without their databases
// (Debian with makepkg and rpm installed) counts its dpkg packages, and rpm
// never runs to make a database in the user's home.
TEST_F(packages_test, empty_pacman_database_and_empty_rpm_directory_leave_dpkg_alone) {
  // The two pacman entries are not packages, so that database gives 0 and the search goes on to
  // dpkg, whose three lists are the expected count.
  for (const char* file : {"/var/lib/dpkg/info/bash.list", "/var/lib/dpkg/info/zsh.list",
                           "/var/lib/dpkg/info/vim.list", "/var/lib/pacman/local/ALPM_DB_VERSION",
                           "/var/lib/pacman/local/.hidden/desc"})
    put(file, "x\n");
  ASSERT_EQ(mkdir((root_.path() + "/var/lib/rpm").c_str(), 0755), 0);
  // Had rpm run, its one line would turn 3 into 4 and the log would not be empty, so a wrong call
  // shows up twice.
  stub("rpm", "echo rpm-package");
  EXPECT_EQ(count_packages(root_.path()), 3);
  EXPECT_EQ(calls(), "");

  // Neither a directory in a database's place nor a database elsewhere counts.
  ASSERT_EQ(mkdir((root_.path() + "/var/lib/rpm/Packages").c_str(), 0755), 0);
  put("/var/lib/rpm/sub/rpmdb.sqlite", "x");
  put("/usr/lib/rpm/rpmdb.sqlite", "x");
  EXPECT_EQ(count_packages(root_.path()), 3);
  EXPECT_EQ(calls(), "");
}

// Each of the six paths, two directories by three file names, is tried as the one rpm database in
// the tree. The dpkg list gives 1 and the stub 2, hence 3 each time.
TEST_F(packages_test, every_system_rpm_database_lets_rpm_count) {
  put("/var/lib/dpkg/info/bash.list", "x\n");
  stub("rpm", "printf 'a\\nb\\n'");
  for (const char* directory : {"/var/lib/rpm/", "/usr/lib/sysimage/rpm/"}) {
    for (const char* database : {"rpmdb.sqlite", "Packages", "Packages.db"}) {
      const std::string path = std::string(directory) + database;
      // An empty file is enough: the database is recognised by its path, not by its content.
      put(path, "");
      // The log is cleared so that each round compares its own call and not those of earlier
      // rounds.
      unlink(log_path().c_str());
      EXPECT_EQ(count_packages(root_.path()), 3) << path;
      EXPECT_EQ(calls(), "rpm -qa\n") << path;
      // Without this removal the next round would still find this database, and its own path would
      // go untested. The directory stays behind, but a directory alone does not make rpm run.
      ASSERT_EQ(unlink((root_.path() + path).c_str()), 0);
    }
  }
}

// The databases of machines without dpkg's, rpm's or pacman's, tried in
// order: the first that holds a package is the count and no command runs;
// an empty one falls through to the next, dpkg's without a package's list
// too. Where pacman's or dpkg's holds a package or rpm's is there, none of
// them is read.
TEST_F(packages_test, each_distributions_own_database_gives_the_count) {
  // The last record ends without the blank line that separates records, and it still counts: three
  // "P:" lines, 3 packages.
  const std::string apk = "P:musl\nV:1.2.4\n\nP:busybox\nV:1.36\n\nP:alpine-baselayout\n";
  // Of the three top-level keys, the one starting "_XBPS_" is left out, which gives 2. The state
  // plays no part, so the "unpacked" glibc counts like the installed base-files.
  const std::string xbps =
      "<plist version=\"1.0\"><dict><key>_XBPS_ALTERNATIVES_</key><dict></dict>"
      "<key>base-files</key><dict><key>state</key><string>installed</string></dict>"
      "<key>glibc</key><dict><key>state</key><string>unpacked</string></dict></dict></plist>\n";
  // gmp is nested in the propagated inputs of coreutils, so the count is 2, not 3.
  const std::string guix =
      "(manifest (version 4) (packages ((\"coreutils\" \"9.1\" \"out\" \"/gnu/store/a\" "
      "(propagated-inputs ((\"gmp\" \"6\" \"out\" \"/gnu/store/b\")))) "
      "(\"bash\" \"5.1\" \"out\" \"/gnu/store/c\"))))\n";
  // Every kind of database, present and empty.
  const fixture_files empty_databases = {
      {"/var/lib/dpkg/info/", ""},
      {"/lib/apk/db/installed", ""},
      {"/usr/lib/apk/db/installed", "\n"},
      {"/var/db/xbps/pkgdb-0.38.plist", "<plist version=\"1.0\"><dict></dict></plist>\n"},
      {"/var/db/pkg/sys-apps/.keep", ""},
      {"/var/lib/pkgtools/packages/", ""},
      {"/var/log/packages/", ""},
      {"/var/lib/eopkg/package/", ""},
      {"/run/current-system", "-> ../gnu/store/zzzz-system"},
      {"/gnu/store/zzzz-system/profile/manifest", "(manifest (version 4) (packages ()))\n"},
  };
  // "ROOT" in the calls stands for the fixture tree.
  const std::string nix_query = "nix-store --query --requisites ROOT/run/current-system/sw\n";
  // One tree with its expected outcome. In `files`, a path ending in a slash stands for an empty
  // directory, and content starting "-> " for a symbolic link to what follows. `calls` is the
  // whole expected log, empty when no command may run.
  struct database_case {
    std::string name;
    fixture_files files;
    std::int32_t count;
    std::string calls;
  };
  // Portage's 3 are coreutils, bash and python; the "-MERGING-" entry, names with a leading dot,
  // the README file and the linked category are left out, and following that link would count
  // sys-apps twice. In the pkgtools case both places lead to one directory, yet its two packages
  // count once. A case that holds a second, filled database shows which of the two wins.
  const database_case cases[] = {
      {"apk", {{"/lib/apk/db/installed", apk}}, 3, ""},
      {"apk under /usr, its last record cut",
       {{"/usr/lib/apk/db/installed", "P:musl\nV:1.2.4\n\nP:busy"}},
       2,
       ""},
      {"empty apk, then xbps",
       {{"/lib/apk/db/installed", ""}, {"/var/db/xbps/pkgdb-0.38.plist", xbps}},
       2,
       ""},
      {"Portage",
       {{"/var/db/pkg/sys-apps/coreutils-9.4/SLOT", "0\n"},
        {"/var/db/pkg/sys-apps/bash-5.2_p26/SLOT", "0\n"},
        {"/var/db/pkg/sys-apps/-MERGING-gawk-5.3/SLOT", "0\n"},
        {"/var/db/pkg/sys-apps/.hidden/SLOT", "0\n"},
        {"/var/db/pkg/sys-apps/README", "x\n"},
        {"/var/db/pkg/dev-lang/python-3.12.3/SLOT", "3.12\n"},
        {"/var/db/pkg/.cache/x-1/SLOT", "0\n"},
        {"/var/db/pkg/virtual", "-> sys-apps"}},
       3,
       ""},
      {"pkgtools, with Slackware 15's link from the old place",
       {{"/var/lib/pkgtools/packages/aaa_base-15.0-x86_64-4", "PACKAGE NAME: aaa_base\n"},
        {"/var/lib/pkgtools/packages/bash-5.1.016-x86_64-1", "PACKAGE NAME: bash\n"},
        {"/var/lib/pkgtools/packages/.hidden", "x\n"},
        {"/var/lib/pkgtools/packages/sub/", ""},
        {"/var/lib/pkgtools/packages/link", "-> bash-5.1.016-x86_64-1"},
        {"/var/log/packages", "-> ../lib/pkgtools/packages"}},
       2,
       ""},
      {"pkgtools in the old place alone",
       {{"/var/log/packages/aaa_base-14.2-x86_64-5", "x\n"}},
       1,
       ""},
      {"eopkg",
       {{"/var/lib/eopkg/package/bash-5.2.15-79/metadata.xml", "x\n"},
        {"/var/lib/eopkg/package/nano-7.2-153/metadata.xml", "x\n"},
        {"/var/lib/eopkg/package/.hidden/metadata.xml", "x\n"},
        {"/var/lib/eopkg/package/file", "x\n"}},
       2,
       ""},
      {"Guix System",
       {{"/run/current-system", "-> ../gnu/store/aaaa-system"},
        {"/gnu/store/aaaa-system/profile/manifest", guix}},
       2,
       ""},
      {"NixOS",
       {{"/run/current-system", "-> ../nix/store/aaaa-nixos-system"},
        {"/nix/store/aaaa-nixos-system/sw/bin/", ""}},
       4,
       nix_query},
      {"NixOS after every empty database", empty_databases, 0, ""},
      {"dpkg without a package's list, then apk",
       {{"/var/lib/dpkg/info/", ""}, {"/lib/apk/db/installed", apk}},
       3,
       ""},
      {"dpkg with its own files but no list, then Portage",
       {{"/var/lib/dpkg/info/format", "1\n"},
        {"/var/lib/dpkg/info/bash.md5sums", "x\n"},
        {"/var/lib/dpkg/info/bash.listx", "x\n"},
        {"/var/db/pkg/sys-apps/bash-5.2/SLOT", "0\n"}},
       1,
       ""},
      {"an empty dpkg beside rpm's database: rpm counts",
       {{"/var/lib/dpkg/info/", ""},
        {"/var/lib/rpm/rpmdb.sqlite", "x"},
        {"/lib/apk/db/installed", apk}},
       4,
       "rpm -qa\n"},
      {"dpkg keeps apk and the rest unread",
       {{"/var/lib/dpkg/info/bash.list", "x\n"}, {"/lib/apk/db/installed", apk}},
       1,
       ""},
      {"rpm keeps xbps unread",
       {{"/var/lib/rpm/rpmdb.sqlite", "x"}, {"/var/db/xbps/pkgdb-0.38.plist", xbps}},
       4,
       "rpm -qa\n"},
      {"pacman keeps Portage unread",
       {{"/var/lib/pacman/local/bash-5.2/desc", "x\n"},
        {"/var/db/pkg/sys-apps/bash-5.2/SLOT", "0\n"},
        {"/var/db/pkg/sys-apps/zsh-5.9/SLOT", "0\n"}},
       1,
       ""},
  };
  // Every case gets a fresh tree, so no database is left over from the case before. The stubs and
  // the log live in bin_, which the cases share.
  for (const database_case& c : cases) {
    temp_dir tree;
    lay_tree(tree.path(), c.files);
    // Both stubs print four lines, and no database in the table holds four packages, so a count of
    // 4 has to come from a command; the log then tells which one.
    stub("rpm", "printf 'a\\nb\\nc\\nd\\n'");
    stub("nix-store", "printf '/nix/store/a\\n/nix/store/b\\n/nix/store/c\\n/nix/store/d\\n'");
    unlink(log_path().c_str());
    EXPECT_EQ(count_packages(tree.path()), c.count) << c.name;
    std::string want = c.calls;
    // The tree's path is known only at run time, so it is put in here. A case that expects no call
    // has no "ROOT" and stays empty.
    if (const std::size_t at = want.find("ROOT"); at != std::string::npos)
      want.replace(at, 4, tree.path());
    EXPECT_EQ(calls(), want) << c.name;
  }

  // The same empty databases with NixOS's profile beside them: nix-store
  // counts after all of them fell through.
  temp_dir tree;
  lay_tree(tree.path(), empty_databases);
  // /run/current-system links to zzzz-system, so this directory appears as /run/current-system/sw.
  // It is the one difference from the table's case that ends in 0 without a call, so its presence
  // is what brings nix-store in.
  ASSERT_EQ(mkdir((tree.path() + "/gnu/store/zzzz-system/sw").c_str(), 0755), 0);
  unlink(log_path().c_str());
  EXPECT_EQ(count_packages(tree.path()), 4);
  EXPECT_EQ(calls(), "nix-store --query --requisites " + tree.path() + "/run/current-system/sw\n");
}

// Some file systems report no entry types; the entries are asked then.
TEST_F(packages_test, package_entries_of_unknown_type_are_looked_up) {
  put("/db/bash-5.2/desc", "x\n");
  put("/db/.hidden/desc", "x\n");
  put("/db/ALPM_DB_VERSION", "9\n");
  // The target is a real package directory, so a lookup that followed the link would accept it;
  // the expected false shows that the link itself is examined.
  ASSERT_EQ(symlink((root_.path() + "/db/bash-5.2").c_str(), (root_.path() + "/db/link").c_str()),
            0);
  const int dir_fd = open((root_.path() + "/db").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir_fd, 0);
  // "missing" has no entry in the directory, so its lookup fails, and a failed lookup means no
  // package rather than an error.
  const std::pair<const char*, bool> cases[] = {
      {"bash-5.2", true}, {".hidden", false}, {"ALPM_DB_VERSION", false},
      {"link", false},    {"missing", false},
  };
  for (const auto& [name, counted] : cases) {
    // The entry is built by hand because the file system under the test may well report types, and
    // then the lookup would never be reached.
    dirent entry{};
    entry.d_type = DT_UNKNOWN;
    copy_text(entry.d_name, name);
    EXPECT_EQ(is_package_entry(dir_fd, entry), counted) << name;
  }
  // On disk this name is a regular file, so the result can be true only if d_type is used without
  // a lookup.
  dirent typed{};
  typed.d_type = DT_DIR;
  copy_text(typed.d_name, "ALPM_DB_VERSION");  // a type given is trusted
  EXPECT_TRUE(is_package_entry(dir_fd, typed));
  close(dir_fd);
}

// The first line is dpkg's count and the second rpm's. Leading spaces are skipped, as in "  5\n
// 6\n", which gives 11, and a bad first line does not stop the second from being added: "x\n4\n"
// gives 4. At the top of the range the sum stays at INT32_MAX instead of wrapping to a negative
// number.
TEST_F(packages_test, package_counts_add_two_lines) {
  const std::pair<const char*, std::int32_t> cases[] = {{"1843\n0\n", 1843},
                                                        {"12\n3\n", 15},
                                                        {"", 0},
                                                        {"7\n", 7},
                                                        {"\n4\n", 4},
                                                        {"x\n4\n", 4},
                                                        {"  5\n  6\n", 11},
                                                        {"2147483647\n5\n", INT32_MAX}};
  for (const auto& [output, count] : cases) EXPECT_EQ(sum_package_counts(output), count) << output;
}

// A counter fed `text` whole, cut in two at every position and byte by
// byte: a line or a token split between pieces counts as it does whole.
template <typename Counter>
void expect_count_at_every_cut(std::string_view text, std::int32_t expected) {
  // No call tells a counter that its input has ended, so count() has to be right after any feed,
  // even when the text stops in the middle of a record.
  Counter whole;
  whole.feed(text);
  EXPECT_EQ(whole.count(), expected) << text;
  // The bound is inclusive, so the first and last rounds feed an empty piece before or after the
  // whole text; an empty piece must change nothing.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Counter halves;
    halves.feed(text.substr(0, cut));
    halves.feed(text.substr(cut));
    // ASSERT leaves this helper at the first wrong cut, so one fault does not print a failure for
    // each position of a long text.
    ASSERT_EQ(halves.count(), expected) << "cut at " << cut << " of\n" << text;
  }
  Counter bytes;
  // Here every token is cut at each of its bytes, so state has to last over many pieces, which a
  // single cut cannot show.
  for (const char& byte : text) bytes.feed({&byte, 1});
  EXPECT_EQ(bytes.count(), expected) << text;
}

// Three records. "R:P:not-a-package" has the marker later in its line and must not add a fourth.
constexpr std::string_view kApkInstalled =
    "C:Q1AbCdEf=\nP:musl\nV:1.2.4-r2\nA:x86_64\nR:ld-musl-x86_64.so.1\n"
    "Z:Q1xyz=\n\nP:busybox\nV:1.36.1-r5\nF:bin\nR:busybox\nR:P:not-a-package\n\n"
    "C:Q1=\nP:alpine-baselayout\nV:3.4.3-r1\n";

// A package counts as soon as its "P:" is complete: "P:" alone gives 1, and the cut "P:busy" still
// gives the second package. In the last case "P\n:\n" has a newline between the two characters,
// which must break the match.
TEST_F(packages_test, apk_counts_the_lines_that_start_with_p_colon) {
  const std::pair<std::string_view, std::int32_t> cases[] = {
      {kApkInstalled, 3},
      // A last record without its final newline, cut in its name line.
      {"P:musl\nV:1.2.4\n\nP:busy", 2},
      {"P:", 1},
      {"", 0},
      {"\n\n", 0},
      // Only a whole "P:" at the start of a line: not lower case, not later
      // in a line, not a "P" alone.
      {"p:musl\nPP:x\n P:y\nP\n:\nR:P:z\nV:P:\n", 0},
  };
  for (const auto& [text, count] : cases)
    expect_count_at_every_cut<apk_package_counter>(text, count);
}

// Five keys in the top dictionary, two of them starting "_XBPS_", leave 3: base-files, glibc and
// xz. The rest are traps: a dictionary inside an array inside a package, self-closing tags, the
// "<?" and "<!" headers, and a bare '>' in "xbps-triggers>=0.58_1", which is text and closes no
// tag.
constexpr std::string_view kXbpsPkgdb = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>_XBPS_ALTERNATIVES_</key>
	<dict>
		<key>awk</key>
		<array>
			<string>awk:/usr/bin/awk</string>
		</array>
	</dict>
	<key>base-files</key>
	<dict>
		<key>automatic-install</key>
		<false/>
		<key>pkgver</key>
		<string>base-files-0.143_1</string>
		<key>run_depends</key>
		<array>
			<string>xbps-triggers>=0.58_1</string>
		</array>
		<key>shlib-provides</key>
		<array>
			<dict>
				<key>nested</key>
				<dict/>
			</dict>
		</array>
		<key>state</key>
		<string>installed</string>
	</dict>
	<key>glibc</key>
	<dict>
		<key>pkgver</key>
		<string>glibc-2.36_1</string>
		<key>state</key>
		<string>unpacked</string>
	</dict>
	<key>_XBPS_</key>
	<dict>
	</dict>
	<key>xz</key>
	<dict>
		<key>state</key>
		<string>half-removed</string>
	</dict>
</dict>
</plist>
)";

// A package counts when its dictionary opens, so the text cut inside "state" still gives 1. In the
// "odd" case the string value uses up its key, and the next key, "a", starts afresh and counts.
// The self-closing top dictionary opens and closes at once and holds nothing.
TEST_F(packages_test, xbps_counts_the_package_dictionaries_of_the_top_dictionary) {
  const std::pair<std::string_view, std::int32_t> cases[] = {
      {kXbpsPkgdb, 3},
      {"<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n", 0},
      {"<plist version=\"1.0\"><dict/></plist>", 0},
      // A top key whose value is no dictionary is no package.
      {"<plist><dict><key>odd</key><string>x</string><key>a</key><dict></dict></dict></plist>", 1},
      // Cut inside the last package's dictionary.
      {"<plist><dict><key>a</key><dict><key>state</key><string>inst", 1},
      {"", 0},
  };
  for (const auto& [text, count] : cases)
    expect_count_at_every_cut<xbps_package_counter>(text, count);
}

// The three entries are coreutils, python-pip and the "odd" one. Not counted are the packages form
// in the comment, python-setuptools among the propagated inputs, and the second packages form
// after the manifest has closed. The odd name ends in an escaped backslash, so the quote after it
// does close the string; taking that quote as escaped would shift every string and parenthesis
// that follows.
constexpr std::string_view kGuixManifest =
    R"(;; This file was automatically generated and is for internal use only.
;; (packages (("not" "a" "package")))
(manifest
  (version 4)
  (packages
    (("coreutils"
      "9.1"
      "out"
      "/gnu/store/aaaa-coreutils-9.1"
      (propagated-inputs ())
      (search-paths ())
      (properties ()))
     ("python-pip"
      "23.1"
      "out"
      "/gnu/store/bbbb-python-pip-23.1"
      (propagated-inputs
       (("python-setuptools"
         "67.6.1"
         "out"
         "/gnu/store/cccc-python-setuptools-67.6.1"
         (propagated-inputs ())
         (search-paths ())
         (properties ()))))
      (search-paths ())
      (properties ()))
     ("odd \"(name\" \\"
      "1"
      "out"
      "/gnu/store/dddd-odd-1"
      (propagated-inputs ())
      (search-paths ())
      (properties ((note . "a ) and a ( ; not a comment")))))))
(packages (("after" "1" "out" "/gnu/store/eeee-after")))
)";

// An entry counts before its list closes, so the text cut inside "b" gives 2. The "other" form
// nests its list just as packages does and differs in its symbol, which shows that the name
// decides and not the depth alone.
TEST_F(packages_test, guix_counts_the_entries_directly_in_the_packages_list) {
  const std::pair<std::string_view, std::int32_t> cases[] = {
      {kGuixManifest, 3},
      {"(manifest (version 4) (packages ()))", 0},
      // Packages outside a manifest's packages form are not its own.
      {"(manifest (version 4) (other ((\"a\" \"1\"))))", 0},
      // Cut inside the second entry.
      {"(manifest (version 3) (packages ((\"a\" \"1\" \"out\" \"/gnu/store/a\") (\"b\" \"2", 2},
      {"", 0},
  };
  for (const auto& [text, count] : cases)
    expect_count_at_every_cut<guix_package_counter>(text, count);
}

}  // namespace
}  // namespace tessaview
