// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/line.h"

#include <array>
#include <cstring>
#include <string_view>

#include "common/text.h"
#include "render/color.h"
#include "render/emit.h"
#include "render/render_state.h"
#include "render/variables.h"

namespace tessaview {

namespace {

constexpr std::size_t kMaxTagName = 127;  // bytes between the braces

enum class tag_kind { if_laptop, if_gpu, if_swap, if_wifi, endif, align, fg, bg, reset, bold };

struct tag_rule {
  std::string_view name;
  bool prefix;  // the name begins with `name`, rather than equals it
  tag_kind kind;
};

// Tried in order; the first rule that applies is the only one. Any other
// name is a variable.
constexpr tag_rule kTagRules[] = {
    {"if:laptop", false, tag_kind::if_laptop},
    {"if:gpu", false, tag_kind::if_gpu},
    {"if:swap", false, tag_kind::if_swap},
    {"if:wifi", false, tag_kind::if_wifi},
    {"endif", false, tag_kind::endif},
    {"align:", true, tag_kind::align},
    {"fg:", true, tag_kind::fg},
    {"bg:", true, tag_kind::bg},
    {"reset", false, tag_kind::reset},
    {"bold", false, tag_kind::bold},
};

// First bytes of the rules' names: a name that starts otherwise is a
// variable, found without walking the rules.
constexpr auto kRuleStarts = [] {
  std::array<bool, 256> starts{};
  for (const tag_rule& rule : kTagRules) starts[static_cast<unsigned char>(rule.name[0])] = true;
  return starts;
}();

const tag_rule* find_tag_rule(std::string_view name) {
  if (name.empty() || !kRuleStarts[static_cast<unsigned char>(name[0])]) return nullptr;
  for (const tag_rule& rule : kTagRules) {
    if (name[0] != rule.name[0]) continue;
    if (rule.prefix ? name.starts_with(rule.name) : name == rule.name) return &rule;
  }
  return nullptr;
}

align_entry* find_anchor(std::string_view id) {
  for (std::int32_t i = 0; i < g_render.align_count; ++i) {
    align_entry& entry = g_render.align_table[i];
    if (entry.name[0] == (id.empty() ? '\0' : id[0]) && fixed_text(entry.name) == id) return &entry;
  }
  return nullptr;
}

// The measure pass raises the anchor's width to the current column; both
// passes then bring the column out to the width recorded so far. An anchor
// never moves text to the left.
void place_anchor(std::string_view id) {
  if (g_render.suppressed) return;
  id = text_part(id, 0, kAnchorIdSize - 1);
  align_entry* entry = find_anchor(id);
  if (g_render.mode == MODE_MEASURE) {
    if (entry) {
      entry->width = std::max(entry->width, g_render.column);
    } else if (g_render.align_count < kMaxAnchors) {
      entry = &g_render.align_table[g_render.align_count++];
      copy_text(entry->name, id);
      entry->width = g_render.column;
    }
  }
  const std::int32_t target = entry ? entry->width : 0;
  emit_spaces(target - g_render.column);
}

// Conditionals do not nest: each replaces the state with its own test.
void handle_tag(std::string_view name, const sys_info& info) {
  const tag_rule* rule = find_tag_rule(name);
  if (!rule) {
    expand_variable(name, info);
    return;
  }
  const std::string_view rest = text_from(name, rule->name.size());
  switch (rule->kind) {
    case tag_kind::if_laptop:
      g_render.suppressed = !has_battery(info);
      break;
    case tag_kind::if_gpu:
      g_render.suppressed = info.gpu[0] == '\0';
      break;
    case tag_kind::if_swap:
      g_render.suppressed = info.swap_total_mb == 0;
      break;
    case tag_kind::if_wifi:
      g_render.suppressed = info.wifi[0] == '\0';
      break;
    case tag_kind::endif:
      g_render.suppressed = false;
      break;
    case tag_kind::align:
      place_anchor(rest);
      break;
    case tag_kind::fg:
      emit_color(rest, false);
      break;
    case tag_kind::bg:
      emit_color(rest, true);
      break;
    case tag_kind::reset:
      emit_sequence("\033[0m");
      break;
    case tag_kind::bold:
      emit_sequence("\033[1m");
      break;
  }
}

}  // namespace

logo_tags logo_tags_in(std::string_view line) {
  logo_tags found;
  for (std::size_t pos = line.find('{'); pos != std::string_view::npos;
       pos = line.find('{', pos + 1)) {
    const std::string_view rest = text_from(line, pos);
    found.logo = found.logo || rest.starts_with("{logo}");
    found.small_logo = found.small_logo || rest.starts_with("{small_logo}");
  }
  return found;
}

void render_line(const char* line, const sys_info& info) {
  g_render.column = 0;
  g_render.suppressed = false;

  // A logo tag anywhere on the line, even inside a hidden section or inside
  // another tag, makes it a logo line; a run of them starts at the logo's top.
  const std::string_view whole = line;
  const logo_tags tags = logo_tags_in(whole);
  const bool has_logo = tags.logo || tags.small_logo;
  if (has_logo && !g_render.prev_line_had_logo) g_render.logo_line = 0;

  const std::string_view text = text_part(whole, 0, whole.find('\n'));
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Plain text up to the next "{" is written as one run: the same bytes
    // and columns as one emit_char each.
    const std::size_t brace = text.find('{', pos);
    emit_text(text_part(text, pos, brace - pos));
    if (brace == std::string_view::npos) break;
    // A tag is complete at its "}" if that comes within kMaxTagName bytes and
    // before the line ends; otherwise the "{" is plain text and the bytes
    // after it are read again as text.
    const std::string_view after = text_part(text, brace + 1, kMaxTagName + 1);
    const std::size_t length = after.find('}');
    if (length != std::string_view::npos) {
      handle_tag(text_part(after, 0, length), info);
      pos = brace + length + 2;
    } else {
      emit_char('{');
      pos = brace + 1;
    }
  }

  // A line that ends hidden writes no newline: the next line's output joins it.
  if (g_render.mode == MODE_PRINT && !g_render.suppressed) emit_sequence("\n");
  g_render.prev_line_had_logo = has_logo;
  if (has_logo) ++g_render.logo_line;
}

}  // namespace tessaview
