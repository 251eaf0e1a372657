// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// Renders templates the way a run does, both passes, into /dev/null; the
// template comes from memory, the logo from a file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/default_template.h"
#include "common/text.h"
#include "render/render.h"
#include "sample_info.h"

namespace {

using namespace tessaview;

void write(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A scratch directory holding a 20-line logo, made the
// current directory for the whole run.
struct bench_dir {
  bench_dir() {
    char pattern[] = "/tmp/tessaview-bench-XXXXXX";
    path = mkdtemp(pattern);
    if (chdir(path.c_str()) != 0) std::abort();
    mkdir("logos", 0755);
    std::string logo;
    for (int i = 0; i < 20; ++i)
      logo += std::string(static_cast<std::size_t>(10 + i % 7), '#') + "\n";
    write("logos/debian.txt", logo);
    for (int i = 0; i < 200; ++i)
      tags +=
          "{fg:0,255,255}{logo} {align:L}{bold}{user}{reset}@{host} {align:V}{ram:gb} "
          "({ram:%}) {if:gpu}{gpu}{endif} {cpu} ({cores}) {fg:red}{disk:%}{reset} {unknown}\n";
    sink = std::fopen("/dev/null", "w");
    set_render_output(sink);
  }
  ~bench_dir() {
    set_render_output(nullptr);
    std::fclose(sink);
    unlink("logos/debian.txt");
    rmdir("logos");
    if (chdir("/") == 0) rmdir(path.c_str());
  }
  std::string path;
  std::string tags;
  std::FILE* sink;
};

// The template is loaded from memory each time, as a run loads it once.
void render_text(benchmark::State& state, std::string_view (*text)(const bench_dir&),
                 const sys_info& info = testing::sample_info()) {
  static bench_dir dir;
  for (auto _ : state) {
    render_template_text(text(dir), info);
    std::fflush(dir.sink);
  }
}

// A derivative without a logo of its own: each logo line goes down the
// chain to the second word of ID_LIKE.
sys_info derivative_info() {
  sys_info info = testing::sample_info();
  copy_text(info.os_id, "somederivative");
  copy_text(info.os_id_like, "ubuntu debian");
  return info;
}

void BM_default_template(benchmark::State& state) {
  render_text(state, [](const bench_dir&) { return kDefaultTemplate; });
}
void BM_200_lines_of_tags(benchmark::State& state) {
  render_text(state, [](const bench_dir& dir) { return std::string_view(dir.tags); });
}
void BM_default_template_family_logo(benchmark::State& state) {
  render_text(
      state, [](const bench_dir&) { return kDefaultTemplate; }, derivative_info());
}
void BM_200_lines_of_tags_family_logo(benchmark::State& state) {
  render_text(
      state, [](const bench_dir& dir) { return std::string_view(dir.tags); }, derivative_info());
}

BENCHMARK(BM_default_template)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_200_lines_of_tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_default_template_family_logo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_200_lines_of_tags_family_logo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
