#!/usr/bin/env python3
"""Checks every quoted #include against the map of rooms in ARCHITECTURE.md.

The map is the tables of the section "Rooms and what they may include":
a table whose first column is "library" names libraries and the libraries
each may include; a table whose first column is "room" names the rooms of
one library and the rooms each may include. Rooms are folders ("scene3d/",
"scene3d/lights/") or files named without their extension
("scene3d/viewbase/ViewPortSettings", both its header and its source);
a file belongs to the most specific room that holds it, and to the most
specific library (a library's folder may hold another library's). What a room may
include it may include through others: the permission is transitive, and
the map itself must have no circle.

Library code keeps to both tables; tests, benchmarks and fuzz targets keep
to the library table only (a test may build its fixture from a higher room
of its own library).

Usage: check_includes.py [--root DIR]
Exits 1 and prints each include that runs against the map, or a fault of
the map itself.
"""
import argparse
import os
import re
import sys

SECTION = "## Rooms and what they may include"
SOURCES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CELL_NAME = re.compile(r"`([^`]+)`")
NOT_LIBRARY_CODE = ("tests", "benchmarks")


def read_map(architecture):
    """The library table and the room tables: {entry: set of entries}."""
    libraries, rooms = {}, {}
    in_section = False
    table = None
    with open(architecture, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_section = line.strip() == SECTION
                table = None
                continue
            if not in_section or not line.startswith("|"):
                table = None
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if cells[0] in ("library", "room"):
                table = libraries if cells[0] == "library" else rooms
                continue
            if table is None or set(cells[0]) <= set("-: "):
                continue
            names = CELL_NAME.findall(cells[0])
            if len(names) != 1:
                raise SystemExit(f"{architecture}: a map row names no single entry: {line.strip()}")
            table[names[0]] = set(CELL_NAME.findall(cells[-1]))
    if not libraries or not rooms:
        raise SystemExit(f"{architecture}: no map of libraries and rooms in '{SECTION}'")
    return libraries, rooms


def closure(graph, what):
    """Each entry with everything it may reach; a circle is a fault."""
    reach = {}
    for name in graph:
        for target in graph[name]:
            if target not in graph:
                raise SystemExit(f"map: {what} '{name}' may include '{target}', which is not in the map")
    visiting = set()

    def visit(name, path):
        if name in reach:
            return reach[name]
        if name in visiting:
            raise SystemExit(f"map: {what}s in a circle: {' -> '.join(path + [name])}")
        visiting.add(name)
        out = set()
        for target in graph[name]:
            out.add(target)
            out |= visit(target, path + [name])
        visiting.discard(name)
        reach[name] = out
        return out

    for name in graph:
        visit(name, [])
    return reach


def owner(path, entries):
    """The most specific entry holding a repository path, or None."""
    stem = os.path.splitext(path)[0]
    best = None
    for entry in entries:
        if entry.endswith("/"):
            if path.startswith(entry) and (best is None or len(entry) > len(best)):
                best = entry
        elif stem == entry:
            return entry
    return best


def is_library_code(path):
    return not any(part in NOT_LIBRARY_CODE for part in path.split("/")[:-1])


def check(root):
    libraries, rooms = read_map(os.path.join(root, "ARCHITECTURE.md"))
    library_reach = closure(libraries, "library")
    room_reach = closure(rooms, "room")
    faults = []
    for library in sorted(libraries):
        top = os.path.join(root, library)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                if owner(path, libraries) != library:
                    continue  # a library inside this one checks it
                here_room = owner(path, rooms)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        there = owner(target, libraries)
                        if there is None:
                            continue  # a header beside the file or of the system
                        where = f"{path}:{number}: includes {target}"
                        if there != library and there not in library_reach[library]:
                            faults.append(f"{where}: library {library} may not include {there}")
                            continue
                        if there != library or not is_library_code(path):
                            continue
                        there_room = owner(target, rooms)
                        if here_room is None or there_room is None or here_room == there_room:
                            continue
                        if there_room not in room_reach[here_room]:
                            faults.append(
                                f"{where}: room {here_room} may not include room {there_room}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    faults = check(os.path.abspath(args.root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) run against the map in ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
