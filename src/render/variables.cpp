#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/text.h"
#include "render/render.h"

namespace tessaview {

namespace {

constexpr std::size_t kExpansionSize = 1024;

enum class var_kind { logo, small_logo, text, integer, wifi };

struct variable {
  std::string_view name;
  var_kind kind;
  std::size_t offset;  // of the field in sys_info
  std::size_t size;    // of a text field, in bytes
};

#define TEXT_FIELD(field) var_kind::text, offsetof(sys_info, field), sizeof(sys_info::field)
#define INT_FIELD(field) var_kind::integer, offsetof(sys_info, field), sizeof(sys_info::field)

// The template's whole vocabulary of exact names, tried in this order
// before the usage prefixes.
constexpr variable kVariables[] = {
    {"logo", var_kind::logo, 0, 0},
    {"small_logo", var_kind::small_logo, 0, 0},
    {"user", TEXT_FIELD(user)},
    {"host", TEXT_FIELD(host)},
    {"os", TEXT_FIELD(os)},
    {"kernel", TEXT_FIELD(kernel)},
    {"uptime", TEXT_FIELD(uptime)},
    {"arch", TEXT_FIELD(arch)},
    {"shell", TEXT_FIELD(shell)},
    {"cpu", TEXT_FIELD(cpu)},
    {"cores", INT_FIELD(cores)},
    {"cpu_max_freq", INT_FIELD(cpu_max_freq)},
    {"gpu", TEXT_FIELD(gpu)},
    {"de", TEXT_FIELD(de)},
    {"wm", TEXT_FIELD(wm)},
    {"term", TEXT_FIELD(term)},
    {"packages", TEXT_FIELD(packages)},
    {"battery", TEXT_FIELD(battery)},
    {"bat_status", TEXT_FIELD(bat_status)},
    {"date", TEXT_FIELD(date)},
    {"time", TEXT_FIELD(time)},
    {"ip_local", TEXT_FIELD(ip_local)},
    {"ip_public", TEXT_FIELD(ip_public)},
    {"dns", TEXT_FIELD(dns)},
    {"wifi", var_kind::wifi, offsetof(sys_info, wifi), sizeof(sys_info::wifi)},
    {"host_model", TEXT_FIELD(host_model)},
    {"display_server", TEXT_FIELD(display_server)},
    {"theme", TEXT_FIELD(theme)},
    {"font", TEXT_FIELD(font)},
    {"locale", TEXT_FIELD(locale)},
    {"disk_fs", TEXT_FIELD(disk_fs)},
};

#undef TEXT_FIELD
#undef INT_FIELD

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

std::string_view field_text(const sys_info& info, const variable& var) {
  const char* base = reinterpret_cast<const char*>(&info) + var.offset;
  return fixed_text({base, var.size});
}

std::int64_t field_integer(const sys_info& info, const variable& var) {
  std::int64_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(&info) + var.offset, sizeof value);
  return value;
}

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
    const std::string_view rest = tag.substr(rule.prefix.size());
    if (rest.size() > 1 && rest[0] == ':') unit = rest.substr(1);
    format_usage(out, unit, info.*rule.used, info.*rule.total);
    return true;
  }
  return false;
}

}  // namespace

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
      case var_kind::small_logo:
        logo_line_padded(fixed_text(info.os_id), found->kind == var_kind::small_logo,
                         g_render.logo_line, buffer);
        emit_text(fixed_text(buffer));
        return;
      case var_kind::text:
        out.add(field_text(info, *found));
        break;
      case var_kind::integer:
        out.add_int(field_integer(info, *found));
        break;
      case var_kind::wifi: {
        const std::string_view wifi = field_text(info, *found);
        out.add(wifi.empty() ? "N/A" : wifi);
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
