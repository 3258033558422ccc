#!/usr/bin/env python3
"""Keeps MOVED-FILES.md pointing at today's paths.

Every row of its tables reads `old path` -> `new path` (`.*`: the header
and its source). A file that moved again is followed to where it is now,
so no row names a path that has moved since; a file that came back to
where it was drops out, its rows saying nothing.

Usage: moved_files.py [--root DIR] [--check | --add OLD NEW ... --section TITLE]
  (no option)  rewrites MOVED-FILES.md with each row resolved
  --check      exits 1 and prints each row that names a moved or missing path
  --add        adds rows (pairs of paths) under the section TITLE, made
               when it is not there, then resolves every row
"""
import argparse
import glob
import os
import re
import sys

DOCUMENT = "MOVED-FILES.md"
ROW = re.compile(r"^\| `([^`]+)` \| `([^`]+)` \|\s*$")
TABLE_HEAD = "| old path | new path |\n|---|---|\n"


def read(root):
    with open(os.path.join(root, DOCUMENT), encoding="utf-8") as f:
        return f.read().split("\n")


def final(path, later):
    """Where a path is now, through the moves made after it, in the order
    the document lists them."""
    for old, new in later:
        if path == old:
            path = new
    return path


def exists(root, path):
    if path.endswith(".*"):
        return bool(glob.glob(os.path.join(root, path[:-2]) + ".*"))
    return os.path.exists(os.path.join(root, path))


def resolved(lines):
    """The lines with each row's new path followed to today's, and rows of
    files back where they were left out."""
    rows = [(m.group(1), m.group(2)) for m in map(ROW.match, lines) if m]
    out, index = [], 0
    for line in lines:
        m = ROW.match(line)
        if not m:
            out.append(line)
            continue
        index += 1
        now = final(m.group(2), rows[index:])
        if now != m.group(1):
            out.append(f"| `{m.group(1)}` | `{now}` |")
    return out


def faults(root, lines):
    rows = [(m.group(1), m.group(2)) for m in map(ROW.match, lines) if m]
    found = []
    for index, (old, new) in enumerate(rows):
        now = final(new, rows[index + 1:])
        if now != new:
            found.append(f"{DOCUMENT}: `{old}` names `{new}`, which moved again to `{now}`")
        elif not exists(root, new):
            found.append(f"{DOCUMENT}: `{old}` names `{new}`, which is not in the tree")
    return found


def add(lines, pairs, title):
    text = "\n".join(lines)
    rows = "".join(f"| `{old}` | `{new}` |\n" for old, new in pairs
                   if f"| `{old}` | `{new}` |" not in text)
    heading = f"## {title}"
    if heading not in lines:
        text = text.rstrip("\n") + f"\n\n{heading}\n\n{TABLE_HEAD}{rows}"
    else:
        # the rows go at the end of that section's table
        start = lines.index(heading)
        end = start + 1
        while end < len(lines) and not lines[end].startswith("## "):
            end += 1
        while end > start and not lines[end - 1].startswith("|"):
            end -= 1
        text = "\n".join(lines[:end]) + "\n" + rows + "\n".join(lines[end:])
    return text.split("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--add", nargs="*", default=None)
    parser.add_argument("--section", default="Moved files")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    lines = read(root)
    if args.check:
        found = faults(root, lines)
        for fault in found:
            print(fault)
        return 1 if found else 0
    if args.add:
        if len(args.add) % 2:
            sys.exit("--add takes pairs of paths")
        lines = add(lines, list(zip(args.add[::2], args.add[1::2])), args.section)
    lines = resolved(lines)
    while len(lines) > 1 and lines[-1] == "" and lines[-2] == "":
        lines.pop()
    with open(os.path.join(root, DOCUMENT), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
