#!/usr/bin/env python3
"""Applies the moves of moves.tsv to a checkout of the repository.

For every line `old<TAB>new` of the table it:
  - moves the file with `git mv` (a file already at its new place is left);
  - rewrites every `#include "old"` to `#include "new"` across the whole
    tree (all libraries, plug-ins, tools, tests, benchmarks, fuzz targets,
    resource scripts);
  - rewrites the file's path in CMake files (paths relative to the CMake
    file's folder, or after ${PROJECT_SOURCE_DIR}/ or
    ${CMAKE_CURRENT_SOURCE_DIR}/) and adds each new folder that holds
    sources to the SUBFOLDERS of its library's mrv_folder_library;
  - rewrites every other mention of the path, with or without its
    extension, in documents, comments, scripts and CMake files;
  - lays the rewritten sources out with clang-format (the includes sorted).
A line `old<TAB>=` names a file that stays in a folder the table splits.

It is idempotent: run again, it changes nothing. At the end it reports every
file in a folder the table splits that the table does not name (a file
another branch added there since): place it by adding a line to the table
and run again.

Usage: apply_moves.py [--root DIR] [--table moves.tsv] [--dry-run]
"""
import argparse
import os
import re
import subprocess
import sys

SOURCES = (".h", ".cpp", ".c", ".cc", ".hpp", ".inl", ".rc", ".mm")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)
FORMAT = "clang-format-14"
MOVED_TABLE = "## Moved files"
TEXTS = (".md", ".h", ".cpp", ".py", ".sh", ".cmake", ".rc")
LIBRARY_CMAKE = {"scene3d": "scene3d/CMakeLists.txt", "app": "app/CMakeLists.txt",
                 "gui": "gui/CMakeLists.txt"}


def read_table(path):
    moves, stays = {}, set()
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        old, new = line.split("\t")
        if new == "=":
            stays.add(old)
        else:
            if old in moves and moves[old] != new:
                raise SystemExit(f"{path}:{number}: {old} moves twice")
            moves[old] = new
    return moves, stays


def tracked(root):
    out = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True,
                         text=True).stdout
    return [p for p in out.splitlines() if os.path.exists(os.path.join(root, p))]


def write_if_changed(full, text, original, dry, changed):
    if text != original:
        changed.append(full)
        if not dry:
            with open(full, "w", encoding="utf-8", newline="") as f:
                f.write(text)


def move_files(root, moves, dry):
    done = []
    for old, new in moves.items():
        src, dst = os.path.join(root, old), os.path.join(root, new)
        if os.path.exists(dst) and not os.path.exists(src):
            continue
        if not os.path.exists(src):
            print(f"not found, not moved: {old}", file=sys.stderr)
            continue
        if os.path.exists(dst):
            raise SystemExit(f"both {old} and {new} exist")
        done.append((old, new))
        if not dry:
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            subprocess.run(["git", "-C", root, "mv", old, new], check=True)
    return done


def rewrite_includes(root, files, moves, dry, changed):
    for path in files:
        if not path.endswith(SOURCES):
            continue
        full = os.path.join(root, path)
        text = open(full, encoding="utf-8", errors="surrogateescape").read()
        new = INCLUDE.sub(lambda m: m.group(1) + moves.get(m.group(2), m.group(2)) + m.group(3),
                          text)
        write_if_changed(full, new, text, dry, changed)


CMAKE_PATH = re.compile(r'(\$\{(?:PROJECT_SOURCE_DIR|CMAKE_CURRENT_SOURCE_DIR)\}/)?'
                        r'([A-Za-z0-9_./-]+\.(?:cpp|h|rc|c))\b')


def rewrite_cmake(root, files, moves, dry, changed):
    for path in files:
        name = os.path.basename(path)
        if name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        here = os.path.dirname(path)
        full = os.path.join(root, path)
        text = open(full, encoding="utf-8").read()

        def replace(m):
            prefix, rel = m.group(1) or "", m.group(2)
            if prefix.startswith("${PROJECT_SOURCE_DIR}"):
                return prefix + moves.get(rel, rel)
            repo = os.path.normpath(os.path.join(here, rel)).replace(os.sep, "/")
            if repo in moves:
                return prefix + os.path.relpath(moves[repo], here or ".").replace(os.sep, "/")
            return m.group(0)

        write_if_changed(full, CMAKE_PATH.sub(replace, text), text, dry, changed)


SUBFOLDERS = re.compile(r"(\n\s*)SUBFOLDERS((?:\s+(?!PUBLIC_DEPS|PRIVATE_DEPS|TESTS|BENCHMARKS)"
                        r"[A-Za-z0-9_/]+)+)")


def source_folder(new_path):
    """The library folder whose sources (or tests, benchmarks) a file is."""
    parts = new_path.split("/")
    while parts and parts[-2:-1] and parts[-2] in ("tests", "benchmarks"):
        parts = parts[:-2] + parts[-1:]
    return "/".join(parts[:-1])


