#!/usr/bin/env python3
"""Leaves a plug-in's static initialisers to LoadLibrary.

The system loader runs a library's initialisers inside dlopen, where an
exception cannot be caught without leaving the loader's lock taken. This
renames the plug-in's DT_INIT_ARRAY and DT_INIT_ARRAYSZ entries to tags of
our own, which the system loader ignores; LoadLibrary runs the array after
dlopen has returned and refuses the plug-in when an initialiser throws.

Usage: mrvdeferinit.py <plug-in file>   (running it twice changes nothing)
"""
import struct
import sys

DT_NULL = 0
DT_INIT_ARRAY = 25
DT_INIT_ARRAYSZ = 27
PT_DYNAMIC = 2
# Must match platform/src/module.cpp.
MRV_DT_INIT_ARRAY = 0x6D727600
MRV_DT_INIT_ARRAYSZ = 0x6D727601


def main(path):
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        if data[:4] != b"\x7fELF":
            sys.exit(f"{path}: not an ELF file")
        wide = data[4] == 2
        order = "<" if data[5] == 1 else ">"
        if wide:
            phoff, = struct.unpack_from(order + "Q", data, 0x20)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 0x36)
            phdr = order + "IIQQQQQQ"  # type flags offset vaddr paddr filesz memsz align
            dyn = order + "qQ"
        else:
            phoff, = struct.unpack_from(order + "I", data, 0x1C)
            phentsize, phnum = struct.unpack_from(order + "HH", data, 0x2A)
            phdr = order + "IIIIIIII"  # type offset vaddr paddr filesz memsz flags align
            dyn = order + "iI"
        changed = False
        for i in range(phnum):
            fields = struct.unpack_from(phdr, data, phoff + i * phentsize)
            if fields[0] != PT_DYNAMIC:
                continue
            offset, size = (fields[2], fields[5]) if wide else (fields[1], fields[4])
            step = struct.calcsize(dyn)
            for at in range(offset, offset + size - step + 1, step):
                tag, value = struct.unpack_from(dyn, data, at)
                if tag == DT_NULL:
                    break
                if tag in (DT_INIT_ARRAY, DT_INIT_ARRAYSZ):
                    new = MRV_DT_INIT_ARRAY if tag == DT_INIT_ARRAY else MRV_DT_INIT_ARRAYSZ
                    struct.pack_into(dyn, data, at, new, value)
                    changed = True
        if changed:
            f.seek(0)
            f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
