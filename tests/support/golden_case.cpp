// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "golden_case.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "app/default_template.h"
#include "common/text.h"
#include "sysinfo/fields.h"

namespace tessaview::testing {
namespace {

// Turns the text of a .case file into a golden_case, and bytes back into that text.
// parse_golden_case walks the file line by line, lets each "--- " header choose where the
// following lines go, and undoes their escapes with unescape_case_line; escape_case_text is the
// inverse. A parsed case is then used through apply_case_fields, which writes its fields into a
// sys_info by way of kFields, and case_template. Failures are reported as text, so a caller has to
// look at `error` before it uses a parsed case.
constexpr std::string_view kHeader = "--- ";

template <typename Number>
bool read_number(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12k" stops at the "k" and fails, as do an empty text and a
  // number too large for the type. In the "12k" case `value` has already been set to 12.
  return status == std::errc() && stop == end && !text.empty();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strips spaces but not tabs, so a raw tab at the end of a field's value still reaches
// unescape_case_line and is refused there.
std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The values index `seen` in parse_golden_case, so a new section needs a larger array there.
// `none` stands both for the lines before the first header and for an unknown name.
enum class section { none, template_text, default_template, logo, small_logo, fields, output };

section section_named(std::string_view name) {
  if (name == "template") return section::template_text;
  if (name == "default template") return section::default_template;
  if (name == "logo") return section::logo;
  if (name == "small_logo") return section::small_logo;
  if (name == "fields") return section::fields;
  if (name == "output") return section::output;
  return section::none;
}

// "\c" closes the line unless its backslash is the second of a "\\".
bool ends_in_cut_mark(std::string_view line) {
  if (!line.ends_with('c')) return false;
  std::size_t backslashes = 0;
  for (std::size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i) ++backslashes;
  // An odd count leaves one backslash to pair with the "c". In `a\c` there is one, so the line is
  // cut; in `a\\c` there are two, which are an escaped backslash before a plain "c".
  return backslashes % 2 == 1;
}

}  // namespace

// Appends to `out` without clearing it, and on failure leaves there what was decoded before the
// error. It does not know "\c": the parser removes that mark first.
bool unescape_case_line(std::string_view line, std::string& out, std::string& error) {
  if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    error = "a blank ends the line: write the last one as \\s or \\t";
    return false;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (++i == line.size()) {
      error = "a lone backslash ends the line: write it as \\\\";
      return false;
    }
    switch (line[i]) {
      case '\\':
        out += '\\';
        break;
      case 'e':
        out += '\033';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      case 't':
        out += '\t';
        break;
      case 's':
        out += ' ';
        break;
      case 'x': {
        // Both digits must lie inside the line. A bad first digit makes `low` -1 as well, so the
        // one test below covers both: "\x41" gives 4 * 16 + 1 = 65, an "A".
        const int high = i + 2 < line.size() ? hex_digit(line[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(line[i + 2]) : -1;
        if (low < 0) {
          error = "\\x takes two hex digits";
          return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + line[i];
        return false;
    }
  }
  return true;
}

// Text without a final newline gets "\c" on its last line: "a\nb" becomes the lines `a` and `b\c`.
// Empty input gives no lines at all. Bytes from 0x80 up are copied as they are, so UTF-8 stays
// readable.
std::string escape_case_text(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = end == std::string_view::npos ? bytes : text_part(bytes, 0, end);
    std::string escaped;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == '\\') {
        escaped += "\\\\";
      } else if (c == '\033') {
        escaped += "\\e";
      } else if (c == '\r') {
        escaped += "\\r";
      } else if (c == '\0') {
        escaped += "\\0";
      } else if (c == '\t') {
        // Just the last space needs an escape, because a line that ends in a blank is refused when
        // it is read back.
        escaped += "\\t";
      } else if (c == ' ' && i + 1 == line.size()) {
        // Besides the control bytes without a short escape, this covers the first byte of a line
        // that would read as a header: "--- x" is written "\x2d-- x".
        escaped += "\\s";
      } else if (c < 0x20 || c == 0x7f || (i == 0 && line.starts_with(kHeader))) {
        constexpr char kHex[] = "0123456789abcdef";
        escaped += "\\x";
        escaped += kHex[c >> 4];
        escaped += kHex[c & 15];
      } else {
        escaped += static_cast<char>(c);
      }
    }
    out += escaped;
    if (end == std::string_view::npos) {
      out += "\\c\n";
      break;
    }
    out += '\n';
    bytes = text_from(bytes, end + 1);
  }
  return out;
}

std::vector<std::string> golden_case_names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* stream = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(stream)) {
      const std::string_view name = entry->d_name;
      // The size test leaves out a file called just ".case", whose name would be empty.
      if (name.size() > 5 && name.ends_with(".case"))
        names.emplace_back(text_part(name, 0, name.size() - 5));
    }
    closedir(stream);
  }
  // readdir promises no order; sorting makes the list the same on each run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string golden_case_path(const std::string& dir, const std::string& name) {
  return dir + "/" + name + ".case";
}

