// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The one list of the record's fields and the probe steps that fill them.
// Everything that goes over all fields or all probes takes it from here: the
// collection's order and its command bits, the names that call for a
// command, the text fields the control filter passes over, the golden
// cases' field names and the facts program.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "sysinfo/probes.h"
#include "sysinfo/sys_info.h"

namespace tessaview {

// The steps of the collection, in the order they run: each, and each command
// it runs, ends before the next begins, and the network is asked last.
enum class step : std::uint8_t {
  user,
  host,
  os_release,
  kernel,
  uptime_and_memory,
  shell,
  locale,
  cpu,
  cores,
  cpu_freq,
  host_model,
  disk,
  disk_fs,
  desktop,
  terminal,
  gpu,
  theme,
  font,
  packages,
  battery,
  date_time,
  ip_local,
  dns,
  wifi,
  ip_public,
};

// A step that runs a shell command costs a process or more (milliseconds,
// and a network request for the public address), so it runs only for a
// template that names one of its fields.
enum class runs : bool { no_command, command };

struct probe_step {
  step id;
  void (*fill)(sys_info& info, std::string_view root);
  runs command;
  // What it reads besides files and commands (the facts program shows it).
  std::string_view reads;
};

namespace detail {
// A probe that reads no file, in the table's one shape.
template <void (*probe)(sys_info&)>
void without_root(sys_info& info, std::string_view) {
  probe(info);
}
}  // namespace detail

inline constexpr probe_step kProbeSteps[] = {
    {step::user, detail::without_root<probe_user>, runs::no_command, "getpwuid(getuid())"},
    {step::host, detail::without_root<probe_host>, runs::no_command, "gethostname()"},
    {step::os_release, probe_os_release, runs::no_command, ""},
    {step::kernel, detail::without_root<probe_kernel>, runs::no_command, "uname()"},
    {step::uptime_and_memory, detail::without_root<probe_uptime_and_memory>, runs::no_command,
     "sysinfo()"},
    {step::shell, detail::without_root<probe_shell>, runs::no_command, "$SHELL"},
    {step::locale, detail::without_root<probe_locale>, runs::no_command, "$LANG"},
    {step::cpu, probe_cpu, runs::no_command, ""},
    {step::cores, detail::without_root<probe_cores>, runs::no_command,
     "sysconf(_SC_NPROCESSORS_ONLN)"},
    {step::cpu_freq, probe_cpu_freq, runs::no_command, ""},
    {step::host_model, probe_host_model, runs::no_command, ""},
    {step::disk, probe_disk, runs::no_command, "statvfs() of the root"},
    {step::disk_fs, detail::without_root<probe_disk_fs>, runs::command, ""},
    {step::desktop, detail::without_root<probe_desktop>, runs::no_command,
     "$XDG_CURRENT_DESKTOP, $DESKTOP_SESSION, $XDG_SESSION_TYPE"},
    {step::terminal, detail::without_root<probe_terminal>, runs::no_command, "$TERM"},
    {step::gpu, probe_gpu, runs::command, ""},
    {step::theme, detail::without_root<probe_theme>, runs::command, ""},
    {step::font, detail::without_root<probe_font>, runs::command, ""},
    {step::packages, probe_packages, runs::command,
     "the package databases' directories and files, then a package command"},
    {step::battery, probe_battery, runs::no_command, "the power supplies' directories"},
    {step::date_time, detail::without_root<probe_date_time>, runs::no_command,
     "time(), localtime_r()"},
    {step::ip_local, detail::without_root<probe_ip_local>, runs::no_command, "getifaddrs()"},
    {step::dns, probe_dns, runs::no_command, ""},
    {step::wifi, detail::without_root<probe_wifi>, runs::command, ""},
    {step::ip_public, detail::without_root<probe_ip_public>, runs::command, ""},
};

// The table is indexed by its steps.
static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kProbeSteps); ++i) {
        if (kProbeSteps[i].id != static_cast<step>(i)) return false;
      }
      return true;
    }(),
    "kProbeSteps holds every step once, in the order of the step enum");

inline constexpr const probe_step& probe_step_of(step id) {
  return kProbeSteps[static_cast<std::size_t>(id)];
}

// The command-backed steps, one bit each in their order.
using command_set = unsigned;
inline constexpr command_set kNoCommands = 0;

inline constexpr command_set command_of(step id) {
  if (probe_step_of(id).command == runs::no_command) return kNoCommands;
  unsigned before = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(id); ++i) {
    if (kProbeSteps[i].command == runs::command) ++before;
  }
  return 1u << before;
}

