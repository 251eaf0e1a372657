// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaview {
namespace {

std::string lookup(std::string_view text, std::string_view key, std::size_t capacity = 256) {
  std::string out(capacity, '#');
  extract_value(text, key, {out.data(), out.size()});
  return out.substr(0, out.find('\0'));
}

TEST(lookup_test, extract_value_reads_the_value_after_a_key_that_starts_a_line) {
  struct lookup_case {
    std::string_view text;
    std::string_view key;
    std::string_view value;
  };
  const lookup_case cases[] = {
      {"NAME=\"Ubuntu\"\nPRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\n", "PRETTY_NAME",
       "Ubuntu 22.04.3 LTS"},
      {"VERSION_ID=\"22.04\"\nID=ubuntu\nID_LIKE=debian\n", "ID", "ubuntu"},
      {"ID=arch\nBUILD_ID=rolling\n", "ID", "arch"},
      {"ID_LIKE=debian\nID=raspbian\n", "ID", "raspbian"},
      {"processor\t: 0\nmodel name\t: Intel(R) Core(TM) i7 CPU\nflags\t: fpu\n", "model name",
       "Intel(R) Core(TM) i7 CPU"},
      {"# nameserver list\nnameserver 192.168.1.1\nnameserver 8.8.8.8\n", "nameserver",
       "192.168.1.1"},
      {"DRIVER=i915\n", "DRIVER", "i915"},
      {"DRIVER=i915", "DRIVER", "i915"},
      // Quotes end the value; what follows them on the line is dropped.
      {"KEY=\"a b\" trailing\n", "KEY", "a b"},
      // Inside the value, blanks, colons, equals signs and single quotes stay,
      // and so does a carriage return.
      {"KEY=a: b='c' \r\n", "KEY", "a: b='c' \r"},
      // All separators between the key and the value are skipped.
      {"KEY \t:=\"=value\n", "KEY", "value"},
      // Empty values, and the first place that counts is the one used.
      {"KEY=", "KEY", ""},
      {"KEY", "KEY", ""},
      {"KEY=\n", "KEY", ""},
      {"KEY=\"\"\nKEY=later\n", "KEY", ""},
      {"KEY\nKEY=later\n", "KEY", ""},
      // Not a key: inside a line, or the beginning of a longer word.
      {"IDLE=1\n", "ID", ""},
      {"IDLE=1\nID=fedora\n", "ID", "fedora"},
      {" ID=indented\n", "ID", ""},
      {"VERSION_ID=12\n", "ID", ""},
      {"", "ID", ""},
      {"NAME=x\n", "ID", ""},
      {"id=lower\n", "ID", ""},
      // A NUL byte ends the text.
      {std::string_view("A=1\0\nID=hidden\n", 15), "ID", ""},
      {std::string_view("ID=ab\0cd\n", 9), "ID", "ab"},
      // An empty key finds nothing.
      {"=x\n", "", ""},
  };
  for (const lookup_case& c : cases) {
    EXPECT_EQ(lookup(c.text, c.key), c.value) << "key " << c.key << " in '" << c.text << "'";
  }
}

// Single quotes are shell quoting in os-release only: a cpuinfo, resolv.conf
// or uevent value keeps them.
TEST(lookup_test, extract_value_single_quotes_are_quoting_in_os_release_only) {
  struct quote_case {
    std::string_view text;
    std::string_view os_release;
    std::string_view elsewhere;
  };
  const quote_case cases[] = {
      {"ID='debian'\n", "debian", "'debian'"},
      {"ID='Debian GNU/Linux 12 (bookworm)' # vendor\n", "Debian GNU/Linux 12 (bookworm)",
       "'Debian GNU/Linux 12 (bookworm)' # vendor"},
      {"ID='a\"b'\n", "a\"b", "'a"},
      {"ID='it\\'s'\n", "it\\", "'it\\'s'"},
      {"ID='unclosed\nNAME=x\n", "unclosed", "'unclosed"},
      {"ID=''\n", "", "''"},
      {"ID='", "", "'"},
      // A single quote that does not open the value is part of it.
      {"ID=it's\n", "it's", "it's"},
      {"ID=\"'quoted'\"\n", "'quoted'", "'quoted'"},
      {"ID=\"a\\\"b\"\n", "a\\", "a\\"},
  };
  for (const quote_case& c : cases) {
    char out[64];
    extract_os_release_value(c.text, "ID", out);
    EXPECT_EQ(std::string_view(out), c.os_release) << c.text;
    EXPECT_EQ(lookup(c.text, "ID"), c.elsewhere) << c.text;
  }
}

TEST(lookup_test, colon_value_matches_the_whole_key_before_the_colon) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"cpu MHz\t\t: 2400\ncpu number\t: 0\ncpu model\t: MIPS\ncpu\t\t: POWER9\n", "POWER9"},
      {"cpu\t\t: first\ncpu\t\t: second\n", "first"},
      {"cpu: no blanks", "no blanks"},
      {"cpu \t: \t trimmed \t\n", "trimmed"},
      {"cpu\t: a: b\n", "a: b"},
      {"cpu\t:\n", ""},
      {" cpu : indented\n", ""},
      {"cpus : 4\n", ""},
      {"cpu POWER9\n", ""},
      {"x: cpu: y\n", ""},
      {std::string_view("a: 1\0\ncpu: hidden\n", 19), ""},
      {"", ""},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(colon_value(text, "cpu"), value) << text;
  EXPECT_EQ(colon_value(": x\n", ""), "");
}

TEST(lookup_test, extract_value_long_values_are_cut_to_the_capacity) {
  const std::string value(300, 'v');
  EXPECT_EQ(lookup("KEY=" + value + "\n", "KEY", 256), std::string(255, 'v'));
  EXPECT_EQ(lookup("KEY=" + value + "\n", "KEY", 64), std::string(63, 'v'));
  EXPECT_EQ(lookup("KEY=abc", "KEY", 1), "");
  extract_value("KEY=abc", "KEY", {});
}

}  // namespace
}  // namespace tessaview
