#!/usr/bin/env python3
"""Links a plug-in with its own C++ symbols kept out of its dynamic table.

Run in front of the link command (the RULE_LAUNCH_LINK of a plug-in). A
plug-in is loaded into a scope of its own, so nothing outside it binds to
the functions, vtables and type information its own sources define; left
exported, each of the loader's relocations of them is a look-up through
every library of the program before the plug-in itself. This makes those
symbols local, so that their relocations are relative and need no look-up.

Kept exported, so that every binding stays what it was:
- unmangled names (the entry points looked up by name, the module handle);
- what the plug-in's objects define weakly or as unique (the inline code,
  templates and static data of the libraries' headers), which the
  libraries' own copies must go on answering for;
- any name that a shared object on the link line, or the standard C and
  C++ libraries, define too.

Usage: mrvlocalsyms.py <link command...>
"""
import os
import subprocess
import sys

# nm's letters of strong definitions in text, data, read-only data and bss.
STRONG = set("TDBRGS")


def expand(args):
    """The link command's words with response files read in."""
    out = []
    for a in args:
        if a.startswith("@") and os.path.isfile(a[1:]):
            with open(a[1:]) as f:
                out.extend(f.read().split())
        else:
            out.append(a)
    return out


def nm(paths, dynamic):
    if not paths:
        return []
    cmd = ["nm", "-P", "--defined-only"] + (["-D"] if dynamic else []) + paths
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return [line.split() for line in run.stdout.splitlines()]


def system_libraries(compiler):
    paths = []
    for name in ("libstdc++.so", "libc.so.6", "libm.so.6", "libgcc_s.so.1"):
        run = subprocess.run([compiler, "-print-file-name=" + name], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        path = os.path.realpath(run.stdout.strip())
        if os.path.isfile(path):
            paths.append(path)
    return paths


def own_symbols(words, output):
    objects = [w for w in words if w.endswith(".o") and os.path.isfile(w)]
    shared = [w for w in words if (w.endswith((".so", ".mxm", ".mxi", ".abe")) or ".so." in w)
              and not w.startswith("-") and w != output and os.path.isfile(w)]
    shared += system_libraries(words[0])
    elsewhere = {f[0] for f in nm(shared, True) if len(f) >= 2}
    strong, other = set(), set()
    for f in nm(objects, False):
        if len(f) < 2 or f[0].endswith(":"):
            continue
        (strong if f[1] in STRONG else other).add(f[0])
    return sorted(s for s in strong - other - elsewhere if s.startswith("_Z"))


def main(args):
    if not args:
        sys.exit("usage: mrvlocalsyms.py <link command...>")
    words = expand(args)
    if "-o" not in words or words.index("-o") + 1 >= len(words):
        return subprocess.call(args)
    output = words[words.index("-o") + 1]
    local = own_symbols(words, output)
    if local:
        objects = [w for w in words if w.endswith(".o")]
        folder = os.path.dirname(objects[0]) if objects else os.path.dirname(output)
        script = os.path.join(folder or ".", os.path.basename(output) + ".local.map")
        with open(script, "w") as f:
            f.write("{\nlocal:\n")
            f.writelines("  %s;\n" % s for s in local)
            f.write("};\n")
        args = list(args) + ["-Wl,--version-script=" + os.path.abspath(script)]
    return subprocess.call(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
