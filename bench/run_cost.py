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

The commands are the program's own, as a run on this machine would start
them: `tessaview-facts --commands` (built with the tests, beside the program,
or named by TESSAVIEW_FACTS) runs each command-backed probe of the program's
library once and prints its fact's name and the commands it ran, so the
package rules (which databases are counted without a command, when rpm is
asked) are the program's. Where a tool is missing, its shell fails at once,
in the run and in the floor.
"""
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


def command_backed_facts(binary):
    """[(names, commands)] for each command-backed fact, in the program's order."""
    facts_program = os.environ.get("TESSAVIEW_FACTS") or os.path.join(
        os.path.dirname(binary), "tessaview-facts")
    listing = subprocess.run([facts_program, "--commands"], cwd="/", check=True,
                             stdout=subprocess.PIPE, text=True).stdout
    facts = []
    for line in listing.splitlines():
        if line.startswith("\t"):
            facts[-1][1].append(line[1:])
        elif line:
            facts.append((line.split(), []))
    if not facts:
        sys.exit(f"{facts_program} --commands listed no command-backed fact")
    return facts


def cases(binary):
    facts = command_backed_facts(binary)
    every = [command for _, commands in facts for command in commands]
    return [
        ("default template", None, every),
        ("no command-backed fact", "{user}@{host} {os} {kernel} {uptime} {ram}\n", None),
        *((f"{{{names[0]}}}", f"{{{names[0]}}}\n", commands) for names, commands in facts),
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
        for index, (name, template, commands) in enumerate(cases(binary)):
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
