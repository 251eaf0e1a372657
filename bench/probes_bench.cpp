// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The collection's own work: every probe that reads files, the environment
// or the kernel, without the shell commands whose cost is theirs.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "common/text.h"
#include "sysinfo/collect.h"
#include "sysinfo/control_filter.h"
#include "sysinfo/fields.h"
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

}  // namespace
