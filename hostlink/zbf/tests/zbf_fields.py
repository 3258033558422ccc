"""Prints a ZBF depth file field by field: the header, then one line a record."""
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, header = struct.unpack_from("<4sii", data, 0)
    width, height, record = struct.unpack_from("<iiH", data, 12)
    low, high, far = struct.unpack_from("<fff", data, 22)
    print("magic", magic.decode("ascii"))
    print("version", version)
    print("header", header)
    print("size", width, height, record)
    print("depths %g %g %g" % (low, high, far))
    at = 12 + header
    for y in range(height):
        for x in range(width):
            depth, r, g, b, fourth = struct.unpack_from("<fBBBB", data, at)
            print("record %d %d %g %d %d %d %d" % (x, y, depth, r, g, b, fourth))
            at += record
    print("bytes", len(data), "end", at)


if __name__ == "__main__":
    main(sys.argv[1])
