#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tessaview developers
# SPDX-License-Identifier: MIT

"""What a whole run costs, template by template.

    bench/run_cost.py [path/to/tessaview]

Times, in one call, the default template, a template without any fact that
needs a command, and each command-backed fact alone. Each run of the program
is paired with its floor: a shell script that runs the commands that
template calls for one after another, each through `sh -c` as the program
runs it, or for the template without commands the program's start-up
(`tessaview help`). The pairs take
turns, case after case, so machine noise drifts over all of them alike; the
medians are taken over RUNS pairs (default 30). A run should cost its floor
and at most LIMIT_MS (default 1.5) more.

The commands are the machine's own, as a user's run would find them: where
a tool is missing, its shell fails at once, in the run and in the floor.
"""
import os
import shlex
import statistics
import sys
import tempfile
import time

FINDMNT = "findmnt -no FSTYPE / 2>/dev/null"
GPU = "cat /sys/class/drm/card*/device/uevent 2>/dev/null | grep DRIVER | head -n 1"
THEME = "gsettings get org.gnome.desktop.interface gtk-theme 2>/dev/null | tr -d \"'\""
FONT = "gsettings get org.gnome.desktop.interface font-name 2>/dev/null | tr -d \"'\""
DPKG_COUNT = "ls /var/lib/dpkg/info 2>/dev/null | grep -c '.list$'"
RPM_COUNT = " ; rpm -qa 2>/dev/null | wc -l"
RPM_DATABASES = [d + "/" + f for d in ("/var/lib/rpm", "/usr/lib/sysimage/rpm")
                 for f in ("rpmdb.sqlite", "Packages", "Packages.db")]
NIX_COUNT = "nix-store --query --requisites /run/current-system/sw 2>/dev/null | wc -l"
WIFI = "iwgetid -r 2>/dev/null"
IP_PUBLIC = "curl -q -s --max-time 2 https://api.ipify.org 2>/dev/null"


def entries(path, kind, skipped=()):
    """The names in a database directory that are packages: entries of
    `kind` ("dir" or "file", links not followed), not hidden, nor starting
    with one of `skipped`."""
    try:
        with os.scandir(path) as listing:
            return [e.name for e in listing
                    if not e.name.startswith((".", *skipped))
                    and (e.is_dir(follow_symlinks=False) if kind == "dir"
                         else e.is_file(follow_symlinks=False))]
    except OSError:
        return []


def holds(path, needle):
    try:
        with open(path, "rb") as db:
            return needle in db.read(64 << 20)
    except OSError:
        return False


def has_native_packages():
    # The databases the program reads itself where there is no dpkg, rpm or
    # pacman one: apk, xbps, Portage, pkgtools, eopkg, Guix. A rough test
    # (one package in it) is enough to know that no command runs.
    portage = any(entries(os.path.join("/var/db/pkg", c), "dir", ("-MERGING-",))
                  for c in entries("/var/db/pkg", "dir"))
    return (holds("/lib/apk/db/installed", b"P:")
            or holds("/usr/lib/apk/db/installed", b"P:")
            or holds("/var/db/xbps/pkgdb-0.38.plist", b"<key>pkgver</key>")
            or portage
            or entries("/var/lib/pkgtools/packages", "file")
            or entries("/var/log/packages", "file")
            or entries("/var/lib/eopkg/package", "dir")
            or holds("/run/current-system/profile/manifest", b'(("'))


def package_commands():
    # A pacman database with packages in it is counted in the program,
    # without a command; rpm runs only where the system keeps its database.
    # Without dpkg's and rpm's, the system's own database is counted in the
    # program, and NixOS's through nix-store.
    try:
        if any(not e.startswith(".") for e in os.listdir("/var/lib/pacman/local")):
            return []
    except OSError:
        pass
    has_rpm = any(os.path.isfile(p) for p in RPM_DATABASES)
    if not has_rpm and not os.path.isdir("/var/lib/dpkg/info"):
        if has_native_packages():
            return []
        if os.path.exists("/run/current-system/sw"):
            return [NIX_COUNT]
    return [DPKG_COUNT + (RPM_COUNT if has_rpm else "")]


