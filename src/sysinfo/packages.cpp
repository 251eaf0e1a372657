// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "sysinfo/packages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "sysinfo/parsers.h"

namespace tessaview {

namespace {

void count_one(std::int32_t& count) {
  if (count < INT32_MAX) ++count;
}

const char* find_byte(const char* from, const char* end, char byte) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

std::int32_t sum_package_counts(std::string_view output) {
  const std::string_view dpkg = first_line(output);
  const std::string_view rest = text_from(output, dpkg.size() + 1);
  const std::int64_t dpkg_count = std::max<std::int64_t>(0, parse_leading_int(dpkg).value);
  const std::int64_t rpm_count =
      std::max<std::int64_t>(0, parse_leading_int(first_line(rest)).value);
  const std::int64_t sum = dpkg_count > INT32_MAX - rpm_count ? INT32_MAX : dpkg_count + rpm_count;
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// The rest of a line is skipped with memchr: most lines are the files'
// names and checksums, and a database lists tens of thousands.
void apk_package_counter::feed(std::string_view piece) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end) {
    if (state_ == state::in_line) {
      at = find_byte(at, end, '\n');
      if (at == end) return;
      ++at;
      state_ = state::line_start;
      continue;
    }
    const char ch = *at++;
    if (ch == '\n') {
      state_ = state::line_start;
    } else if (state_ == state::line_start && ch == 'P') {
      state_ = state::after_p;
    } else {
      if (state_ == state::after_p && ch == ':') count_one(count_);
      state_ = state::in_line;
    }
  }
}

void xbps_package_counter::end_tag() {
  in_tag_ = false;
  if (special_) return;
  const std::string_view name(name_, name_size_);
  if (name == "key") {
    if (!closing_ && !self_closing_ && depth_ == 1) {
      in_key_ = true;
      key_size_ = 0;
    } else if (closing_ && in_key_) {
      in_key_ = false;
      after_key_ = std::string_view(key_, key_size_) == "_XBPS_" ? pending::own : pending::package;
    }
  } else if (name == "dict" || name == "array") {
    if (closing_) {
      if (depth_ > 0) --depth_;
      return;
    }
    if (depth_ == 1) {
      if (name == "dict" && after_key_ == pending::package) count_one(count_);
      after_key_ = pending::nothing;
    }
    if (!self_closing_) ++depth_;
  } else if (!closing_ && depth_ == 1) {
    after_key_ = pending::nothing;  // a value that is no dictionary
  }
}

// Text between tags is skipped with memchr but for a key of the top
// dictionary, whose first bytes are kept.
void xbps_package_counter::feed(std::string_view piece) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end) {
    if (!in_tag_) {
      const char* const open = find_byte(at, end, '<');
      for (; in_key_ && at < open; ++at) {
        if (key_size_ < sizeof key_) key_[key_size_++] = *at;
      }
      at = open;
      if (at == end) return;
      ++at;
      in_tag_ = true;
      tag_started_ = closing_ = special_ = name_done_ = self_closing_ = false;
      name_size_ = 0;
      // A tag whole in this piece is taken at once; one cut at the piece's
      // end goes on byte by byte below.
      const char* const close = find_byte(at, end, '>');
      if (close == end) continue;
      const std::string_view tag(at, static_cast<std::size_t>(close - at));
      closing_ = tag.starts_with('/');
      const std::string_view named = text_from(tag, closing_ ? 1 : 0);
      special_ = named.starts_with('?') || named.starts_with('!');
      self_closing_ = tag.ends_with('/');
      name_size_ = 0;
      for (const char ch : text_part(named, 0, kNameRoom)) {
        if (is_c_space(ch) || ch == '/') break;
        name_[name_size_++] = ch;
      }
      at = close + 1;
      end_tag();
      continue;
    }
    const char ch = *at++;
    if (ch == '>') {
      end_tag();
      continue;
    }
    if (!tag_started_) {
      tag_started_ = true;
      if (ch == '/') {
        closing_ = true;
        continue;
      }
      special_ = ch == '?' || ch == '!';
    }
    self_closing_ = ch == '/';
    if (name_done_) continue;
    if (is_c_space(ch) || ch == '/') {
      name_done_ = true;
    } else if (name_size_ < kNameRoom) {
      name_[name_size_++] = ch;
    }
  }
}

