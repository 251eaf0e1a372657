#pragma once

#include <string_view>

namespace tessaview {

// The 37 lines that "help", "--help" and "-h" print.
extern const std::string_view kHelpText;

void print_usage();

}  // namespace tessaview
