// SPDX-FileCopyrightText: 2026 The Tessaview developers
// SPDX-License-Identifier: MIT

#include "app/default_template.h"

namespace tessaview {

// The fact lines share one shape: logo column, the label anchor L, a
// yellow label, then the value anchor V, so labels and values each start in
// one column. The first two lines and the colour bar start at anchor L too.
const std::string_view kDefaultTemplate =
    "{reset}{align:L}{bold}{user}{reset}@{bold}{host}{reset}\n"
    "{align:L}-----------------------------\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}OS{reset}: {align:V}{os}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Host{reset}: {align:V}{host_model}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Kernel{reset}: {align:V}{kernel} {arch}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Uptime{reset}: {align:V}{uptime}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Packages{reset}: {align:V}{packages}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Shell{reset}: {align:V}{shell}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DE/WM{reset}: {align:V}{de} ({wm})\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Display{reset}: "
    "{align:V}{display_server}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Terminal{reset}: {align:V}{term}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}CPU{reset}: "
    "{align:V}{cpu} ({cores}) @ {cpu_max_freq}MHz\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:gpu}{fg:255,255,0}GPU{reset}: "
    "{align:V}{gpu}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Memory{reset}: "
    "{align:V}{ram:gb} ({ram:%})\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:swap}{fg:255,255,0}Swap{reset}: "
    "{align:V}{swap:gb} ({swap:%}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Disk{reset}: "
    "{align:V}{disk:gb} ({disk:%}) - {disk_fs}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Theme{reset}: {align:V}{theme}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Font{reset}: {align:V}{font}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Locale{reset}: {align:V}{locale}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:laptop}{fg:255,255,0}Battery{reset}: "
    "{align:V}{battery} ({bat_status}){endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Date{reset}: {align:V}{date} {time}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Local IP{reset}: {align:V}{ip_local}\n"
    "{fg:0,255,255}  {logo}      {align:L}{if:wifi}{fg:255,255,0}Wifi{reset}: "
    "{align:V}{wifi}{endif}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}Public IP{reset}: {align:V}{ip_public}\n"
    "{fg:0,255,255}  {logo}      {align:L}{fg:255,255,0}DNS{reset}: {align:V}{dns}\n"
    "\n"
    "{align:L}{fg:0,255,0}\u2588\u2588\u2588{fg:255,255,0}\u2588\u2588\u2588"
    "{fg:255,0,255}\u2588\u2588\u2588{fg:0,255,255}\u2588\u2588\u2588{reset}\n";

}  // namespace tessaview
