// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/probes.h"

#include <ifaddrs.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "common/text.h"
#include "sysinfo/format.h"
#include "sysinfo/lookup.h"
#include "sysinfo/packages.h"
#include "sysinfo/parsers.h"
#include "sysinfo/system_io.h"

namespace tessaview {

namespace {

using scratch_text = std::array<char, kFileTextSize>;

// An unset variable gives the fallback; one set to the empty string, the
// empty text.
void copy_env(std::span<char> out, const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  copy_text(out, value ? std::string_view(value) : fallback);
}

}  // namespace

void probe_user(sys_info& info) {
  const passwd* entry = getpwuid(getuid());
  copy_text(info.user, entry && entry->pw_name ? std::string_view(entry->pw_name) : kUnknownName);
}

// gethostname need not terminate a name it had to cut.
void probe_host(sys_info& info) {
  if (gethostname(info.host, sizeof info.host) != 0) info.host[0] = '\0';
  info.host[sizeof info.host - 1] = '\0';
}

// /usr/lib/os-release is the vendor's copy, which some minimal and
// image-based systems ship alone; /etc/os-release, when it can be read, is
// the answer even if empty.
void probe_os_release(sys_info& info, std::string_view root) {
  scratch_text scratch;
  std::optional<std::string_view> text = try_read_text_file(root, "/etc/os-release", scratch);
  if (!text) text = try_read_text_file(root, "/usr/lib/os-release", scratch);
  const std::string_view os_release = text.value_or(std::string_view());
  extract_os_release_value(os_release, "PRETTY_NAME", info.os);
  extract_os_release_value(os_release, "ID", info.os_id);
  extract_os_release_value(os_release, "ID_LIKE", info.os_id_like);
}

void probe_kernel(sys_info& info) {
  struct utsname names;
  if (uname(&names) != 0) {
    info.kernel[0] = info.arch[0] = '\0';
    return;
  }
  copy_text(info.kernel, names.release);
  copy_text(info.arch, names.machine);
}

void probe_uptime_and_memory(sys_info& info) {
  struct sysinfo memory;
  if (sysinfo(&memory) != 0) std::memset(&memory, 0, sizeof memory);
  // Seconds, a long in glibc and an unsigned long in musl.
  format_uptime(static_cast<std::int64_t>(memory.uptime), info.uptime);
  fill_memory(memory, info);
}

void probe_shell(sys_info& info) { copy_env(info.shell, "SHELL", kUnknownName); }

void probe_locale(sys_info& info) { copy_env(info.locale, "LANG", kUnknown); }

void probe_cpu(sys_info& info, std::string_view root) {
  scratch_text scratch;
  parse_cpu_name(read_text_file(root, "/proc/cpuinfo", scratch), info.cpu);
}

void probe_cores(sys_info& info) { info.cores = sysconf(_SC_NPROCESSORS_ONLN); }

// Only the first processor's top frequency, in kHz in the file.
void probe_cpu_freq(sys_info& info, std::string_view root) {
  scratch_text scratch;
  info.cpu_max_freq = parse_cpu_freq_mhz(
      read_text_file(root, "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", scratch));
}

// A product name that is a firmware's placeholder counts as missing, then
// the board's name stands in, then the device tree's model (ARM boards have
// no DMI; the kernel ends that text with a NUL, not a newline).
void probe_host_model(sys_info& info, std::string_view root) {
  scratch_text scratch;
  for (std::string_view path : {"/sys/class/dmi/id/product_name", "/sys/class/dmi/id/board_name",
                                "/sys/firmware/devicetree/base/model"}) {
    const std::string_view value = first_line(read_text_file(root, path, scratch));
    if (value.empty() || (!path.starts_with("/sys/firmware/") && is_placeholder_model(value)))
      continue;
    copy_text(info.host_model, value);
    return;
  }
  copy_text(info.host_model, kUnknown);
}

void probe_disk(sys_info& info, std::string_view root) {
  char path[kPathSize];
  struct statvfs disk;
  if (!join_root(root, "/", path) || statvfs(path, &disk) != 0) {
    info.disk_total_mb = info.disk_used_mb = 0;
    return;
  }
  fill_disk(disk, info);
}

void probe_disk_fs(sys_info& info) {
  command_first_line("findmnt -no FSTYPE / 2>/dev/null", info.disk_fs);
}

void probe_desktop(sys_info& info) {
  copy_env(info.de, "XDG_CURRENT_DESKTOP", kUnknown);
  copy_env(info.wm, "DESKTOP_SESSION", info.de);
  copy_env(info.display_server, "XDG_SESSION_TYPE", kUnknown);
}

void probe_terminal(sys_info& info) { copy_env(info.term, "TERM", kUnknown); }

// Of several cards, the first DRIVER line counts.
void probe_gpu(sys_info& info, std::string_view root) {
  info.gpu[0] = '\0';
  char command[kCommandSize];
  if (!build_rooted_command(root, "cat ", "/sys/class/drm/card*/device/uevent",
                            " 2>/dev/null | grep DRIVER | head -n 1", command))
    return;
  char line[256];
  command_first_line(command, line);
  extract_value(line, "DRIVER", info.gpu);
  capitalise_first(info.gpu);
}

void probe_theme(sys_info& info) {
  command_first_line(
      "gsettings get org.gnome.desktop.interface gtk-theme 2>/dev/null | tr -d \"'\"", info.theme);
}

void probe_font(sys_info& info) {
  command_first_line(
      "gsettings get org.gnome.desktop.interface font-name 2>/dev/null | tr -d \"'\"", info.font);
}

// The first package database that holds a package counts (packages.h).
void probe_packages(sys_info& info, std::string_view root) {
  text_builder(info.packages).add_int(count_packages(root));
}

void probe_battery(sys_info& info, std::string_view root) {
  std::string_view battery;
  char path[kPathSize];
  for (std::string_view candidate :
       {"/sys/class/power_supply/BAT0", "/sys/class/power_supply/BAT1"}) {
    text_builder capacity_path(path);
    capacity_path.add(candidate).add("/capacity");
    char full[kPathSize];
    if (join_root(root, capacity_path.view(), full) && access(full, F_OK) == 0) {
      battery = candidate;
      break;
    }
  }
  if (battery.empty()) {
    copy_text(info.battery, kNotAvailable);
    copy_text(info.bat_status, kNotAvailable);
    return;
  }
  scratch_text scratch;
  text_builder(path).add(battery).add("/capacity");
  text_builder(info.battery).add(first_line(read_text_file(root, path, scratch))).add('%');
  text_builder(path).add(battery).add("/status");
  copy_text(info.bat_status, first_line(read_text_file(root, path, scratch)));
}

void probe_date_time(sys_info& info) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  if (!localtime_r(&now, &local)) {
    info.date[0] = info.time[0] = '\0';
    return;
  }
  fill_date_time(local, info);
}

void probe_ip_local(sys_info& info) {
  info.ip_local[0] = '\0';
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return;
  fill_ip_local(list, info.ip_local);
  freeifaddrs(list);
}

void probe_dns(sys_info& info, std::string_view root) {
  scratch_text scratch;
  extract_value(read_text_file(root, "/etc/resolv.conf", scratch), "nameserver", info.dns);
}

void probe_wifi(sys_info& info) { command_first_line("iwgetid -r 2>/dev/null", info.wifi); }

// Anything but an address (a captive portal's page, a hostile answer)
// leaves the field empty.
void probe_ip_public(sys_info& info) {
  char command[kCommandSize];
  text_builder(command)
      .add("curl -q -s --max-time 2 ")
      .add(kPublicAddressEndpoint)
      .add(" 2>/dev/null");
  char line[sizeof info.ip_public];
  command_first_line(command, line);
  copy_text(info.ip_public, is_ip_address(line) ? std::string_view(line) : "");
}

}  // namespace tessaview
