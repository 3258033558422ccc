"""An independent writer and reader of plant files, written from the layout
tables and the engine's two protection passes, for the tests.

  PlantFiles.py write FOLDER   writes v0.msh ... v3.msh, qxt3.msh, plnt.msh and
                               vlo1.msh with the values the tests expect
  PlantFiles.py read FILE      prints what FILE holds as JSON
"""

import json
import struct
import sys
import zlib

BUILT_IN_KEY = 0x4D525647
MASK = 0xFFFFFFFF


def position_pass(data):
    return bytes(b ^ ((((i + 1) * 2654435761) & MASK) >> 24) for i, b in enumerate(data))


def key_pass(data, key):
    state = BUILT_IN_KEY if key in (-1, 0) else key & MASK
    out = bytearray()
    for b in data:
        state ^= (state << 13) & MASK
        state ^= state >> 17
        state ^= (state << 5) & MASK
        out.append(b ^ (state & 0xFF))
    return bytes(out)


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def f32(v):
    return struct.pack("<f", v)


def string(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    return u32(len(b)) + b


# Parameter records: kind, name, payload (1 a number, 4 a group).
def num_param(name, value):
    return i32(1) + string(name) + f32(value)


def group_param(name, children):
    return i32(4) + string(name) + i32(len(children)) + b"".join(children)


NO_PARAM = i32(-1)
MODEL_PARAMS = group_param("model", [num_param("height", 2.5)])
SCRIPT = "import PE\r\nmodel = 1\r\n"


def protected(script, key=-1):
    plain = script.encode("latin-1")
    data = position_pass(plain)
    if key != 0:
        data = key_pass(data, key)
    return u32(len(plain)) + u32(zlib.adler32(plain)) + data


def pcob(version, script=SCRIPT, name="fern", seeds=(7, 9, 0.5), parts=(), thumb=(2, 1, [0x11223344, 0x55667788])):
    out = i32(version)
    out += string(script) if version < 2 else protected(script)
    if version >= 2:
        out += string(name)
    if version >= 1:
        out += i32(seeds[0]) + i32(seeds[1]) + f32(seeds[2])
    out += MODEL_PARAMS
    out += i32(len(parts))
    for key, pname, pseeds in parts:
        out += string(key)
        if version >= 2:
            out += string(pname)
        if version >= 1:
            out += i32(pseeds[0]) + i32(pseeds[1]) + f32(pseeds[2])
        out += NO_PARAM
    if version >= 3:
        w, h, pixels = thumb
        out += u32(1) + i32(w) + i32(h) + b"".join(u32(p) for p in pixels)
    return out


def geometry():
    """One triangle of one mesh, no joints, one material."""
    out = u32(1) + i32(1)
    out += u32(1) + i32(3)
    for k, (x, y) in enumerate(((0, 0), (1, 0), (0, 1))):
        out += b"".join(f32(v) for v in (x, y, 0, 0, 0, 1, x, y, 0)) + i32(-1)
    out += i32(1) + u32(0) + u32(1) + u32(2) + i32(0)
    out += i32(0) + i32(-1)
    out += b"".join(f32(v) for v in (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1))
    out += i32(0)
    out += i32(1) + u32(1) + b"\0" + string("leaf")
    out += b"".join(f32(v) for v in (0.25, 0.5, 0.75, 0, 0.2, 0.8, 0, 10, 0, 0))
    out += b"".join(string(t) for t in ("leaf.bmp", "", "", "", ""))
    out += b"".join(f32(v) for v in (0, 0, 1, 1))
    return out


PARTS = (("b-part", "second", (3, 4, 0.25)), ("a-part", "first", (5, 6, 0.75)))


def write(folder):
    files = {
        "v0.msh": b"PCOB" + pcob(0),
        "v1.msh": b"PCOB" + pcob(1, parts=PARTS),
        "v2.msh": b"PCOB" + pcob(2, parts=PARTS),
        "v3.msh": b"PCOB" + pcob(3, parts=PARTS),
        "qxt3.msh": b"QXT3" + u32(1) + u32(2) + u32(3) + pcob(3),
        "plnt.msh": b"PLNT" + string(SCRIPT) + MODEL_PARAMS,
        "vlo1.msh": b"VLO1" + geometry(),
    }
    for name, data in files.items():
        with open(folder + "/" + name, "wb") as f:
            f.write(data)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("short file")
        b = self.data[self.at:self.at + n]
        self.at += n
        return b

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def string(self):
        return self.take(self.u32()).split(b"\0")[0].decode("latin-1")

    def param(self):
        kind = self.i32()
        if kind == -1:
            return None
        name = self.string()
        if kind == 1:
            return {"name": name, "value": self.f32()}
        if kind == 4:
            return {"name": name, "children": [self.param() for _ in range(self.i32())]}
        raise ValueError("parameter kind %d not read here" % kind)


def read(path):
    r = Reader(open(path, "rb").read())
    tag = r.take(4).decode("latin-1")
    if tag != "PCOB":
        raise ValueError("only PCOB files are read back")
    d = {"tag": tag, "version": r.i32()}
    length = r.u32()
    checksum = r.u32()
    text = position_pass(r.take(length))
    if zlib.adler32(text) != checksum:
        text = key_pass(text, -1)
    d["crc"] = zlib.adler32(text) == checksum
    d["script"] = text.decode("latin-1")
    d["name"] = r.string()
    d["seeds"] = [r.i32(), r.i32(), r.f32()]
    d["params"] = r.param()
    d["parts"] = []
    for _ in range(r.i32()):
        d["parts"].append({"key": r.string(), "name": r.string(),
                           "seeds": [r.i32(), r.i32(), r.f32()], "params": r.param()})
    r.u32()
    w, h = r.i32(), r.i32()
    d["thumbnail"] = [w, h, [r.u32() for _ in range(w * h)]]
    d["rest"] = len(r.data) - r.at
    print(json.dumps(d))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        read(sys.argv[2])
