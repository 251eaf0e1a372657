// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// libFuzzer target: template bytes and logo bytes in, both passes rendered
// into a sink. The input is the template, then the bytes 00 01, then the
// logo (the same text serves as the normal and the small logo).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/text.h"
#include "render/logo.h"
#include "render/render.h"
#include "sample_info.h"

namespace {

using namespace tessaview;

void write(const char* path, std::string_view bytes) {
  std::FILE* file = std::fopen(path, "w");
  if (!file) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The tests' sample record, with full-length and multi-byte texts so that
// expansions reach the edges of their buffers: the same on every machine,
// and nothing runs to fill it.
sys_info make_record() {
  sys_info info = testing::sample_info();
  std::string_view long_text =
      "\xc3\xa9\xe2\x96\x88{}%\033[31m.........................................................."
      "..............................................................................."
      "..............................................................................."
      "...............................................................................";
  copy_text(info.user, long_text);
  copy_text(info.cpu, long_text);
  copy_text(info.gpu, long_text);
  copy_text(info.os_id, "f");
  info.wifi[0] = '\0';
  info.ram_used_mb = UINT64_MAX;
  info.ram_total_mb = 1;
  info.swap_used_mb = 3;
  info.swap_total_mb = 0;
  info.cores = INT64_MIN;
  return info;
}

// The logo files live in a scratch directory, removed at exit; corpus paths
// given to the fuzzer must therefore be absolute.
char scratch_dir[] = "/tmp/tessaview-fuzz-XXXXXX";

void remove_scratch() {
  unlink("logos/f.txt");
  unlink("logos/f_small.txt");
  rmdir("logos");
  rmdir(scratch_dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(scratch_dir) || chdir(scratch_dir) != 0) std::abort();
  mkdir("logos", 0700);
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sys_info info = make_record();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(std::string_view("\0\1", 2));
  const std::string_view template_bytes = input.substr(0, split);
  const std::string_view logo_bytes =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
  write("logos/f.txt", logo_bytes);
  write("logos/f_small.txt", logo_bytes);

  reset_render_state();
  logo_store_clear();
  set_render_output(sink);
  render_template_text(template_bytes, info);
  std::fflush(sink);
  return 0;
}
