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

TEST(extract_value, reads_the_value_after_a_key_that_starts_a_line) {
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

TEST(extract_value, long_values_are_cut_to_the_capacity) {
  const std::string value(300, 'v');
  EXPECT_EQ(lookup("KEY=" + value + "\n", "KEY", 256), std::string(255, 'v'));
  EXPECT_EQ(lookup("KEY=" + value + "\n", "KEY", 64), std::string(63, 'v'));
  EXPECT_EQ(lookup("KEY=abc", "KEY", 1), "");
  extract_value("KEY=abc", "KEY", {});
}

}  // namespace
}  // namespace tessaview
