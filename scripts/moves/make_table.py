#!/usr/bin/env python3
"""Writes moves.tsv from the plans (app.plan, gui.plan, scene3d.plan) over a
checkout of main. A plan line is `new folder: stems`, library-relative; a stem
moves its .h and .cpp (and <folder>/tests/<Stem>Tests.cpp when there is one);
a path with an extension moves that file only (`path>Name.cpp` renames it). `=: stems` marks files that
stay in a folder the table splits. Run once; the table is what
apply_moves.py reads.

Usage: make_table.py ROOT > moves.tsv
"""
import os, sys
root = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
out = []
for lib in ("scene3d", "gui", "app"):
    for line in open(os.path.join(here, lib + ".plan")):
        line = line.split("#")[0].strip()
        if not line:
            continue
        folder, stems = line.split(":", 1)
        folder = folder.strip()
        for s in stems.split():
            rename = None
            if ">" in s:
                s, rename = s.split(">")
            src = f"{lib}/{s}"
            if os.path.splitext(s)[1]:
                files = [src]
            else:
                files = [src + e for e in (".h", ".cpp") if os.path.exists(os.path.join(root, src + e))]
                d, stem = os.path.split(src)
                t = f"{d}/tests/{stem}Tests.cpp"
                if os.path.exists(os.path.join(root, t)):
                    files.append(t)
            if not files:
                print(f"# nothing for {src}", file=sys.stderr)
            for f in files:
                if folder == "=":
                    out.append(f"{f}\t=")
                    continue
                name = rename or os.path.basename(f)
                sub = "tests/" if "/tests/" in f and not folder.endswith(("tests/", "benchmarks/")) else ""
                new = f"{lib}/{folder}{sub}{name}"
                if new != f:
                    out.append(f"{f}\t{new}")
# Every other file of a folder the table splits stays: listed, so that a
# file added there later is reported as not placed.
moved = {l.split("\t")[0] for l in out if not l.endswith("\t=")}
split = {os.path.dirname(f) for f in moved}
for d in sorted(split):
    for name in sorted(os.listdir(os.path.join(root, d))):
        f = f"{d}/{name}"
        if os.path.isfile(os.path.join(root, f)) and f not in moved:
            out.append(f"{f}\t=")
seen, table = set(), []
for l in out:
    if l.split("\t")[0] not in seen:
        seen.add(l.split("\t")[0])
        table.append(l)
print("# old path\tnew path ('=': stays in a folder the table splits)")
print("\n".join(table))
