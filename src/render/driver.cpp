// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "render/driver.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/text.h"
#include "files/user_files.h"
#include "render/line.h"
#include "render/logo.h"
#include "render/render_state.h"

namespace tessaview {

render_state g_render = kStartState;
char template_lines[kMaxTemplateLines][kTemplateLineSize];

namespace {

void start_pass(render_mode mode) {
  g_render.mode = mode;
  g_render.logo_line = 0;
  g_render.prev_line_had_logo = false;
}

}  // namespace

void reset_render_state() { g_render = kStartState; }

int load_template(const char* path) {
  const user_file opened = open_user_file(path);
  return opened.file ? load_template_file(opened.file) : kNoTemplate;
}

int load_template_file(std::FILE* file) {
  // fgets takes at most kTemplateLineSize - 1 bytes up to and including a
  // newline, so a longer physical line arrives in pieces, each counting as a
  // template line.
  int count = 0;
  while (count < kMaxTemplateLines && std::fgets(template_lines[count], kTemplateLineSize, file))
    ++count;
  std::fclose(file);
  return count;
}

// The same pieces as a file holding `text` gives.
int load_template_text(std::string_view text) {
  int count = 0;
  while (count < kMaxTemplateLines && !text.empty()) {
    std::size_t length = std::min<std::size_t>(text.size(), kTemplateLineSize - 1);
    const std::size_t newline = text_part(text, 0, length).find('\n');
    if (newline != std::string_view::npos) length = newline + 1;
    std::copy_n(text.data(), length, template_lines[count]);
    template_lines[count][length] = '\0';
    text.remove_prefix(length);
    ++count;
  }
  return count;
}

void render_template(const char* path, const sys_info& info) {
  render_loaded_template(load_template(path), info);
}

void render_template_text(std::string_view text, const sys_info& info) {
  render_loaded_template(load_template_text(text), info);
}

void render_loaded_template(int count, const sys_info& info) {
  if (count == kNoTemplate) return;
  count = std::clamp(count, 0, kMaxTemplateLines);
  if (count == 0) {
    g_render.align_count = 0;
    start_pass(MODE_PRINT);
    return;
  }

  // The logo height decides whether filler lines continue the logo below a
  // shorter template. A later "{logo}" line sets the height outright, so it
  // can lower what an earlier "{small_logo}" line raised. Each size counts
  // the lines of the logo it shows, which may be a family's.
  const std::string_view os_id = fixed_text(info.os_id);
  const std::string_view os_id_like = fixed_text(info.os_id_like);
  std::int32_t height = 0;
  std::string_view filler_tag;
  for (int i = 0; i < count; ++i) {
    const logo_tags tags = logo_tags_in(template_lines[i]);
    if (tags.logo) {
      filler_tag = "{logo}";
      height =
          logo_line_count(logo_name_for(os_id, os_id_like, logo_size::normal), logo_size::normal);
    }
    if (tags.small_logo) {
      filler_tag = "{small_logo}";
      height = std::max(height, logo_line_count(logo_name_for(os_id, os_id_like, logo_size::small),
                                                logo_size::small));
    }
  }
  if (!filler_tag.empty()) {
    while (count < height && count < kMaxTemplateLines) {
      text_builder(template_lines[count]).add(filler_tag).add("{align:L} \n");
      ++count;
    }
  }

  g_render.align_count = 0;
  start_pass(MODE_MEASURE);
  for (int i = 0; i < count; ++i) render_line(template_lines[i], info);

  start_pass(MODE_PRINT);
  for (int i = 0; i < count; ++i) render_line(template_lines[i], info);
}

}  // namespace tessaview
