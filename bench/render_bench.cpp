// Renders templates the way a run does, both passes, into /dev/null.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/default_template.h"
#include "common/text.h"
#include "render/logo.h"
#include "render/render.h"
#include "sample_info.h"

namespace {

using namespace tessaview;

void write(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A scratch directory holding the templates and a 20-line logo, made the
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
    write("default.conf", std::string(kDefaultTemplate));
    std::string tags;
    for (int i = 0; i < 200; ++i)
      tags +=
          "{fg:0,255,255}{logo} {align:L}{bold}{user}{reset}@{host} {align:V}{ram:gb} "
          "({ram:%}) {if:gpu}{gpu}{endif} {cpu} ({cores}) {fg:red}{disk:%}{reset} {unknown}\n";
    write("tags.conf", tags);
    sink = std::fopen("/dev/null", "w");
    set_render_output(sink);
  }
  ~bench_dir() {
    set_render_output(nullptr);
    std::fclose(sink);
    unlink("logos/debian.txt");
    rmdir("logos");
    unlink("default.conf");
    unlink("tags.conf");
    if (chdir("/") == 0) rmdir(path.c_str());
  }
  std::string path;
  std::FILE* sink;
};

void render_file(benchmark::State& state, const char* file) {
  static bench_dir dir;
  const sys_info info = testing::sample_info();
  for (auto _ : state) {
    render_template(file, info);
    std::fflush(dir.sink);
  }
}

void BM_default_template(benchmark::State& state) { render_file(state, "default.conf"); }
void BM_200_lines_of_tags(benchmark::State& state) { render_file(state, "tags.conf"); }

BENCHMARK(BM_default_template)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_200_lines_of_tags)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
