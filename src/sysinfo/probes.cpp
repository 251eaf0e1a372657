#include "sysinfo/probes.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "sysinfo/lookup.h"

namespace tessaview {

namespace {

constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kCommandSize = 4096 + 256;

using scratch_text = std::array<char, 4096>;

// root + path; false when it does not fit, since a cut path could name
// another file.
bool join_root(std::string_view root, std::string_view path, std::span<char> out) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (root.size() + path.size() + 1 > out.size()) return false;
  text_builder(out).add(root).add(path);
  return true;
}

// A root that stands in a shell command must not change what the command
// does: only plain path bytes are allowed there.
bool is_plain_path(std::string_view path) {
  for (char ch : path) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '/' || ch == '.' || ch == '_' || ch == '-';
    if (!plain) return false;
  }
  return true;
}

// The command with the root put before the absolute path it names; false
// when the root cannot stand in a command.
bool build_rooted_command(std::string_view root, std::string_view before, std::string_view path,
                          std::string_view after, std::span<char> out) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (!is_plain_path(root)) return false;
  if (before.size() + root.size() + path.size() + after.size() + 1 > out.size()) return false;
  text_builder(out).add(before).add(root).add(path).add(after);
  return true;
}

// An unset variable gives the fallback; one set to the empty string, the
// empty text.
void copy_env(std::span<char> out, const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  copy_text(out, value ? std::string_view(value) : fallback);
}

// popen with the shell's standard error on /dev/null. The commands send
// their tools' errors there themselves, but the shell has messages of its own
// (a pipeline member killed by a signal, a tool not found) that must not reach
// the terminal: the program writes nothing to standard error.
std::FILE* open_command(const char* command) {
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null > STDERR_FILENO) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
  std::FILE* pipe = popen(command, "r");
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return pipe;
}

// All that `command` prints, up to the room; the rest is dropped.
void command_output(const char* command, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  std::FILE* pipe = open_command(command);
  if (!pipe) return;
  std::size_t length = 0;
  while (length + 1 < out.size()) {
    const std::size_t n = std::fread(out.data() + length, 1, out.size() - 1 - length, pipe);
    if (n == 0) break;
    length += n;
  }
  out[length] = '\0';
  pclose(pipe);
}

// The text up to its first newline.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::string_view read_text_file(std::string_view root, std::string_view path,
                                std::span<char, 4096> scratch) {
  scratch[0] = '\0';
  char full[kPathSize];
  if (!join_root(root, path, full)) return {};
  const int fd = open(full, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = read(fd, scratch.data(), scratch.size() - 1);
  close(fd);
  const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  scratch[length] = '\0';
  return cut_at_nul({scratch.data(), length});
}

void command_first_line(const char* command, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  std::FILE* pipe = open_command(command);
  if (!pipe) return;
  const int room = static_cast<int>(std::min<std::size_t>(out.size(), INT_MAX));
  if (room > 1 && std::fgets(out.data(), room, pipe)) {
    out[std::strcspn(out.data(), "\n")] = '\0';
  } else {
    out[0] = '\0';
  }
  // Closing the stream first means a command still writing gets a broken
  // pipe instead of waiting for a reader forever.
  pclose(pipe);
}

void format_uptime(std::int64_t seconds, std::span<char> out) {
  text_builder(out)
      .add_int(seconds / 86400)
      .add("d ")
      .add_int(seconds % 86400 / 3600)
      .add("h ")
      .add_int(seconds % 3600 / 60)
      .add('m');
}

std::int64_t parse_cpu_freq_mhz(std::string_view khz_text) {
  return parse_leading_int(khz_text).value / 1000;
}

// The used amounts are taken in the kernel's units before scaling, so each
// is cut to whole MiB once.
void fill_memory(const struct sysinfo& memory, sys_info& info) {
  const std::uint64_t unit = memory.mem_unit;
  info.ram_total_mb = (static_cast<std::uint64_t>(memory.totalram) * unit) >> 20;
  info.ram_used_mb = (static_cast<std::uint64_t>(memory.totalram - memory.freeram) * unit) >> 20;
  info.swap_total_mb = (static_cast<std::uint64_t>(memory.totalswap) * unit) >> 20;
  info.swap_used_mb = (static_cast<std::uint64_t>(memory.totalswap - memory.freeswap) * unit) >> 20;
}

// Blocks reserved for the superuser count as free (f_bfree, not f_bavail).
void fill_disk(const struct statvfs& disk, sys_info& info) {
  const std::uint64_t fragment = disk.f_frsize;
  info.disk_total_mb = (fragment * disk.f_blocks) >> 20;
  info.disk_used_mb = info.disk_total_mb - ((fragment * disk.f_bfree) >> 20);
}

void fill_date_time(const std::tm& local, sys_info& info) {
  text_builder(info.date)
      .add_int_padded(local.tm_mday, 2)
      .add('/')
      .add_int_padded(local.tm_mon + 1, 2)
      .add('/')
      .add_int_padded(static_cast<std::int64_t>(local.tm_year) + 1900, 4);
  text_builder(info.time)
      .add_int_padded(local.tm_hour, 2)
      .add(':')
      .add_int_padded(local.tm_min, 2)
      .add(':')
      .add_int_padded(local.tm_sec, 2);
}

void capitalise_first(std::span<char> text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
}

// Two lines: the dpkg count, then the rpm count; a missing, empty or
// unreadable line counts 0.
std::int32_t sum_package_counts(std::string_view output) {
  const std::string_view dpkg = first_line(output);
  const std::string_view rest = output.substr(std::min(output.size(), dpkg.size() + 1));
  const std::int64_t dpkg_count = std::max<std::int64_t>(0, parse_leading_int(dpkg).value);
  const std::int64_t rpm_count =
      std::max<std::int64_t>(0, parse_leading_int(first_line(rest)).value);
  const std::int64_t sum = dpkg_count > INT32_MAX - rpm_count ? INT32_MAX : dpkg_count + rpm_count;
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// The first IPv4 address other than 127.0.0.1, in list order, whatever the
// interface's flags: "address (interface)".
void fill_ip_local(const ifaddrs* list, std::span<char> out) {
  if (out.empty()) return;
  out[0] = '\0';
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char address[INET_ADDRSTRLEN];
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (!inet_ntop(AF_INET, &ipv4->sin_addr, address, sizeof address)) continue;
    if (std::string_view(address) == "127.0.0.1") continue;
    text_builder(out).add(address).add(" (").add(entry->ifa_name ? entry->ifa_name : "").add(')');
    return;
  }
}

void copy_without_controls(std::span<char> out, std::string_view text) {
  text_builder clean(out);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    clean.add(text[i]);
  }
}

