// The probes that fill sys_info, one small function per fact. Each keeps its
// fallback; parsing is apart from reading, so tests feed the parsers text and
// point the readers at a fixture tree through `root` and at stub commands
// through PATH.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>

#include "sysinfo/sys_info.h"

// What the kernel calls fill, declared here so that the system headers
// stay with the code that makes the calls.
struct ifaddrs;
struct statvfs;
struct sysinfo;

namespace tessaview {

// Every file the probes read is this directory joined with its absolute
// path; the program uses "/".
void collect_sys_info(sys_info& info, std::string_view root);

// Reading.

// Up to 4095 bytes of the file at root + path, in one read, as text cut at
// its first NUL; empty when the file cannot be read.
std::string_view read_text_file(std::string_view root, std::string_view path,
                                std::span<char, 4096> scratch);

// The first line of what `command` prints through the system shell, without
// its newline, cut to the room; the rest of the output is dropped. Empty when
// the command cannot start or prints nothing.
void command_first_line(const char* command, std::span<char> out);

// Parsing: pure functions over what the system gave.

void format_uptime(std::int64_t seconds, std::span<char> out);  // "%dd %dh %dm"
std::int64_t parse_cpu_freq_mhz(std::string_view khz_text);
void fill_memory(const struct sysinfo& memory, sys_info& info);
void fill_disk(const struct statvfs& disk, sys_info& info);
void fill_date_time(const std::tm& local, sys_info& info);
void capitalise_first(std::span<char> text);  // a-z only
std::int32_t sum_package_counts(std::string_view output);
void fill_ip_local(const ifaddrs* list, std::span<char> out);
// Copies `text` without C0 and C1 control characters (bytes below 0x20,
// 0x7F, and C2 80 to C2 9F).
void copy_without_controls(std::span<char> out, std::string_view text);
bool is_ip_address(std::string_view text);

// Probes, in the order the collection runs them.

void probe_user(sys_info& info);
void probe_host(sys_info& info);
void probe_os_release(sys_info& info, std::string_view root);
void probe_kernel(sys_info& info);
void probe_uptime_and_memory(sys_info& info);  // one sysinfo call for both
void probe_session_env(sys_info& info);        // shell, display server, locale
void probe_cpu(sys_info& info, std::string_view root);
void probe_cores(sys_info& info);
void probe_cpu_freq(sys_info& info, std::string_view root);
void probe_host_model(sys_info& info, std::string_view root);
void probe_disk(sys_info& info, std::string_view root);
void probe_disk_fs(sys_info& info);
void probe_desktop_env(sys_info& info);  // desktop, session, terminal
void probe_gpu(sys_info& info, std::string_view root);
void probe_theme_and_font(sys_info& info);
void probe_packages(sys_info& info, std::string_view root);
void probe_battery(sys_info& info, std::string_view root);
void probe_date_time(sys_info& info);
void probe_ip_local(sys_info& info);
void probe_dns(sys_info& info, std::string_view root);
void probe_wifi(sys_info& info);
void probe_ip_public(sys_info& info);

// The public-address endpoint, asked over HTTPS with a 2-second limit.
inline constexpr std::string_view kPublicAddressEndpoint = "https://api.ipify.org";

}  // namespace tessaview
