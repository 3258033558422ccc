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

With --guides it checks the libraries' guides instead: every README.md
inside a top-level folder of libraries is a map a reader takes in at once
(at most GUIDE_LINES lines, none over GUIDE_WIDTH characters); the
README.md of such a folder, the library's guide, has the sections of
GUIDE_SECTIONS; and every abbreviation in the opening
comment of a header is a term of a glossary: of a README.md of its folder
or of one above it, or of the map.

With --bases it checks that each base the map's "Where a new file goes"
names exists: a path in backticks is a file or folder of the tree, a name
in backticks a class or struct a header declares.

Usage: check_includes.py [--root DIR] [--folder-order | --guides | --bases]
Exits 1 and prints each include that runs against the map, or a fault of
the map itself, or each circle of folders, or each fault of a guide.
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
GUIDE = "README.md"
GUIDE_LINES = 150
GUIDE_WIDTH = 200
GUIDE_SECTIONS = ("## What each room holds", "## Where a new file goes",
                  "## How data crosses its rooms", "## Glossary")
GLOSSARY = "## Glossary"
WHERE_NEW_GOES = "## Where a new file goes"
# An abbreviation: a word of capitals (two at least) and digits, perhaps
# plural, standing alone in prose; names in backticks or quotes are names.
ABBREVIATION = re.compile(r"(?<![\w`'\"/.#-])([A-Z][A-Z0-9]*[A-Z][A-Z0-9]*)s?(?![\w`'\"/-]|\.\w)")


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


def guide_files(root, libraries):
    """(path, is a library's guide) of every README.md inside a library's
    top-level folder; the guide of that folder itself is the library's."""
    tops = sorted({library.split("/")[0] + "/" for library in libraries})
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            if GUIDE in files:
                path = os.path.relpath(os.path.join(folder, GUIDE), root).replace(os.sep, "/")
                yield path, folder_of(path) == top


def sections(path):
    """{title: [lines]} of a Markdown document's "## " sections."""
    out, title = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                title = line.strip()
                out[title] = []
            elif title:
                out[title].append(line.rstrip("\n"))
    return out


def glossary_terms(path):
    """The terms of a document's glossary: the first cell of each row of its
    table, split at commas and slashes."""
    terms = set()
    if not os.path.exists(path):
        return terms
    for line in sections(path).get(GLOSSARY, []):
        if not line.startswith("|"):
            continue
        cell = line.strip().strip("|").split("|")[0]
        for term in re.split(r"[,/]", cell):
            term = term.strip().strip("`*\"' ")
            if term and term != "term" and not set(term) <= set("-: "):
                terms.add(term)
    return terms


def opening_comment(full):
    """The text of a header's opening comment, names in backticks, quoted
    texts and indented examples left out."""
    lines = []
    with open(full, encoding="utf-8", errors="replace") as f:
        for line in f:
            text = line.strip()
            if text.startswith("//"):
                text = text.lstrip("/")
                if not text.startswith("   "):  # an example of code or a table
                    lines.append(text.strip())
            elif not text and not lines:
                continue
            else:
                break
    text = " ".join(lines)
    text = re.sub(r"`[^`]*`", " ", text)
    return re.sub(r'"[^"]*"', " ", text)


def abbreviations(text):
    return {m.group(1) for m in ABBREVIATION.finditer(text)}


def guide_faults(root):
    """Guides too long or too wide, libraries' guides without the map's
    sections, and abbreviations of opening comments no glossary holds."""
    libraries, _ = read_map(root)
    faults = []
    for path, own in guide_files(root, libraries):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if len(lines) > GUIDE_LINES:
            faults.append(f"{path}: {len(lines)} lines, more than {GUIDE_LINES}")
        for number, line in enumerate(lines, 1):
            if len(line) > GUIDE_WIDTH:
                faults.append(f"{path}:{number}: {len(line)} characters, more than {GUIDE_WIDTH}")
        if own:
            present = sections(os.path.join(root, path))
            faults += [f"{path}: no section '{title}'" for title in GUIDE_SECTIONS
                       if title not in present]
    shared = glossary_terms(os.path.join(root, MAP_DOCUMENTS[0]))
    terms_of = {}
    for library, path, full in library_files(root, libraries):
        if not path.endswith(".h"):
            continue
        guides = guides_above(root, folder_of(path))
        for guide in guides:
            if guide not in terms_of:
                terms_of[guide] = glossary_terms(os.path.join(root, guide))
        known = shared.union(*(terms_of[guide] for guide in guides))
        missing = abbreviations(opening_comment(full)) - known
        if missing:
            where = ", ".join(guides + [MAP_DOCUMENTS[0]])
            faults.append(f"{path}: opening comment uses {', '.join(sorted(missing))}, "
                          f"in no glossary ({where})")
    return faults


def guides_above(root, folder):
    """The README.md of a folder and of each folder above it, nearest first."""
    found = []
    while folder:
        if os.path.exists(os.path.join(root, folder, GUIDE)):
            found.append(folder + GUIDE)
        folder = os.path.dirname(folder.rstrip("/"))
        folder = folder + "/" if folder else ""
    return found


DECLARES = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(?:(?:class|struct)\s+(?:\w+\s+)?(\w+)\b(?!\s*;)"
                      r"|using\s+(\w+)\s*=)")


def base_faults(root):
    """Bases, files and build functions named in the map's "Where a new file
    goes" that the tree does not hold."""
    lines = sections(os.path.join(root, MAP_DOCUMENTS[0])).get(WHERE_NEW_GOES, [])
    if not lines:
        return [f"{MAP_DOCUMENTS[0]}: no section '{WHERE_NEW_GOES}'"]
    names = []
    for line in lines:
        names += CELL_NAME.findall(line)
    declared = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith(".h"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = DECLARES.match(line)
                        if m:
                            declared.add(m.group(1) or m.group(2))
            elif name.endswith(".cmake"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    declared |= set(re.findall(r"^function\((\w+)", f.read(), re.M))
    faults = []
    for name in names:
        if "/" in name or name.endswith((".h", ".cpp", ".md")):
            # a path; one with a placeholder ("plugins/<Name>/") names its
            # folder before the placeholder
            path = name.split("<")[0]
            if path and not os.path.exists(os.path.join(root, path)):
                faults.append(f"{MAP_DOCUMENTS[0]}: '{name}' is no file or folder of the tree")
        elif re.fullmatch(r"[A-Za-z_]\w*", name) and name not in declared:
            faults.append(f"{MAP_DOCUMENTS[0]}: base '{name}' is declared by no header")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    what = parser.add_mutually_exclusive_group()
    what.add_argument("--folder-order", action="store_true",
                      help="check and print the order of each library's folders")
    what.add_argument("--guides", action="store_true",
                      help="check the libraries' README.md files and their glossaries")
    what.add_argument("--bases", action="store_true",
                      help="check that the bases the map names exist")
    args = parser.parse_args()
    if args.guides or args.bases:
        root = os.path.abspath(args.root)
        faults = guide_faults(root) if args.guides else base_faults(root)
        for fault in faults:
            print(fault)
        return 1 if faults else 0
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
