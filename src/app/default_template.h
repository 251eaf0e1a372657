#pragma once

#include <string_view>

namespace tessaview {

// The template written on a run that finds none.
extern const std::string_view kDefaultTemplate;

// Creates or empties the file at `path` and writes the default template.
// A file that cannot be created is left alone without a word.
void write_default_template(const char* path);

}  // namespace tessaview