static_assert(std::count_if(std::begin(kProbeSteps), std::end(kProbeSteps),
                            [](const probe_step& s) { return s.command == runs::command; }) <=
                  static_cast<std::ptrdiff_t>(sizeof(command_set) * 8),
              "one bit per command-backed step");

inline constexpr command_set kAllCommands = [] {
  command_set all = kNoCommands;
  for (const probe_step& s : kProbeSteps) all |= command_of(s.id);
  return all;
}();

// Whether a collection asked for `commands` runs the step: every step that
// runs no command does.
inline constexpr bool step_runs(const probe_step& s, command_set commands) {
  return s.command == runs::no_command || (commands & command_of(s.id)) != 0;
}

enum class field_type { text, count, amount };

struct field {
  std::string_view name;
  // The template variable that shows the field, empty for one shown
  // otherwise: by a usage rule (the amounts) or the logo store (os_id).
  std::string_view variable;
  field_type type;
  std::span<char> (*text)(sys_info&);         // a text's storage, terminator included
  std::string_view (*view)(const sys_info&);  // a text to its first NUL
  std::int64_t sys_info::*count;
  std::uint64_t sys_info::*amount;  // MiB
  std::size_t size;                 // bytes in the record
  step filled_by;
  // What the field holds when its source fails, a value of its own (the
  // empty text for most): what depends on another field is said beside
  // its row.
  std::string_view fallback;
};

namespace detail {
template <auto member>
std::span<char> text_of(sys_info& info) {
  return info.*member;
}

// Read to its first NUL, never past the end of its array.
template <auto member>
std::string_view view_of(const sys_info& info) {
  return fixed_text(info.*member);
}
}  // namespace detail

// Whether a field has a variable of its name.
enum class shown : bool { by_variable, otherwise };

template <auto member>
constexpr field text_field(std::string_view name, step filled_by, std::string_view fallback,
                           shown how = shown::by_variable) {
  return {name,
          how == shown::by_variable ? name : std::string_view(),
          field_type::text,
          detail::text_of<member>,
          detail::view_of<member>,
          nullptr,
          nullptr,
          sizeof(std::declval<sys_info&>().*member),
          filled_by,
          fallback};
}

constexpr field count_field(std::string_view name, std::int64_t sys_info::*member, step filled_by,
                            std::string_view fallback) {
  return {name,   name,    field_type::count,    nullptr,   nullptr,
          member, nullptr, sizeof(std::int64_t), filled_by, fallback};
}

// Amounts are shown by the usage rules ({ram:gb}), never by a variable of
// their own.
constexpr field amount_field(std::string_view name, std::uint64_t sys_info::*member, step filled_by,
                             std::string_view fallback) {
  return {name,    {},     field_type::amount,    nullptr,   nullptr,
          nullptr, member, sizeof(std::uint64_t), filled_by, fallback};
}

// Every field of sys_info, in the record's order. The name is the field's
// and, but where the row says otherwise, its variable's (a command-backed
// field's name in a template calls for its command).
inline constexpr field kFields[] = {
    text_field<&sys_info::user>("user", step::user, kUnknownName),
    text_field<&sys_info::host>("host", step::host, ""),
    text_field<&sys_info::os>("os", step::os_release, ""),
    // Read by the logo store, which names the logo files by it.
    text_field<&sys_info::os_id>("os_id", step::os_release, "", shown::otherwise),
    // Read by the logo store, which looks for the family's logo by it.
    text_field<&sys_info::os_id_like>("os_id_like", step::os_release, "", shown::otherwise),
    text_field<&sys_info::kernel>("kernel", step::kernel, ""),
    text_field<&sys_info::uptime>("uptime", step::uptime_and_memory, "0d 0h 0m"),
    text_field<&sys_info::arch>("arch", step::kernel, ""),
    text_field<&sys_info::shell>("shell", step::shell, kUnknownName),
    text_field<&sys_info::cpu>("cpu", step::cpu, ""),
    text_field<&sys_info::gpu>("gpu", step::gpu, ""),
    text_field<&sys_info::de>("de", step::desktop, kUnknown),
    // Or the desktop's text, where $XDG_CURRENT_DESKTOP is set.
    text_field<&sys_info::wm>("wm", step::desktop, kUnknown),
    text_field<&sys_info::term>("term", step::terminal, kUnknown),
    text_field<&sys_info::packages>("packages", step::packages, "0"),
    count_field("cores", &sys_info::cores, step::cores, "-1"),
    count_field("cpu_max_freq", &sys_info::cpu_max_freq, step::cpu_freq, "0"),
    text_field<&sys_info::host_model>("host_model", step::host_model, kUnknown),
    text_field<&sys_info::display_server>("display_server", step::desktop, kUnknown),
    text_field<&sys_info::theme>("theme", step::theme, ""),
    text_field<&sys_info::font>("font", step::font, ""),
    text_field<&sys_info::locale>("locale", step::locale, kUnknown),
    text_field<&sys_info::dns>("dns", step::dns, ""),
    text_field<&sys_info::wifi>("wifi", step::wifi, ""),
    text_field<&sys_info::ip_public>("ip_public", step::ip_public, ""),
    text_field<&sys_info::disk_fs>("disk_fs", step::disk_fs, ""),
    amount_field("ram_total_mb", &sys_info::ram_total_mb, step::uptime_and_memory, "0"),
    amount_field("ram_used_mb", &sys_info::ram_used_mb, step::uptime_and_memory, "0"),
    amount_field("swap_total_mb", &sys_info::swap_total_mb, step::uptime_and_memory, "0"),
    amount_field("swap_used_mb", &sys_info::swap_used_mb, step::uptime_and_memory, "0"),
    amount_field("disk_total_mb", &sys_info::disk_total_mb, step::disk, "0"),
    amount_field("disk_used_mb", &sys_info::disk_used_mb, step::disk, "0"),
    text_field<&sys_info::battery>("battery", step::battery, kNotAvailable),
    text_field<&sys_info::bat_status>("bat_status", step::battery, kNotAvailable),
    text_field<&sys_info::date>("date", step::date_time, ""),
    text_field<&sys_info::time>("time", step::date_time, ""),
    text_field<&sys_info::ip_local>("ip_local", step::ip_local, ""),
};

