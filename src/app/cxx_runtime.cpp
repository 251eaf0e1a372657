// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

// The one entry of the C++ runtime library that the standard headers call
// from code the program uses, defined here so that the program links the C
// library alone at any optimisation: without it (a packaging's build type
// None builds at -O0) std::string_view's checked members keep their call,
// which an optimised build proves unreachable, and bring in libstdc++.so.
#include <cstdlib>
#include <string_view>

namespace std {

// A position past the end of a text: the program checks every position
// it uses before using it, so reaching this is a fault of its own, and the
// run stops where it is rather than going on with a wrong text.
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std
