// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "app/default_template.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>

#include "common/text.h"

namespace tessaview {

// The fact lines share one shape: logo column, the label anchor L, a
// yellow label, then the value anchor V, so labels and values each start in
// one column. The first two lines and the colour bar start at anchor L too.
const std::string_view kDefaultTemplate =
    "{reset}{align:L}{bold}{user}{reset}@{bold}{host}{reset}\n"
    "{align:L}-----------------------------\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}OS{reset}: {align:V}{os}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Host{reset}: {align:V}{host_model}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Kernel{reset}: {align:V}{kernel} {arch}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Uptime{reset}: {align:V}{uptime}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Packages{reset}: {align:V}{packages}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Shell{reset}: {align:V}{shell}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DE/WM{reset}: {align:V}{de} ({wm})\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Display{reset}: "
    "{align:V}{display_server}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Terminal{reset}: {align:V}{term}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}CPU{reset}: "
    "{align:V}{cpu} ({cores}) @ {cpu_max_freq}MHz\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:gpu}{fg:255,255,0}GPU{reset}: "
    "{align:V}{gpu}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Memory{reset}: "
    "{align:V}{ram:gb} ({ram:%})\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:swap}{fg:255,255,0}Swap{reset}: "
    "{align:V}{swap:gb} ({swap:%}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Disk{reset}: "
    "{align:V}{disk:gb} ({disk:%}) - {disk_fs}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Theme{reset}: {align:V}{theme}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Font{reset}: {align:V}{font}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Locale{reset}: {align:V}{locale}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:laptop}{fg:255,255,0}Battery{reset}: "
    "{align:V}{battery} ({bat_status}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Date{reset}: {align:V}{date} {time}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Local IP{reset}: {align:V}{ip_local}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:wifi}{fg:255,255,0}Wifi{reset}: "
    "{align:V}{wifi}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Public IP{reset}: {align:V}{ip_public}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DNS{reset}: {align:V}{dns}\n"
    "\n"
    "{align:L}{fg:0,255,0}\u2588\u2588\u2588{fg:255,255,0}\u2588\u2588\u2588"
    "{fg:255,0,255}\u2588\u2588\u2588{fg:0,255,255}\u2588\u2588\u2588{reset}\n";

namespace {

// Writes all of `text` to `fd`, going on after short writes and signals.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name beside `path` for the file that is written before it is linked
// into place: hidden, and unlikely to be taken already.
void temporary_name(std::string_view path, unsigned attempt, std::span<char> out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::size_t slash = path.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? "" : text_part(path, 0, slash + 1);
  const std::string_view base = slash == std::string_view::npos ? path : text_from(path, slash + 1);
  text_builder(out)
      .add(dir)
      .add('.')
      .add(base)
      .add('.')
      .add_int(getpid())
      .add('.')
      .add_int(now.tv_nsec)
      .add('.')
      .add_uint(attempt);
}

}  // namespace

// The template is written whole to a new file of its own, then linked to
// `path`: link never follows a symbolic link and fails on any entry of that
// name, so nothing that exists is replaced or written through, and a short
// write leaves no template behind.
bool write_default_template(const char* path) {
  char temporary[4096 + 64];
  if (std::strlen(path) > 4096) return false;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary_name(path, attempt, temporary);
    fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const bool written = write_all(fd, kDefaultTemplate);
  const bool closed = close(fd) == 0;
  const bool linked = written && closed && link(temporary, path) == 0;
  unlink(temporary);
  return linked;
}

}  // namespace tessaview
