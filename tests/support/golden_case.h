// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Golden render cases kept as files (tests/cases/*.case): a template, the
// record fields that differ from the sample record, logos, and the exact
// output. tests/cases/README.md describes the format. No GoogleTest here:
// the fuzzers' seed writer reads the same files.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sysinfo/sys_info.h"

namespace tessaview::testing {

struct golden_case {
  std::string description;        // the leading "#" lines but the licence's
  bool default_template = false;  // "--- default template": the built-in one
  std::string template_text;
  bool has_logo = false;
  std::string logo;  // logos/<os_id>.txt
  bool has_small_logo = false;
  std::string small_logo;  // logos/<os_id>_small.txt
  std::vector<std::pair<std::string, std::string>> fields;
  std::string output;
  std::string error;  // why the file is malformed; empty when it is not
};

// The cases in `dir`, by the names of their files without ".case", sorted;
// and the file of one.
std::vector<std::string> golden_case_names(const std::string& dir);
std::string golden_case_path(const std::string& dir, const std::string& name);

// Parses a whole .case file; a malformed one says why in `error`.
golden_case parse_golden_case(std::string_view file);

// The bytes a section line writes, its escapes undone; false (with `error`
// set) on an unknown escape or a trailing blank.
bool unescape_case_line(std::string_view line, std::string& out, std::string& error);

// `bytes` written as section lines would write them: what a failing case
// shows, ready to paste into its file.
std::string escape_case_text(std::string_view bytes);

// Sets the named fields of `info`; false, with `error` set, for a name that
// is not a field or a number that does not read.
bool apply_case_fields(const golden_case& c, sys_info& info, std::string& error);

// The template the case renders: its own, or the built-in one.
std::string_view case_template(const golden_case& c);

}  // namespace tessaview::testing
