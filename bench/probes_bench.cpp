// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The collection's own work: every probe that reads files, the environment
// or the kernel, without the shell commands whose cost is theirs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "sysinfo/collect.h"
#include "sysinfo/control_filter.h"
#include "sysinfo/fields.h"
#include "sysinfo/packages.h"
#include "sysinfo/parsers.h"
#include "sysinfo/system_io.h"

namespace {

using namespace tessaview;

void BM_probes_without_commands(benchmark::State& state) {
  static sys_info info;
  for (auto _ : state) {
    use_safe_command_path();
    for (const probe_step& step : collection_probes()) {
      if (step_runs(step, kNoCommands)) step.fill(info, "/");
    }
    strip_controls(info);
    benchmark::DoNotOptimize(info);
  }
}

BENCHMARK(BM_probes_without_commands)->Unit(benchmark::kMicrosecond);

// The CPU name of an arm64 machine: no "model name", so the whole 4095 bytes
// are scanned for the cores' codes, with two kinds of core.
void BM_cpu_name_arm64(benchmark::State& state) {
  static char text[kFileTextSize];
  text_builder cpuinfo(text);
  for (int cpu = 0; cpuinfo.size() < sizeof text - 1; ++cpu) {
    cpuinfo.add("processor\t: ")
        .add_int(cpu)
        .add("\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd evtstrm aes pmull sha1 sha2 crc32\n")
        .add("CPU implementer\t: 0x41\nCPU architecture: 8\nCPU variant\t: 0x2\nCPU part\t: ")
        .add(cpu < 4 ? "0xd05" : "0xd0b")
        .add("\nCPU revision\t: 0\n\n");
  }
  static char name[256];
  for (auto _ : state) {
    parse_cpu_name(cpuinfo.view(), name);
    benchmark::DoNotOptimize(name);
  }
}

BENCHMARK(BM_cpu_name_arm64)->Unit(benchmark::kMicrosecond);

// The control filter over a record whose every text field is full.
void BM_strip_controls_full_record(benchmark::State& state) {
  static sys_info info;
  for (auto _ : state) {
    for (std::span<char> field : text_fields(info)) {
      std::fill(field.begin(), field.end() - 1, '\x9b');
      field.back() = '\0';
    }
    strip_controls(info);
    benchmark::DoNotOptimize(info);
  }
}

BENCHMARK(BM_strip_controls_full_record)->Unit(benchmark::kMicrosecond);

// A package database as a machine of `packages` packages with `files` files
// each would have it, written once to a temporary file; the benchmarks read
// it through the program's own reader, piece by piece, and count.
class database_file {
 public:
  explicit database_file(const std::string& content) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/tessaview_bench_XXXXXX";
    const int fd = mkstemp(path_.data());
    if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      std::abort();
    close(fd);
  }
  ~database_file() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// apk lists every file and its checksum in its database.
std::string apk_database(int packages, int files) {
  std::string text;
  for (int p = 0; p < packages; ++p) {
    const std::string name = "package-" + std::to_string(p);
    text += "C:Q1k8JRbXlJ3wd6KsKKUbY9Pv0+kjs=\nP:" + name + "\nV:1.2.3-r0\nA:x86_64\n" +
            "S:123456\nI:456789\nT:A package of the benchmark\nU:https://example.org\n" +
            "L:MIT\no:" + name + "\nm:Someone <someone@example.org>\nt:1700000000\n" +
            "c:0123456789abcdef0123456789abcdef01234567\nD:so:libc.musl-x86_64.so.1\n" +
            "F:usr/lib/" + name + "\n";
    for (int f = 0; f < files; ++f)
      text += "R:file-" + std::to_string(f) + ".so\nZ:Q1fPqgn7hbZ1FxW1bXW5BcD5MxR4M=\n";
    text += "\n";
  }
  return text;
}

// xbps keeps one dictionary per package, without its files.
std::string xbps_database(int packages) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
      "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
      "version=\"1.0\">\n<dict>\n";
  for (int p = 0; p < packages; ++p) {
    const std::string name = "package-" + std::to_string(p);
    text += "\t<key>" + name + "</key>\n\t<dict>\n\t\t<key>automatic-install</key>\n" +
            "\t\t<true/>\n\t\t<key>install-date</key>\n\t\t<string>2026-01-01 " +
            "12:00 UTC</string>\n\t\t<key>installed_size</key>\n\t\t<integer>123456" +
            "</integer>\n\t\t<key>metafile-sha256</key>\n\t\t<string>" + std::string(64, 'a') +
            "</string>\n\t\t<key>pkgver</key>\n\t\t<string>" + name +
            "-1.2.3_1</string>\n\t\t<key>repository</key>\n\t\t<string>" +
            "https://repo-default.voidlinux.org/current</string>\n\t\t<key>run_depends" +
            "</key>\n\t\t<array>\n\t\t\t<string>glibc>=2.36_1</string>\n\t\t\t" +
            "<string>zlib>=1.2.3_1</string>\n\t\t</array>\n\t\t<key>short_desc</key>" +
            "\n\t\t<string>A package of the benchmark</string>\n\t\t<key>state</key>\n" +
            "\t\t<string>installed</string>\n\t</dict>\n";
  }
  return text + "</dict>\n</plist>\n";
}

template <typename Counter>
void count_database(benchmark::State& state, const std::string& content) {
  const database_file file(content);
  std::int32_t count = 0;
  for (auto _ : state) {
    count = count_in_pieces<Counter>("/", file.path());
    benchmark::DoNotOptimize(count);
  }
  state.counters["packages"] = count;
  state.counters["KiB"] = static_cast<double>(content.size()) / 1024;
}

// A small server's (150 packages, 40 files each) and a desktop's (800, 80).
void BM_apk_database(benchmark::State& state) {
  count_database<apk_package_counter>(
      state, apk_database(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

BENCHMARK(BM_apk_database)->Args({150, 40})->Args({800, 80})->Unit(benchmark::kMicrosecond);

void BM_xbps_database(benchmark::State& state) {
  count_database<xbps_package_counter>(state, xbps_database(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_xbps_database)->Arg(150)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
