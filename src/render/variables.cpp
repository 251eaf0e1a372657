// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/variables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "render/emit.h"
#include "render/logo.h"
#include "render/render_state.h"
#include "sysinfo/fields.h"

namespace tessaview {

namespace {

// Turns the text of one template tag into output: the tag is matched against a table of exact
// names, then against the usage prefixes, and is written back in braces if neither knows it. The
// name table is built at compile time from kFields, so a field given a variable there becomes a
// tag here with no further code. The result is built in a stack buffer of this size and goes out
// through emit_text, which works on the shared g_render. Callers set the suppressed flag and the
// logo line in g_render beforehand, as both are read here.
constexpr std::size_t kExpansionSize = 1024;

enum class var_kind { logo, small_logo, text, integer, empty_shown };

// Only the accessor that the kind calls for is set; the others stay null, so a new kind needs its
// own case in expand_variable.
struct variable {
  std::string_view name;
  var_kind kind;
  std::string_view (*text)(const sys_info&) = nullptr;  // text and empty_shown
  std::int64_t sys_info::*integer = nullptr;
  std::string_view when_empty = {};  // empty_shown
};

// What a variable shows for its empty field where nothing would say too
// little: no network is "N/A".
struct empty_text {
  std::string_view variable;
  std::string_view shown;
};
constexpr empty_text kEmptyTexts[] = {{"wifi", kNotAvailable}};

constexpr std::size_t kFieldVariableCount = [] {
  std::size_t count = 0;
  for (const field& f : kFields) count += !f.variable.empty();
  return count;
}();

// Counts are settled first, so an entry in kEmptyTexts can only affect a text field. An amount
// would fall through to the last return with a null view, which the second static_assert below
// rules out.
constexpr variable field_variable(const field& f) {
  if (f.type == field_type::count) return {f.variable, var_kind::integer, nullptr, f.count};
  for (const empty_text& e : kEmptyTexts) {
    if (e.variable == f.variable)
      return {f.variable, var_kind::empty_shown, f.view, nullptr, e.shown};
  }
  return {f.variable, var_kind::text, f.view, nullptr};
}

// The template's whole vocabulary of exact names, tried in this order
// before the usage prefixes: the logo tags, then every field's variable.
constexpr auto kVariables = [] {
  // The size must come from the same filter as the loop below: 37 fields, less 8 without a
  // variable, plus the 2 logo tags make 31 entries. An entry left unfilled would have an empty
  // name.
  std::array<variable, 2 + kFieldVariableCount> table{};
  table[0] = {"logo", var_kind::logo};
  table[1] = {"small_logo", var_kind::small_logo};
  std::size_t next = 2;
  for (const field& f : kFields) {
    if (!f.variable.empty()) table[next++] = field_variable(f);
  }
  return table;
}();

// Catches a misspelt name in kEmptyTexts, which would otherwise match no field and leave the empty
// text showing.
static_assert(std::ranges::all_of(kEmptyTexts,
                                  [](const empty_text& e) {
                                    return std::ranges::any_of(kVariables, [&](const variable& v) {
                                      return v.name == e.variable &&
                                             v.kind == var_kind::empty_shown;
                                    });
                                  }),
              "every empty field's text belongs to a text variable");
static_assert(std::ranges::none_of(kFields,
                                   [](const field& f) {
                                     return f.type == field_type::amount && !f.variable.empty();
                                   }),
              "an amount is shown by a usage rule, which gives it its unit");

// Usage variables: the prefix, then optionally ":" and a unit.
struct usage_rule {
  std::string_view prefix;
  std::uint64_t sys_info::*used;   // MiB
  std::uint64_t sys_info::*total;  // MiB
};

// The first matching prefix wins. No prefix here begins another, so their order does not matter; a
// longer one such as "ramdisk" would have to stand before "ram".
constexpr usage_rule kUsageRules[] = {
    {"ram", &sys_info::ram_used_mb, &sys_info::ram_total_mb},
    {"swap", &sys_info::swap_used_mb, &sys_info::swap_total_mb},
    {"disk", &sys_info::disk_used_mb, &sys_info::disk_total_mb},
};

// MB: "U MB / T MB"; GB: the same in 1024ths with one decimal; %: U of T.
void format_usage(text_builder& out, std::string_view unit, std::uint64_t used,
                  std::uint64_t total) {
  // The comparison is case-sensitive, so "GB" falls to the MB form. With 4321 of 15731 this branch
  // gives "4.2GB / 15.4GB".
  if (unit == "gb") {
    constexpr double kPerMib = 0.0009765625;  // 1/1024, exact in binary
    out.add_fixed1(static_cast<double>(used) * kPerMib).add("GB / ");
    out.add_fixed1(static_cast<double>(total) * kPerMib).add("GB");
  } else if (unit == "%") {
    // A total of 0, as on a machine without swap, would divide 0 by 0 and give NaN. A used amount
    // above the total is not clamped.
    const double percent =
        total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
    out.add_fixed1(percent).add('%');
  } else {
    out.add_uint(used).add("MB / ").add_uint(total).add("MB");
  }
}

// Returns false with nothing added to `out`, so the caller can still write the tag back.
bool expand_usage(text_builder& out, std::string_view tag, const sys_info& info) {
  for (const usage_rule& rule : kUsageRules) {
    if (!tag.starts_with(rule.prefix)) continue;
    std::string_view unit = "mb";
    const std::string_view rest = text_from(tag, rule.prefix.size());
    // Whatever follows the prefix without a leading ":" is ignored, so "ramble" and "rams:gb" both
    // show MB. A lone ":" also keeps "mb", while "ram::gb" yields the unit ":gb", which
    // format_usage treats as MB.
    if (rest.size() > 1 && rest[0] == ':') unit = text_from(rest, 1);
    format_usage(out, unit, info.*rule.used, info.*rule.total);
    return true;
  }
  return false;
}

constexpr auto kVariableNames = [] {
  std::array<std::string_view, std::size(kVariables)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kVariables[i].name;
  return names;
}();

constexpr auto kUsagePrefixes = [] {
  std::array<std::string_view, std::size(kUsageRules)> prefixes{};
  for (std::size_t i = 0; i < prefixes.size(); ++i) prefixes[i] = kUsageRules[i].prefix;
  return prefixes;
}();

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const std::string_view> variable_names() noexcept { return kVariableNames; }

std::span<const std::string_view> usage_prefixes() noexcept { return kUsagePrefixes; }

void expand_variable(std::string_view tag, const sys_info& info) {
  // Returning before the lookup also keeps a hidden logo tag from loading its logo.
  if (g_render.suppressed) return;
  char buffer[kExpansionSize];
  text_builder out(buffer);

  const variable* found = nullptr;
  for (const variable& var : kVariables) {
    // The size test must come first: no name in the table is empty, so an empty tag never reaches
    // tag[0].
    if (tag.size() == var.name.size() && tag[0] == var.name[0] && tag == var.name) {
      found = &var;
      break;
    }
  }
  // Exact names have to win over prefixes: "disk_fs" also starts with "disk" and would otherwise
  // show the disk usage.
  if (found) {
    switch (found->kind) {
      case var_kind::logo:
      case var_kind::small_logo: {
        const logo_size size =
            found->kind == var_kind::small_logo ? logo_size::small : logo_size::normal;
        logo_line_padded(logo_name_for(fixed_text(info.os_id), fixed_text(info.os_id_like), size),
                         size, g_render.logo_line, buffer);
        // The logo line was written straight into `buffer`, bypassing `out`, so it is emitted from
        // there and the function returns before out.view() is used.
        emit_text(fixed_text(buffer));
        return;
      }
      case var_kind::text:
        out.add(found->text(info));
        break;
      case var_kind::integer:
        out.add_int(info.*found->integer);
        break;
      case var_kind::empty_shown: {
        const std::string_view text = found->text(info);
        out.add(text.empty() ? found->when_empty : text);
        break;
      }
    }
  } else if (!expand_usage(out, tag, info)) {
    // Outside the vocabulary: written back as it stood, so a misspelt tag shows.
    out.add('{').add(tag).add('}');
  }
  emit_text(out.view());
}

}  // namespace tessaview
