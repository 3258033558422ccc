#!/usr/bin/env python3
"""Updates cmake/suite-costs.txt, the own time of every GoogleTest suite
under the sanitizers, from the last CTest run of a build folder (its
Testing/Temporary/LastTest.log): the test command batches a program's
short suites by these times (cmake/TestSuitesList.cmake). Suites that did
not run keep their line.

    scripts/suite-costs.py [build folder]   (build-asan by default)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
COSTS = ROOT / "cmake" / "suite-costs.txt"
HEADER = """\
# The own time of each suite under the sanitizers, in milliseconds, as
# GoogleTest reports it: "<program>/<suite> <milliseconds>". The test
# command batches a program's short suites by it (cmake/TestSuitesList.cmake).
# Written by scripts/suite-costs.py from a run.
"""

TEST = re.compile(r"^\d+/\d+ Test: ([^/\s]+)/")
SUITE_TOTAL = re.compile(r"^\[----------\] \d+ tests? from (\S+) \((\d+) ms total\)$")


def measured(log):
    """The own time of each suite run, by "<program>/<suite>"."""
    times = {}
    program = None
    for line in log.read_text(errors="replace").splitlines():
        m = TEST.match(line)
        if m:
            program = m.group(1)
            continue
        if line.startswith("<end of output>"):
            program = None
            continue
        m = SUITE_TOTAL.match(line)
        if program and m:
            times[f"{program}/{m.group(1)}"] = int(m.group(2))
    return times


def listed():
    costs = {}
    if COSTS.exists():
        for line in COSTS.read_text().splitlines():
            if line and not line.startswith("#"):
                name, milliseconds = line.split()
                costs[name] = int(milliseconds)
    return costs


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build-asan")
    log = build / "Testing" / "Temporary" / "LastTest.log"
    if not log.exists():
        sys.exit(f"no CTest run in {build}")
    times = measured(log)
    costs = listed()
    costs.update(times)
    lines = [f"{name} {costs[name]}" for name in sorted(costs)]
    COSTS.write_text(HEADER + "\n".join(lines) + "\n")
    print(f"{len(times)} suites measured, {len(costs)} listed")


if __name__ == "__main__":
    main()
