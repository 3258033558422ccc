#!/usr/bin/env python3
"""Writes the forward headers of the scene and application libraries and makes
their headers use them.

`scene3d/module/Forward.h` and `app/module/Forward.h` declare, once each, the library's
classes that headers name without their definitions: each class or struct
that the library's own headers define at file level (templates and classes
inside namespaces or other classes left out) and that a header declares by
hand or the forward header already declares, with the key the definition
uses. Every header under `scene3d/` and `app/` then loses its hand-written
file-level declarations of those classes (`class X;`) and includes the
forward header instead: a header of `scene3d/` the scene library's, a header
of `app/` either. Declarations of other libraries' classes stay as they are.
Only names that headers need are declared, so that a file's own names (a
helper `Cube()` in a test) meet no class they never asked for.

Run it again after headers change: it is idempotent, and clang-format is run
on the headers it changes. With --check it changes nothing and exits 1 when
a run would change something.

Usage: forward_headers.py [--root DIR] [--check]
"""
import argparse
import os
import re
import subprocess
import sys

# Each library with the libraries whose forward headers its headers use.
LIBRARIES = {"scene3d": ["scene3d"], "app": ["scene3d", "app"]}
TITLES = {"scene3d": "the scene library", "app": "the application library"}
# Each library's forward header, in the room of its module.
FORWARD = {"scene3d": "scene3d/module/Forward.h", "app": "app/module/Forward.h"}
NOT_LIBRARY_CODE = ("tests", "benchmarks")

DEFINITION = re.compile(r"^(class|struct)\s+(\w+)(?:\s+final)?\s*(?::(?!:)|\{|$)")
DECLARATION = re.compile(r"^(class|struct)\s+(\w+);\s*$")
QUOTED_INCLUDE = re.compile(r'^#\s*include\s*"([^"]+)"')


def headers(root, library):
    """Repository paths of the headers under a library's folder."""
    top = os.path.join(root, library)
    for folder, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if not d.startswith("build") and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(".h"):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def is_library_code(path):
    return not any(part in NOT_LIBRARY_CODE for part in path.split("/")[:-1])


def code_of(line):
    """The line without its comment and with its literals emptied."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return re.sub(r"//.*", "", line)


def file_level(lines):
    """(index, line) of each line that begins at file level: outside every
    brace, not the line after a template head, not in a block comment."""
    depth, previous, in_comment = 0, "", False
    for index, line in enumerate(lines):
        code = code_of(line)
        if in_comment:
            if "*/" not in code:
                continue
            code = code.split("*/", 1)[1]
            in_comment = False
        if "/*" in code:
            head, tail = code.split("/*", 1)
            in_comment = "*/" not in tail
            code = head + (tail.split("*/", 1)[1] if not in_comment else "")
        if depth == 0 and not previous.startswith("template"):
            yield index, code
        depth += code.count("{") - code.count("}")
        if code.strip():
            previous = code.strip()


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read().split("\n")


def classes(root, library):
    """{name: key} of the classes the library's own headers define."""
    found = {}
    for path in headers(root, library):
        if not is_library_code(path) or path == FORWARD[library]:
            continue
        for _, code in file_level(read(root, path)):
            m = DEFINITION.match(code)
            if m:
                found.setdefault(m.group(2), m.group(1))
    return found


def declared_by_hand(root, library):
    """Names of the file-level class declarations of a library's headers."""
    names = set()
    for path in headers(root, library):
        for _, code in file_level(read(root, path)):
            m = DECLARATION.match(code)
            if m:
                names.add(m.group(2))
    return names


def forward_header(library, found):
    lines = [
        f"// The classes of {TITLES[library]}, declared once for the headers that",
        "// name them without their definitions (scripts/forward_headers.py writes",
        "// this file).",
        "#pragma once",
        "",
    ]
    lines += [f"{found[name]} {name};" for name in sorted(found)]
    return "\n".join(lines) + "\n"


def insert_include(lines, include):
    """The lines with `#include "include"` in the first block of quoted
    includes, or in a block of its own after `#pragma once`."""
    directive = f'#include "{include}"'
    for index, line in enumerate(lines):
        if QUOTED_INCLUDE.match(line):
            return lines[:index] + [directive] + lines[index:]
    for index, line in enumerate(lines):
        if line.strip() == "#pragma once":
            return lines[: index + 1] + ["", directive] + lines[index + 1 :]
    raise SystemExit(f"no #pragma once to place {include} after")


def rewritten(lines, path, declared):
    """The header's lines with its declarations of the classes in `declared`
    ({name: forward header}) replaced by includes of their forward headers."""
    drop, needed = set(), set()
    for index, code in file_level(lines):
        m = DECLARATION.match(code)
        if m and m.group(2) in declared:
            drop.add(index)
            needed.add(declared[m.group(2)])
    present = {m.group(1) for m in map(QUOTED_INCLUDE.match, lines) if m}
    if not drop:
        return lines
    out = []
    for index, line in enumerate(lines):
        if index in drop:
            continue
        # A blank line left between two blank lines or after another goes.
        if not line.strip() and out and not out[-1].strip() and index - 1 in drop:
            continue
        out.append(line)
    for include in sorted(needed - present):
        if include != path:
            out = insert_include(out, include)
    return out


def run(root, check):
    defined = {library: classes(root, library) for library in LIBRARIES}
    named = set()
    for library in LIBRARIES:
        named |= declared_by_hand(root, library)
        full = os.path.join(root, FORWARD[library])
        if os.path.exists(full):
            named |= {m.group(2) for m in map(DECLARATION.match, read(root, full)) if m}
    # A class goes to the forward header of the lowest library defining it.
    found, taken = {}, set()
    for library in LIBRARIES:
        found[library] = {n: k for n, k in defined[library].items() if n in named and n not in taken}
        taken |= set(found[library])
    changed = []
    for library in LIBRARIES:
        path = FORWARD[library]
        text = forward_header(library, found[library])
        full = os.path.join(root, path)
        old = open(full, encoding="utf-8").read() if os.path.exists(full) else None
        if old != text:
            changed.append(path)
            if not check:
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
    headers_changed = []
    for library, uses in LIBRARIES.items():
        declared = {}
        for used in uses:
            for name in found[used]:
                declared.setdefault(name, FORWARD[used])
        for path in headers(root, library):
            if path in FORWARD.values():
                continue
            lines = read(root, path)
            new = rewritten(lines, path, declared)
            if new != lines:
                headers_changed.append(path)
                if not check:
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write("\n".join(new))
    if headers_changed and not check:
        subprocess.run(["clang-format-14", "-i"] + headers_changed, cwd=root, check=True)
    return changed + headers_changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", action="store_true", help="change nothing; exit 1 if a run would")
    args = parser.parse_args()
    changed = run(os.path.abspath(args.root), args.check)
    for path in changed:
        print(("would change " if args.check else "changed ") + path)
    if args.check and changed:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