def cases():
    every = [FINDMNT, GPU, THEME, FONT, *package_commands(), WIFI, IP_PUBLIC]
    return [
        ("default template", None, every),
        ("no command-backed fact", "{user}@{host} {os} {kernel} {uptime} {ram}\n", None),
        ("{disk_fs}", "{disk_fs}\n", [FINDMNT]),
        ("{gpu}", "{gpu}\n", [GPU]),
        ("{theme}", "{theme}\n", [THEME]),
        ("{font}", "{font}\n", [FONT]),
        ("{packages}", "{packages}\n", package_commands()),
        ("{wifi}", "{wifi}\n", [WIFI]),
        ("{ip_public}", "{ip_public}\n", [IP_PUBLIC]),
    ]


QUIET = [
    (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
    (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
    (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0),
]


def run(argv, cwd):
    """Seconds from spawn to exit of one program."""
    os.chdir(cwd)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=QUIET)
    os.waitpid(pid, 0)
    return time.perf_counter() - start




def main():
    binary = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/tessaview")
    runs = int(os.environ.get("RUNS", "30"))
    limit = float(os.environ.get("LIMIT_MS", "1.5"))
    warmup = 3
    with tempfile.TemporaryDirectory() as work:
        plans = []
        for index, (name, template, commands) in enumerate(cases()):
            cwd = os.path.join(work, str(index))
            os.mkdir(cwd)
            if template is None:
                # A first run writes the default template; the timed runs read it.
                run([binary], cwd)
            else:
                with open(os.path.join(cwd, "tessaview.conf"), "w") as conf:
                    conf.write(template)
            if commands is None:
                floor = [binary, "help"]
            else:
                # One process that starts each command through sh -c and
                # waits for it, as the program itself is one.
                with open(os.path.join(cwd, "floor.sh"), "w") as script:
                    script.writelines(f"sh -c {shlex.quote(c)} >/dev/null\n" for c in commands)
                floor = ["/bin/sh", os.path.join(cwd, "floor.sh")]
            plans.append((name, cwd, commands, floor, [], []))

        # What any run pays before its own work: the program's start-up, and
        # that of a process doing nothing, which the floors do not hold.
        startup_times, bare_times = [], []
        for i in range(warmup + runs):
            startup, bare = run([binary, "help"], work), run(["/bin/true"], work)
            if i >= warmup:
                startup_times.append(startup)
                bare_times.append(bare)
            for name, cwd, commands, floor, program_times, floor_times in plans:
                # Who goes first alternates, so neither always finds the
                # caches warmer.
                if i % 2 == 0:
                    program, ground = run([binary], cwd), run(floor, cwd)
                else:
                    ground = run(floor, cwd)
                    program = run([binary], cwd)
                if i >= warmup:
                    program_times.append(program)
                    floor_times.append(ground)

    ms = lambda seconds: seconds * 1000
    print(f"medians of {runs} paired runs per template; over = median of the paired differences")
    print(f"start-up (tessaview help): {ms(statistics.median(startup_times)):.2f} ms;"
          f" a process doing nothing (/bin/true): {ms(statistics.median(bare_times)):.2f} ms\n")
    print(f"{'template':<24} {'tessaview':>10} {'floor':>10} {'over':>8}  floor is")
    failed = False
    for name, _, commands, _, program_times, floor_times in plans:
        over = statistics.median(p - f for p, f in zip(program_times, floor_times))
        within = ms(over) <= limit
        failed |= not within
        if commands is None:
            what = "start-up (tessaview help)"
        else:
            what = f"sh running {len(commands)} command(s) through sh -c"
        print(f"{name:<24} {ms(statistics.median(program_times)):>7.2f} ms"
              f" {ms(statistics.median(floor_times)):>7.2f} ms {ms(over):>+6.2f} ms"
              f"  {what}{'' if within else f'  OVER {limit} ms'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