def add_subfolders(root, moves, dry, changed):
    wanted = {}
    for old, new in moves.items():
        if not new.endswith(".cpp"):
            continue
        library = new.split("/")[0]
        if library not in LIBRARY_CMAKE:
            continue
        folder = source_folder(new)
        if folder == library:
            continue
        sub = folder[len(library) + 1:]
        after = source_folder(old)[len(library) + 1:]
        wanted.setdefault(library, {}).setdefault(sub, after)
    for library, subs in wanted.items():
        full = os.path.join(root, LIBRARY_CMAKE[library])
        text = open(full, encoding="utf-8").read()
        m = SUBFOLDERS.search(text)
        listed = m.group(2).split() if m else []
        front = 0
        for sub in subs:
            if sub in listed:
                continue
            after = subs[sub]
            # Sources keep their place in the library's link order: a new
            # folder follows the folder its first files came from (its
            # subfolders in the table's order); those from the library's own
            # folder come first, in the table's order.
            if after in listed:
                at = listed.index(after) + 1
                while at < len(listed) and listed[at].startswith(after + "/"):
                    at += 1
            else:
                at = front
                front += 1
            listed.insert(at, sub)
        lines, line = [], ""
        for word in listed:
            if len(line) + len(word) + 1 > 78:
                lines.append(line)
                line = ""
            line = f"{line} {word}" if line else word
        lines.append(line)
        if m:
            indent = m.group(1)
            body = ("\n" + " " * 13).join(lines)
            new_text = text[:m.start()] + f"{indent}SUBFOLDERS {body}" + text[m.end():]
        else:
            call = re.search(r"mrv_folder_library\((\w+) TESTS (\w+)", text)
            body = ("\n" + " " * 13).join(lines)
            new_text = text[:call.end()] + f"\n  SUBFOLDERS {body}" + text[call.end():]
        write_if_changed(full, new_text, text, dry, changed)


def rewrite_docs(root, files, moves, dry, changed):
    stems = {}
    for old, new in moves.items():
        stems[old] = new
        o, n = os.path.splitext(old)[0], os.path.splitext(new)[0]
        if os.path.basename(o) == os.path.basename(n):
            stems.setdefault(o, n)
    if not stems:
        return
    pattern = re.compile(r"(?<![\w/])(" + "|".join(
        re.escape(k) for k in sorted(stems, key=len, reverse=True)) + r")(?![\w])")
    docs = [p for p in files if p.endswith(TEXTS) or os.path.basename(p) == "CMakeLists.txt"]
    # A library's own documents also name its files from the library's folder.
    relative = {}
    for key, value in stems.items():
        top, rest = key.split("/", 1)
        if "/" in rest:
            relative.setdefault(top, {})[rest] = value.split("/", 1)[1]
    for path in docs:
        full = os.path.join(root, path)
        text = open(full, encoding="utf-8").read()
        # The table of moved files keeps the old paths.
        kept = text.find(MOVED_TABLE) if path == "ARCHITECTURE.md" else -1
        head, tail = (text[:kept], text[kept:]) if kept >= 0 else (text, "")
        end = tail.find("\n## ", len(MOVED_TABLE))
        if end < 0:
            end = tail.find("\n# ", len(MOVED_TABLE))
        table, rest = (tail[:end], tail[end:]) if end >= 0 else (tail, "")
        new = pattern.sub(lambda m: stems[m.group(1)], head) + table + \
            pattern.sub(lambda m: stems[m.group(1)], rest)
        top = path.split("/", 1)[0]
        if path.endswith(".md") and top in relative:
            names = relative[top]
            local = re.compile(r"(?<=[`( ])(" + "|".join(
                re.escape(k) for k in sorted(names, key=len, reverse=True)) + r")(?![\w/])")
            new = local.sub(lambda m: names[m.group(1)], new)
        write_if_changed(full, new, text, dry, changed)


def unplaced(root, moves, stays):
    folders = {os.path.dirname(p) for p in moves}
    known = set(moves) | stays | set(moves.values())
    left = []
    for folder in sorted(folders):
        full = os.path.join(root, folder)
        if not os.path.isdir(full):
            continue
        for name in sorted(os.listdir(full)):
            path = f"{folder}/{name}"
            if os.path.isfile(os.path.join(full, name)) and path not in known:
                left.append(path)
    return left


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("--table", default=os.path.join(here, "moves.tsv"))
    parser.add_argument("--dry-run", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    moves, stays = read_table(args.table)
    files = tracked(root)
    changed = []
    moved = move_files(root, moves, args.dry_run)
    files = tracked(root) if not args.dry_run else files
    rewrite_includes(root, files, moves, args.dry_run, changed)
    rewrite_cmake(root, files, moves, args.dry_run, changed)
    add_subfolders(root, moves, args.dry_run, changed)
    rewrite_docs(root, files, moves, args.dry_run, changed)
    # The rewritten includes take their sorted places, as check-format wants.
    sources = [p for p in changed if p.endswith((".h", ".cpp"))]
    if sources and not args.dry_run:
        for at in range(0, len(sources), 200):
            subprocess.run([FORMAT, "-i"] + sources[at:at + 200], check=True)
    print(f"{len(moved)} file(s) moved, {len(changed)} file(s) rewritten")
    left = unplaced(root, moves, stays)
    for path in left:
        print(f"not placed: {path} (in a folder the table splits; add it to the table)")
    return 2 if left else 0


if __name__ == "__main__":
    sys.exit(main())