bool is_ip_address(std::string_view text) {
  char address[INET6_ADDRSTRLEN + 1];
  if (text.empty() || text.size() >= sizeof address) return false;
  copy_text(address, text);
  unsigned char binary[sizeof(in6_addr)];
  return inet_pton(AF_INET, address, binary) == 1 || inet_pton(AF_INET6, address, binary) == 1;
}

void probe_user(sys_info& info) {
  const passwd* entry = getpwuid(getuid());
  copy_text(info.user, entry && entry->pw_name ? std::string_view(entry->pw_name) : "unknown");
}

// gethostname need not terminate a name it had to cut.
void probe_host(sys_info& info) {
  if (gethostname(info.host, sizeof info.host) != 0) info.host[0] = '\0';
  info.host[sizeof info.host - 1] = '\0';
}

void probe_os_release(sys_info& info, std::string_view root) {
  scratch_text scratch;
  const std::string_view text = read_text_file(root, "/etc/os-release", scratch);
  extract_value(text, "PRETTY_NAME", info.os);
  extract_value(text, "ID", info.os_id);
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
  format_uptime(memory.uptime, info.uptime);
  fill_memory(memory, info);
}

void probe_session_env(sys_info& info) {
  copy_env(info.shell, "SHELL", "unknown");
  copy_env(info.display_server, "XDG_SESSION_TYPE", "Unknown");
  copy_env(info.locale, "LANG", "Unknown");
}

void probe_cpu(sys_info& info, std::string_view root) {
  scratch_text scratch;
  extract_value(read_text_file(root, "/proc/cpuinfo", scratch), "model name", info.cpu);
}

void probe_cores(sys_info& info) { info.cores = sysconf(_SC_NPROCESSORS_ONLN); }

// Only the first processor's top frequency, in kHz in the file.
void probe_cpu_freq(sys_info& info, std::string_view root) {
  scratch_text scratch;
  info.cpu_max_freq = parse_cpu_freq_mhz(
      read_text_file(root, "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", scratch));
}

void probe_host_model(sys_info& info, std::string_view root) {
  scratch_text scratch;
  const std::string_view text = read_text_file(root, "/sys/class/dmi/id/product_name", scratch);
  copy_text(info.host_model, text);
  info.host_model[std::strcspn(info.host_model, "\n")] = '\0';
  if (info.host_model[0] == '\0') copy_text(info.host_model, "Unknown");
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

void probe_desktop_env(sys_info& info) {
  copy_env(info.de, "XDG_CURRENT_DESKTOP", "Unknown");
  copy_env(info.wm, "DESKTOP_SESSION", info.de);
  copy_env(info.term, "TERM", "Unknown");
}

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

void probe_theme_and_font(sys_info& info) {
  command_first_line(
      "gsettings get org.gnome.desktop.interface gtk-theme 2>/dev/null | tr -d \"'\"", info.theme);
  command_first_line(
      "gsettings get org.gnome.desktop.interface font-name 2>/dev/null | tr -d \"'\"", info.font);
}

// A pacman database, when there is one, is the whole answer: one directory
// per package. Otherwise dpkg's and rpm's counts are added.
void probe_packages(sys_info& info, std::string_view root) {
  std::int32_t count = 0;
  char path[kPathSize];
  DIR* pacman = join_root(root, "/var/lib/pacman/local", path) ? opendir(path) : nullptr;
  if (pacman) {
    while (const dirent* entry = readdir(pacman)) {
      if (entry->d_type == DT_DIR && entry->d_name[0] != '.' && count < INT32_MAX) ++count;
    }
    closedir(pacman);
  } else {
    char command[kCommandSize];
    if (build_rooted_command(root, "ls ", "/var/lib/dpkg/info",
                             " 2>/dev/null | grep -c '.list$' ; rpm -qa 2>/dev/null | wc -l",
                             command)) {
      char output[256];
      command_output(command, output);
      count = sum_package_counts(output);
    }
  }
  text_builder(info.packages).add_int(count);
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

// The network name is chosen by whoever runs the access point: it must not
// bring control sequences to the terminal.
void probe_wifi(sys_info& info) {
  char line[sizeof info.wifi];
  command_first_line("iwgetid -r 2>/dev/null", line);
  copy_without_controls(info.wifi, line);
}

// Anything but an address (a captive portal's page, a hostile answer)
// leaves the field empty.
void probe_ip_public(sys_info& info) {
  char command[128];
  text_builder(command)
      .add("curl -s --max-time 2 ")
      .add(kPublicAddressEndpoint)
      .add(" 2>/dev/null");
  char line[sizeof info.ip_public];
  command_first_line(command, line);
  copy_text(info.ip_public, is_ip_address(line) ? std::string_view(line) : "");
}

}  // namespace tessaview
