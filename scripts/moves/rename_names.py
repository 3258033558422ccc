#!/usr/bin/env python3
"""Renames file-level names listed in unity_renames.tsv, in whichever place
the file is (its old path, or its new one after apply_moves.py)."""
import os, re, sys
here = os.path.dirname(os.path.abspath(__file__))
root = sys.argv[1] if len(sys.argv) > 1 else "."
moves = dict(l.rstrip("\n").split("\t") for l in open(os.path.join(here, "moves.tsv"))
             if not l.startswith("#"))
for line in open(os.path.join(here, "unity_renames.tsv")):
    if line.startswith("#") or not line.strip():
        continue
    old, a, b = line.rstrip("\n").split("\t")
    path = old if os.path.exists(os.path.join(root, old)) else moves.get(old, old)
    full = os.path.join(root, path)
    text = open(full).read()
    new = re.sub(rf"\b{re.escape(a)}\b", b, text)
    if new != text:
        open(full, "w").write(new)
        print(f"{path}: {a} -> {b}")
