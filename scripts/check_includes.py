#!/usr/bin/env python3
"""Checks every quoted #include against the map of rooms in ARCHITECTURE.md.

The map is the tables of the section "Rooms and what they may include" of
ARCHITECTURE.md and of the documents in MAP_DOCUMENTS (the host side's
libraries keep their rows beside their code): a table whose first column
is "library" names libraries and the libraries each may include; a table
whose first column is "room" names the rooms of one library and the rooms
each may include; an entry has one row in all of them. Rooms are folders
("scene3d/", "scene3d/lights/"), never single files: a file belongs to the
most specific room that holds it, and to the most specific library (a
library's folder may hold another library's). What a room may include it
may include through others: the permission is transitive, and the map
itself must have no circle. In a library with rooms every room is a folder
of the tree, and every folder that holds library code is a room.

Library code keeps to both tables; tests, benchmarks and fuzz targets keep
to the library table only (a test may build its fixture from a higher room
of its own library).

With --folder-order it checks instead that the folders of each library's
code include each other in no circle, counted both ways: each folder as a
room of its own, and each top-level folder of the library with all the
folders inside it as one floor. It prints each library's folders and then
its floors from the bottom up: a folder's level is the length of the
longest chain of folders it includes.

Usage: check_includes.py [--root DIR] [--folder-order]
Exits 1 and prints each include that runs against the map, or a fault of
the map itself, or each circle of folders.
"""
import argparse
import os
import re
import sys

SECTION = "## Rooms and what they may include"
# The documents whose section of that title holds rows of the map, after
# ARCHITECTURE.md; a document that is missing adds none.
MAP_DOCUMENTS = ("ARCHITECTURE.md", "hostlink/README.md", "hostsdk/README.md")
SOURCES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CELL_NAME = re.compile(r"`([^`]+)`")
NOT_LIBRARY_CODE = ("tests", "benchmarks")


def read_map(root):
    """The library table and the room tables of every map document:
    {entry: set of entries}."""
    libraries, rooms = {}, {}
    for name in MAP_DOCUMENTS:
        path = os.path.join(root, name)
        if os.path.exists(path):
            read_map_document(path, libraries, rooms)
    if not libraries or not rooms:
        raise SystemExit(f"{os.path.join(root, MAP_DOCUMENTS[0])}: no map of libraries and rooms "
                         f"in '{SECTION}'")
    return libraries, rooms


def read_map_document(architecture, libraries, rooms):
    """Adds the rows of one document's section to the tables."""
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
            if table is rooms and not names[0].endswith("/"):
                raise SystemExit(f"{architecture}: a room is a folder, not a single file: {names[0]}")
            if names[0] in table:
                raise SystemExit(f"{architecture}: a second row of the map for {names[0]}")
            table[names[0]] = set(CELL_NAME.findall(cells[-1]))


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
    """The most specific entry (folder) holding a repository path, or None."""
    best = None
    for entry in entries:
        if path.startswith(entry) and (best is None or len(entry) > len(best)):
            best = entry
    return best


def is_library_code(path):
    return not any(part in NOT_LIBRARY_CODE for part in path.split("/")[:-1])


def library_files(root, libraries):
    """(library, path, full path) of every source, by its most specific library."""
    for library in sorted(libraries):
        top = os.path.join(root, library)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                if owner(path, libraries) == library:
                    yield library, path, full


def includes(full):
    """(line number, target) of each quoted include of a file."""
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def folder_of(path):
    return os.path.dirname(path) + "/"


def map_faults(root, libraries, rooms):
    """Rooms that are no folder of the tree, and folders of library code that
    are no room, in the libraries that have rooms."""
    faults = [f"map: room {room} is no folder of the tree"
              for room in sorted(rooms) if not os.path.isdir(os.path.join(root, room))]
    with_rooms = {owner(room, libraries) for room in rooms}
    unmapped = set()
    for library, path, _ in library_files(root, libraries):
        if library in with_rooms and is_library_code(path) and folder_of(path) not in rooms:
            unmapped.add(folder_of(path))
    faults += [f"map: folder {folder} holds library code but is no room of the map"
               for folder in sorted(unmapped)]
    return faults


def check(root):
    libraries, rooms = read_map(root)
    library_reach = closure(libraries, "library")
    room_reach = closure(rooms, "room")
    faults = map_faults(root, libraries, rooms)
    for library, path, full in library_files(root, libraries):
        here_room = owner(path, rooms)
        for number, target in includes(full):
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
                faults.append(f"{where}: room {here_room} may not include room {there_room}")
    return faults


def top_folder(library, path):
    """The top-level folder of the library that holds a path (the library's
    own folder for its files at the top)."""
    rest = path[len(library):].split("/")
    return library + (rest[0] + "/" if len(rest) > 1 else "")


def folder_graphs(root, libraries, floors=False):
    """Per library, each folder of its code (each top-level folder, with
    floors) with the folders it includes, each edge with one include that
    makes it: {library: {folder: {folder: where}}}."""
    def folder(library, path):
        return top_folder(library, path) if floors else folder_of(path)

    graphs = {}
    for library, path, full in library_files(root, libraries):
        if not is_library_code(path):
            continue
        graph = graphs.setdefault(library, {})
        here = folder(library, path)
        edges = graph.setdefault(here, {})
        for number, target in includes(full):
            if owner(target, libraries) != library:
                continue
            there = folder(library, target)
            if there == here:
                continue
            if os.path.isfile(os.path.join(root, target)):
                edges.setdefault(there, f"{path}:{number} includes {target}")
                graph.setdefault(there, {})
    return graphs


def folder_levels(graph):
    """Each folder's level, or else the first circle found (a list of folders)."""
    levels, visiting = {}, []

    def visit(folder):
        if folder in levels:
            return None
        if folder in visiting:
            return visiting[visiting.index(folder):] + [folder]
        visiting.append(folder)
        for target in sorted(graph[folder]):
            circle = visit(target)
            if circle:
                return circle
        visiting.pop()
        levels[folder] = 1 + max((levels[t] for t in graph[folder]), default=-1)
        return None

    for folder in sorted(graph):
        circle = visit(folder)
        if circle:
            return circle
    return levels


def folder_order(root):
    """The lines that show each library's folders and floors by level, and
    the circles."""
    libraries, _ = read_map(root)
    lines, faults = [], []
    for floors, what in ((False, "folders"), (True, "floors")):
        for library, graph in sorted(folder_graphs(root, libraries, floors).items()):
            lines_of_graph(library, graph, what, lines, faults)
    return lines, faults


def lines_of_graph(library, graph, what, lines, faults):
    """Adds the levels of one library's graph to the lines, or its circle to
    the faults."""
    levels = folder_levels(graph)
    if isinstance(levels, list):
        steps = [f"{a} -> {b} ({graph[a][b]})" for a, b in zip(levels, levels[1:])]
        faults.append(f"{library}: {what} in a circle: " + "; ".join(steps))
        return
    lines.append(f"{library} ({what})")
    for level in range(max(levels.values()) + 1):
        names = sorted(f[len(library):] or "./" for f, n in levels.items() if n == level)
        lines.append(f"  {level:2d}: {' '.join(names)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--folder-order", action="store_true",
                        help="check and print the order of each library's folders")
    args = parser.parse_args()
    if args.folder_order:
        lines, faults = folder_order(os.path.abspath(args.root))
        print("\n".join(lines))
        for fault in faults:
            print(fault)
        if faults:
            print(f"{len(faults)} library folder graph(s) with a circle", file=sys.stderr)
        return 1 if faults else 0
    faults = check(os.path.abspath(args.root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) run against the map in ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