void guix_package_counter::end_symbol() {
  first_ = first::seen;
  if (depth_ == 2 && packages_depth_ == 0 && std::string_view(symbol_, symbol_size_) == "packages")
    packages_depth_ = depth_;
}

void guix_package_counter::feed(std::string_view piece) {
  for (const char ch : piece) {
    if (done_) return;
    if (in_comment_) {
      in_comment_ = ch != '\n';
      continue;
    }
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (ch == '\\') {
        escaped_ = true;
      } else if (ch == '"') {
        in_string_ = false;
      }
      continue;
    }
    const bool delimiter = is_c_space(ch) || ch == '(' || ch == ')' || ch == '"' || ch == ';';
    if (first_ == first::in_symbol) {
      if (!delimiter) {
        if (symbol_size_ < kSymbolRoom) symbol_[symbol_size_++] = ch;
        continue;
      }
      end_symbol();
    }
    switch (ch) {
      case '"':
        if (first_ == first::awaited && packages_depth_ > 0 && depth_ == packages_depth_ + 2)
          count_one(count_);
        first_ = first::seen;
        in_string_ = true;
        break;
      case ';':
        in_comment_ = true;
        break;
      case '(':
        if (depth_ < INT32_MAX) ++depth_;
        first_ = first::awaited;
        break;
      case ')':
        first_ = first::seen;
        if (depth_ > 0) --depth_;
        done_ = packages_depth_ > 0 && depth_ < packages_depth_;
        break;
      default:
        if (is_c_space(ch)) break;
        if (first_ == first::awaited) {
          first_ = first::in_symbol;
          symbol_size_ = 0;
          symbol_[symbol_size_++] = ch;
        }
        break;
    }
  }
}