golden_case parse_golden_case(std::string_view file) {
  golden_case c;
  section current = section::none;
  bool seen[7] = {};
  bool cut = false;  // the section's last line had "\c"
  auto fail = [&c](std::size_t number, std::string_view why) {
    c.error = "line " + std::to_string(number) + ": " + std::string(why);
    return c;
  };
  if (!file.empty() && file.back() != '\n') return fail(0, "the file does not end in a newline");
  std::size_t number = 0;
  for (std::string_view rest = file; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = text_part(rest, 0, end);
    rest = text_from(rest, end + 1);
    ++number;
    if (line.starts_with(kHeader)) {
      current = section_named(text_from(line, kHeader.size()));
      if (current == section::none) return fail(number, "unknown section");
      if (seen[static_cast<int>(current)]) return fail(number, "a second such section");
      seen[static_cast<int>(current)] = true;
      // The mark holds within one section: the next may have lines again.
      cut = false;
      continue;
    }
    if (current == section::none) {
      if (!line.empty() && line[0] != '#') return fail(number, "text before the first section");
      const std::string_view comment = trim(text_from(line, 1));
      // The licence lines say nothing of the case.
      if (!comment.empty() && !comment.starts_with("SPDX-"))
        c.description += std::string(comment) + "\n";
      continue;
    }
    if (current == section::default_template)
      return fail(number, "the built-in template has no lines");
    if (cut) return fail(number, "a line after one that ends in \\c");
    if (current == section::fields) {
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) return fail(number, "a field line is \"name = value\"");
      std::string value;
      std::string why;
      if (!unescape_case_line(trim(text_from(line, equals + 1)), value, why))
        return fail(number, why);
      // Repeated names are kept, in file order, so the later value wins when they are applied.
      c.fields.emplace_back(trim(text_part(line, 0, equals)), value);
      continue;
    }
    std::string bytes;
    std::string why;
    std::string_view body = line;
    cut = ends_in_cut_mark(body);
    if (cut) body.remove_suffix(2);
    if (!unescape_case_line(body, bytes, why)) return fail(number, why);
    if (!cut) bytes += '\n';
    // The other sections have left the loop body by now, so what remains is the output.
    std::string& target = current == section::template_text ? c.template_text
                          : current == section::logo        ? c.logo
                          : current == section::small_logo  ? c.small_logo
                                                            : c.output;
    target += bytes;
  }
  c.default_template = seen[static_cast<int>(section::default_template)];
  c.has_logo = seen[static_cast<int>(section::logo)];
  c.has_small_logo = seen[static_cast<int>(section::small_logo)];
  // Equal flags mean that both template sections are there or neither is; exactly one is required.
  if (seen[static_cast<int>(section::template_text)] == c.default_template)
    return fail(number, "one template section: \"--- template\" or \"--- default template\"");
  if (!seen[static_cast<int>(section::output)]) return fail(number, "no output section");
  return c;
}

// Fields are set in turn, so after a failure `info` keeps those that came before the bad one.
bool apply_case_fields(const golden_case& c, sys_info& info, std::string& error) {
  for (const auto& [name, value] : c.fields) {
    bool known = false;
    bool read = true;
    for (const field& f : kFields) {
      if (f.name != name) continue;
      known = true;
      if (f.type == field_type::text) {
        const std::span<char> target = f.text(info);
        // One byte stays free for the terminator: a 64-byte field takes at most 63. A zero byte,
        // which "\0" can write, would end the text early.
        read = value.size() < target.size() && value.find('\0') == std::string::npos;
        if (read) copy_text(target, value);
      } else if (f.type == field_type::count) {
        read = read_number(value, info.*f.count);
      } else {
        read = read_number(value, info.*f.amount);
      }
    }
    if (!known) {
      error = "no field named " + name;
      return false;
    }
    if (!read) {
      error = "field " + name + " cannot hold \"" + value + "\"";
      return false;
    }
  }
  return true;
}

// The view may point into `c`, which must outlive it.
std::string_view case_template(const golden_case& c) {
  return c.default_template ? kDefaultTemplate : std::string_view(c.template_text);
}

}  // namespace tessaview::testing
