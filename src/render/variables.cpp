// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/variables.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "render/emit.h"
#include "render/logo.h"
#include "render/render.h"

namespace tessaview {

namespace {

constexpr std::size_t kExpansionSize = 1024;

enum class var_kind { logo, small_logo, text, integer, wifi };

struct variable {
  std::string_view name;
  var_kind kind;
  std::string_view (*text)(const sys_info&) = nullptr;  // text and wifi
  std::int64_t sys_info::*integer = nullptr;
};

// A text field read to its first NUL, never past the end of its array.
template <auto field>
std::string_view field_text(const sys_info& info) {
  return fixed_text(info.*field);
}

template <auto field>
constexpr variable text_variable(std::string_view name, var_kind kind = var_kind::text) {
  return {name, kind, &field_text<field>, nullptr};
}

constexpr variable integer_variable(std::string_view name, std::int64_t sys_info::*field) {
  return {name, var_kind::integer, nullptr, field};
}

// The template's whole vocabulary of exact names, tried in this order
// before the usage prefixes.
constexpr variable kVariables[] = {
    {"logo", var_kind::logo},
    {"small_logo", var_kind::small_logo},
    text_variable<&sys_info::user>("user"),
    text_variable<&sys_info::host>("host"),
    text_variable<&sys_info::os>("os"),
    text_variable<&sys_info::kernel>("kernel"),
    text_variable<&sys_info::uptime>("uptime"),
    text_variable<&sys_info::arch>("arch"),
    text_variable<&sys_info::shell>("shell"),
    text_variable<&sys_info::cpu>("cpu"),
    integer_variable("cores", &sys_info::cores),
    integer_variable("cpu_max_freq", &sys_info::cpu_max_freq),
    text_variable<&sys_info::gpu>("gpu"),
    text_variable<&sys_info::de>("de"),
    text_variable<&sys_info::wm>("wm"),
    text_variable<&sys_info::term>("term"),
    text_variable<&sys_info::packages>("packages"),
    text_variable<&sys_info::battery>("battery"),
    text_variable<&sys_info::bat_status>("bat_status"),
    text_variable<&sys_info::date>("date"),
    text_variable<&sys_info::time>("time"),
    text_variable<&sys_info::ip_local>("ip_local"),
    text_variable<&sys_info::ip_public>("ip_public"),
    text_variable<&sys_info::dns>("dns"),
    text_variable<&sys_info::wifi>("wifi", var_kind::wifi),
    text_variable<&sys_info::host_model>("host_model"),
    text_variable<&sys_info::display_server>("display_server"),
    text_variable<&sys_info::theme>("theme"),
    text_variable<&sys_info::font>("font"),
    text_variable<&sys_info::locale>("locale"),
    text_variable<&sys_info::disk_fs>("disk_fs"),
};

// Usage variables: the prefix, then optionally ":" and a unit.
struct usage_rule {
  std::string_view prefix;
  std::uint64_t sys_info::*used;   // MiB
  std::uint64_t sys_info::*total;  // MiB
};

constexpr usage_rule kUsageRules[] = {
    {"ram", &sys_info::ram_used_mb, &sys_info::ram_total_mb},
    {"swap", &sys_info::swap_used_mb, &sys_info::swap_total_mb},
    {"disk", &sys_info::disk_used_mb, &sys_info::disk_total_mb},
};

// MB: "U MB / T MB"; GB: the same in 1024ths with one decimal; %: U of T.
void format_usage(text_builder& out, std::string_view unit, std::uint64_t used,
                  std::uint64_t total) {
  if (unit == "gb") {
    constexpr double kPerMib = 0.0009765625;  // 1/1024, exact in binary
    out.add_fixed1(static_cast<double>(used) * kPerMib).add("GB / ");
    out.add_fixed1(static_cast<double>(total) * kPerMib).add("GB");
  } else if (unit == "%") {
    const double percent =
        total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
    out.add_fixed1(percent).add('%');
  } else {
    out.add_uint(used).add("MB / ").add_uint(total).add("MB");
  }
}

bool expand_usage(text_builder& out, std::string_view tag, const sys_info& info) {
  for (const usage_rule& rule : kUsageRules) {
    if (!tag.starts_with(rule.prefix)) continue;
    std::string_view unit = "mb";
    const std::string_view rest = text_from(tag, rule.prefix.size());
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

std::span<const std::string_view> variable_names() noexcept { return kVariableNames; }

std::span<const std::string_view> usage_prefixes() noexcept { return kUsagePrefixes; }

void expand_variable(std::string_view tag, const sys_info& info) {
  if (g_render.suppressed) return;
  char buffer[kExpansionSize];
  text_builder out(buffer);

  const variable* found = nullptr;
  for (const variable& var : kVariables) {
    if (tag.size() == var.name.size() && tag[0] == var.name[0] && tag == var.name) {
      found = &var;
      break;
    }
  }
  if (found) {
    switch (found->kind) {
      case var_kind::logo:
      case var_kind::small_logo: {
        const logo_size size =
            found->kind == var_kind::small_logo ? logo_size::small : logo_size::normal;
        logo_line_padded(logo_name_for(fixed_text(info.os_id), fixed_text(info.os_id_like), size),
                         size, g_render.logo_line, buffer);
        emit_text(fixed_text(buffer));
        return;
      }
      case var_kind::text:
        out.add(found->text(info));
        break;
      case var_kind::integer:
        out.add_int(info.*found->integer);
        break;
      case var_kind::wifi: {
        const std::string_view wifi = found->text(info);
        out.add(wifi.empty() ? kNotAvailable : wifi);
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