// Some file systems (ext2 without the filetype feature, older XFS, some
// network ones) report no entry types: the entry itself is asked then.
bool is_package_entry(int dir_fd, const dirent& entry, package_entry kind) {
  if (entry.d_name[0] == '.') return false;
  const bool directory = kind == package_entry::directory;
  if (entry.d_type == (directory ? DT_DIR : DT_REG)) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         (directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

namespace {

// The packages in an open database directory, one entry each; names that
// start with `skipped` are not packages either. Closes the directory.
std::int32_t count_entries(DIR* dir, package_entry kind, std::string_view skipped = {}) {
  if (!dir) return 0;
  std::int32_t count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (count < INT32_MAX && is_package_entry(dirfd(dir), *entry, kind) &&
        (skipped.empty() || !std::string_view(entry->d_name).starts_with(skipped)))
      ++count;
  }
  closedir(dir);
  return count;
}

DIR* open_directory(std::string_view root, std::string_view path) {
  char full[kPathSize];
  return join_root(root, path, full) ? opendir(full) : nullptr;
}

// The packages of a pacman database, one directory each; 0 without one. An
// empty database is what the pacman tool leaves behind on a machine whose
// packages another manager keeps (makepkg's first use creates it).
std::int32_t count_pacman_packages(std::string_view root) {
  return count_entries(open_directory(root, "/var/lib/pacman/local"), package_entry::directory);
}

// A dpkg database with no package's file list in it is what dpkg leaves on
// a machine whose packages another manager keeps (Alpine or Gentoo with
// dpkg installed): it counts as absent, as an empty pacman database does.
// The scan stops at the first list.
bool has_dpkg_packages(std::string_view root) {
  DIR* dir = open_directory(root, "/var/lib/dpkg/info");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (std::string_view(entry->d_name).ends_with(".list")) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// rpm without a system database of its own makes one in the user's home
// (~/.rpmdb) and reads the user's ~/.rpmmacros, so it is only asked where
// the system keeps its packages with it: Berkeley DB, ndb or SQLite.
bool has_rpm_database(std::string_view root) {
  for (std::string_view file :
       {"/var/lib/rpm/rpmdb.sqlite", "/var/lib/rpm/Packages", "/var/lib/rpm/Packages.db",
        "/usr/lib/sysimage/rpm/rpmdb.sqlite", "/usr/lib/sysimage/rpm/Packages",
        "/usr/lib/sysimage/rpm/Packages.db"}) {
    char path[kPathSize];
    struct stat st {};
    if (join_root(root, file, path) && stat(path, &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

// dpkg's count, and rpm's when the system has an rpm database, added.
std::int32_t count_with_package_command(std::string_view root, bool rpm) {
  const std::string_view after =
      rpm ? " 2>/dev/null | grep -c '.list$' ; rpm -qa 2>/dev/null | wc -l"
          : " 2>/dev/null | grep -c '.list$'";
  char command[kCommandSize];
  if (!build_rooted_command(root, "ls ", "/var/lib/dpkg/info", after, command)) return 0;
  char output[256];
  command_output(command, output);
  return sum_package_counts(output);
}

// NixOS keeps no list of installed packages: the store paths the system's
// profile needs are its count.
std::int32_t count_with_nix_store(std::string_view root) {
  char command[kCommandSize];
  if (!build_rooted_command(root, "nix-store --query --requisites ", "/run/current-system/sw",
                            " 2>/dev/null | wc -l", command))
    return 0;
  char output[256];
  command_output(command, output);
  return sum_package_counts(output);
}

// Gentoo's installed packages: <category>/<name>-<version>/ directories,
// with "-MERGING-" ones for an install under way.
std::int32_t count_portage_packages(std::string_view root) {
  DIR* categories = open_directory(root, "/var/db/pkg");
  if (!categories) return 0;
  std::int32_t count = 0;
  while (const dirent* entry = readdir(categories)) {
    if (!is_package_entry(dirfd(categories), *entry, package_entry::directory)) continue;
    const int fd =
        openat(dirfd(categories), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* category = fd >= 0 ? fdopendir(fd) : nullptr;
    if (fd >= 0 && !category) close(fd);
    const std::int32_t in_category = count_entries(category, package_entry::directory, "-MERGING-");
    count = in_category > INT32_MAX - count ? INT32_MAX : count + in_category;
  }
  closedir(categories);
  return count;
}

// The databases of the distributions without dpkg, rpm or pacman, in the
// order tried; the first with a package in it is the count.
std::int32_t count_native_packages(std::string_view root) {
  std::int32_t count = 0;
  for (std::string_view path : {"/lib/apk/db/installed", "/usr/lib/apk/db/installed"}) {
    if ((count = count_in_pieces<apk_package_counter>(root, path)) > 0) return count;
  }
  if ((count = count_in_pieces<xbps_package_counter>(root, "/var/db/xbps/pkgdb-0.38.plist")) > 0)
    return count;
  if ((count = count_portage_packages(root)) > 0) return count;
  for (std::string_view path : {"/var/lib/pkgtools/packages", "/var/log/packages"}) {
    if ((count = count_entries(open_directory(root, path), package_entry::file)) > 0) return count;
  }
  if ((count = count_entries(open_directory(root, "/var/lib/eopkg/package"),
                             package_entry::directory)) > 0)
    return count;
  return count_in_pieces<guix_package_counter>(root, "/run/current-system/profile/manifest");
}

}  // namespace

// A pacman database with packages in it is the whole answer; otherwise the
// package command counts dpkg's and rpm's. A machine with neither of those
// databases has its count read from its own, when it keeps one; NixOS's is
// asked of nix-store.
std::int32_t count_packages(std::string_view root) {
  std::int32_t count = count_pacman_packages(root);
  if (count > 0) return count;
  const bool rpm = has_rpm_database(root);
  if (rpm || has_dpkg_packages(root)) return count_with_package_command(root, rpm);
  if ((count = count_native_packages(root)) > 0) return count;
  char sw[kPathSize];
  struct stat st {};
  const bool nixos = join_root(root, "/run/current-system/sw", sw) && stat(sw, &st) == 0;
  return nixos ? count_with_nix_store(root) : count_with_package_command(root, false);
}

}  // namespace tessaview
