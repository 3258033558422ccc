#!/usr/bin/env python3
"""Roots every quoted include at the top of the tree.

A quoted include names its file from the tree's top ("scene3d/G3D_Object.h"),
never from the including file's folder ("G3D_Object.h", "../Foo.h"): a reader
and a grep find each include by one name. The script rewrites each quoted
include that names a file beside the including one (or through "..") and
not one from the top; with --check it changes nothing and prints each such
include, exiting 1 when there is any. Generated headers (the build's) and
third-party names are left alone: only a file the tree holds is rooted.
It runs again after a merge brings new files.

Usage: root_includes.py [--root DIR] [--check]
"""
import argparse
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')
SOURCES = (".h", ".cpp", ".c", ".hpp", ".inc")


def tracked(root):
    out = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True, text=True).stdout
    return [p for p in out.split("\n") if p.endswith(SOURCES)]


def rooted(root, path, name, files):
    """The rooted name of an include of `name` in `path`, or None when it
    is rooted already or names no file of the tree beside `path`."""
    if name in files:
        return None
    here = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
    return here if here in files else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    paths = tracked(root)
    files = set(paths)
    faults = 0
    for path in paths:
        full = os.path.join(root, path)
        with open(full, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().split("\n")
        changed = False
        for i, line in enumerate(lines):
            m = INCLUDE.match(line)
            if not m:
                continue
            new = rooted(root, path, m.group(2), files)
            if new:
                faults += 1
                if args.check:
                    print(f"{path}:{i + 1}: \"{m.group(2)}\" is named from its folder, not as \"{new}\"")
                else:
                    lines[i] = m.group(1) + new + m.group(3)
                    changed = True
        if changed:
            with open(full, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write("\n".join(lines))
    if not args.check:
        print(f"{faults} include(s) rooted")
    return 1 if args.check and faults else 0


if __name__ == "__main__":
    sys.exit(main())
