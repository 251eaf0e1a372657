// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "app/help.h"

#include <cstdio>

namespace tessaview {

// The help is one text joined from adjacent literals, each carrying its own line break. Its length
// is taken up to the first null character, so none may appear inside. The variables, units and
// conditions are listed by hand, and nothing here ties them to what the renderer accepts: a tag
// added or renamed there has to be changed here too.
const std::string_view kHelpText =
    "Tessaview - Lightweight system info tool\n"
    "\n"
    "Usage: tessaview [options]\n"
    "\n"
    "Options:\n"
    "  help      Show this help message\n"
    "  (none)    Run tessaview with default or custom config\n"
    "\n"
    "Configuration:\n"
    "  A file named 'tessaview.conf' is generated on first run.\n"
    "  You can edit it to customize the output.\n"
    "\n"
    "Available Variables:\n"
    "  {logo} {small_logo} {user} {host} {os} {kernel} {uptime} {arch}\n"
    "  {shell} {cpu} {cores} {cpu_max_freq} {gpu} {de} {wm} {term}\n"
    "  {packages} {battery} {bat_status} {date} {time}\n"
    "  {ip_local} {ip_public} {dns} {wifi} {host_model}\n"
    "  {display_server} {theme} {font} {locale} {disk_fs}\n"
    "\n"
    "Variables with Units:\n"
    "  {ram:gb} {ram:mb} {ram:%}\n"
    "  {swap:gb} {swap:mb} {swap:%}\n"
    "  {disk:gb} {disk:mb} {disk:%}\n"
    "\n"
    "Formatting:\n"
    "  {align:id}     Align text to the max width of all 'id' tags\n"
    "  {fg:R,G,B}     Set foreground color (e.g. {fg:255,0,0})\n"
    "  {bg:R,G,B}     Set background color\n"
    "  {fg:red}       Named colors (red, green, blue, yellow, cyan, magenta, white, black)\n"
    "  {bold}         Bold text\n"
    "  {reset}        Reset formatting\n"
    "\n"
    "Conditionals:\n"
    "  {if:laptop} ... {endif}   Show only if battery exists\n"
    "  {if:gpu} ... {endif}      Show only if GPU exists\n"
    "  {if:swap} ... {endif}     Show only if swap is active\n"
    "  {if:wifi} ... {endif}     Show only if connected to wifi\n";

// Writes the text by its length and not as a printf format, since a tag such as {ram:%} holds a
// percent sign that would be read as a conversion. No line break is added; the text ends with its
// own.
void print_usage() { std::fwrite(kHelpText.data(), 1, kHelpText.size(), stdout); }

}  // namespace tessaview
