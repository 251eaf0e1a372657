// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Writes the template of every golden case into the render fuzzer's seed
// corpus, in the fuzzer's input form: the template, then the bytes 00 01
// and the logo when the case has one.
//
// Usage: case_seeds CASES_DIR CORPUS_DIR
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "golden_case.h"

int main(int argc, char** argv) {
  using namespace tessaview::testing;
  if (argc != 3) {
    std::fprintf(stderr, "usage: case_seeds CASES_DIR CORPUS_DIR\n");
    return 2;
  }
  const std::string cases = argv[1];
  const std::string corpus = argv[2];
  int written = 0;
  for (const std::string& name : golden_case_names(cases)) {
    std::ifstream in(golden_case_path(cases, name), std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    const golden_case c = parse_golden_case(file.str());
    if (!c.error.empty()) {
      std::fprintf(stderr, "%s.case: %s\n", name.c_str(), c.error.c_str());
      return 1;
    }
    std::string seed(case_template(c));
    if (c.has_logo || c.has_small_logo)
      seed += std::string("\0\1", 2) + (c.has_logo ? c.logo : c.small_logo);
    std::ofstream out(corpus + "/case_" + name, std::ios::binary | std::ios::trunc);
    out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    if (!out.good()) {
      std::fprintf(stderr, "cannot write %s/case_%s\n", corpus.c_str(), name.c_str());
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    std::fprintf(stderr, "no cases in %s\n", cases.c_str());
    return 1;
  }
  return 0;
}