// A member of the record left out of the list makes the sizes differ (the
// record has no padding: every text's capacity is a multiple of 8 bytes).
static_assert(
    [] {
      std::size_t bytes = 0;
      for (const field& f : kFields) bytes += f.size;
      return bytes == sizeof(sys_info);
    }(),
    "every member of sys_info has its row in kFields (and a text's capacity is a multiple of 8)");

inline constexpr std::size_t kTextFieldCount = [] {
  std::size_t count = 0;
  for (const field& f : kFields) count += f.type == field_type::text;
  return count;
}();

namespace detail {
inline constexpr auto kTextStorage = [] {
  std::array<std::span<char> (*)(sys_info&), kTextFieldCount> texts{};
  std::size_t next = 0;
  for (const field& f : kFields) {
    if (f.type == field_type::text) texts[next++] = f.text;
  }
  return texts;
}();
}  // namespace detail

namespace detail {
// Each call from a constant of the table, so that the compiler writes the
// spans as the members themselves.
template <std::size_t... index>
std::array<std::span<char>, kTextFieldCount> text_fields(sys_info& info,
                                                         std::index_sequence<index...>) {
  return {kTextStorage[index](info)...};
}
}  // namespace detail

// Every text field of the record, for what applies to all of them.
inline std::array<std::span<char>, kTextFieldCount> text_fields(sys_info& info) {
  return detail::text_fields(info, std::make_index_sequence<kTextFieldCount>());
}

// The name whose appearance in a template calls for each command: the name
// of a field its step fills. It is matched as plain text anywhere in a
// line, so "{if:gpu}", a name inside another tag and one in a hidden
// section all count: a command too many costs time, one too few would show
// an empty fact.
struct command_name {
  std::string_view name;
  command_set command;
};

inline constexpr auto kCommandNames = [] {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const field& f : kFields) n += command_of(f.filled_by) != kNoCommands;
    return n;
  }();
  std::array<command_name, count> names{};
  std::size_t next = 0;
  for (const field& f : kFields) {
    if (command_of(f.filled_by) != kNoCommands) names[next++] = {f.name, command_of(f.filled_by)};
  }
  return names;
}();

// The commands whose facts `line`, one line of a template as loaded, names.
command_set commands_named_in(std::string_view line);

// The commands whose facts the first `count` loaded lines of a template
// name: the facts the template can show. None for a negative count (no
// template). Lines are searched as loaded, so a name cut in two by a line's
// length limit counts no more than the renderer would show it.
template <std::size_t line_count, std::size_t line_size>
command_set commands_for_template(const char (&lines)[line_count][line_size], int count) {
  command_set commands = kNoCommands;
  for (int i = 0; i < count && static_cast<std::size_t>(i) < line_count; ++i)
    commands |= commands_named_in(fixed_text(lines[i]));
  return commands;
}

}  // namespace tessaview
