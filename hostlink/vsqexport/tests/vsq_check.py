#!/usr/bin/env python3
"""A strict checker of VSQ text as the VSQ exporter writes it.

vsq_check.py FILE...: prints "FILE:LINE: what is wrong" for the first
fault of each file and answers 1 when any file has one, else 0.

What it holds a file to: "VERSION 201" first; every line ended by CR LF;
tokens parted by exactly one blank, none leading or trailing; then, for
each frame, an empty line and "frame N" (N as printf's %d, frames rising
one by one) opening a block of at most one "camera" record (eight reals),
then "light" records (a name and six reals), then "spotlight" records (a
name and eleven reals), then "transform" records (a name and twelve
reals); every real as printf's %f of a single-precision value (no
exponent, six decimals); names in double quotes, at most 10 bytes, with
no quote inside; the same records, kinds and names in every block.
"""

import re
import struct
import sys

WHOLE = re.compile(rb"-?(0|[1-9][0-9]*)\Z")
REAL = re.compile(rb"-?(0|[1-9][0-9]*)\.[0-9]{6}\Z")
NAME_BYTES = 10
# Kind: (rank in a block, whether it has a name, how many reals).
RECORDS = {
    b"camera": (0, False, 8),
    b"light": (1, True, 6),
    b"spotlight": (2, True, 11),
    b"transform": (3, True, 12),
}


class Fault(Exception):
    pass


def single_precision_text(token):
    """Whether the token is %f of some single-precision value."""
    value = struct.unpack("f", struct.pack("f", float(token)))[0]
    return ("%f" % value).encode() == token


def check_blanks(line):
    if line.startswith(b" ") or line.endswith(b" "):
        raise Fault("a leading or trailing blank")
    if b"  " in line:
        raise Fault("more than one blank between tokens")
    if b"\t" in line:
        raise Fault("a tab")


def check_reals(words):
    for w in words:
        if not REAL.match(w) or not single_precision_text(w):
            raise Fault("%r is no %%f of a single-precision value" % w.decode("latin-1"))


def record(line):
    """(kind, name) of a record line, checking its fields."""
    kind, _, rest = line.partition(b" ")
    if kind not in RECORDS:
        raise Fault("unknown record %r" % kind.decode("latin-1"))
    _, named, count = RECORDS[kind]
    name = None
    if named:
        if not rest.startswith(b'"'):
            raise Fault("the name is not quoted")
        end = rest.find(b'"', 1)
        if end < 0:
            raise Fault("the name's quote is not closed")
        name = rest[1:end]
        if len(name) > NAME_BYTES:
            raise Fault("a name of %d bytes" % len(name))
        rest = rest[end + 1 :]
        if not rest.startswith(b" "):
            raise Fault("no blank after the name")
        rest = rest[1:]
    words = rest.split(b" ")
    if len(words) != count:
        raise Fault("%s has %d numbers, not %d" % (kind.decode(), len(words), count))
    check_reals(words)
    return kind, name


def check(data):
    """Raises Fault with the line number's text for the first fault."""
    if not data.endswith(b"\r\n"):
        raise Fault("line %d: the file does not end with CR LF" % (data.count(b"\n") + 1))
    lines = data[:-2].split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            raise Fault("line %d: a line end that is not CR LF" % number)
    if lines[0] != b"VERSION 201":
        raise Fault("line 1: not \"VERSION 201\"")
    blocks = []
    frame = None
    i = 1
    while i < len(lines):
        number = i + 1
        try:
            if lines[i] != b"":
                raise Fault("a block does not open with an empty line")
            if i + 1 >= len(lines):
                raise Fault("a block without a frame line")
            number += 1
            head = lines[i + 1]
            check_blanks(head)
            words = head.split(b" ")
            if len(words) != 2 or words[0] != b"frame" or not WHOLE.match(words[1]):
                raise Fault("not a frame line")
            this = int(words[1])
            if frame is not None and this != frame + 1:
                raise Fault("frame %d after frame %d" % (this, frame))
            frame = this
            i += 2
            records = []
            rank = -1
            while i < len(lines) and lines[i] != b"":
                number = i + 1
                check_blanks(lines[i])
                kind, name = record(lines[i])
                if RECORDS[kind][0] < rank or (kind == b"camera" and rank == 0):
                    raise Fault("%s out of order" % kind.decode())
                rank = RECORDS[kind][0]
                records.append((kind, name))
                i += 1
            if blocks and records != blocks[0]:
                raise Fault("frame %d holds other records than the first frame" % frame)
            blocks.append(records)
        except Fault as fault:
            raise Fault("line %d: %s" % (number, fault))


def main(paths):
    failed = False
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            check(data)
        except Fault as fault:
            print("%s:%s" % (path, fault))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
