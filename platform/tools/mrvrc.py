#!/usr/bin/env python3
"""Resource compiler: turns resource scripts into a C++ source that registers
the resources and the string table of one module with the platform layer.

Usage: mrvrc.py -o out.cpp [-I dir]... [--depfile out.d] script.rc...

Scripts follow the classic resource-script syntax: #define/#include of
headers, STRINGTABLE, DIALOG/DIALOGEX with their controls, MENU, ACCELERATORS,
BITMAP/ICON/CURSOR "file", DLGINIT, TOOLBAR, VERSIONINFO, RCDATA and custom
types. Image files may be .bmp/.ico/.cur or .pix text pictures (see pixfile
below). The constants of platform/userdefs.h and platform/version.h are
known to every script.
"""
import operator
import os
import re
import struct
import sys

KNOWN_TYPES = {
    "CURSOR": 1, "BITMAP": 2, "ICON": 3, "MENU": 4, "DIALOG": 5, "STRING": 6,
    "ACCELERATORS": 9, "RCDATA": 10, "GROUP_CURSOR": 12, "GROUP_ICON": 14,
    "VERSION": 16, "DLGINIT": 240, "TOOLBAR": 241,
}
MEMORY_OPTIONS = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",
                  "PURE", "IMPURE", "SHARED", "NONSHARED"}
SKIPPED_BLOCKS = {"TEXTINCLUDE", "DESIGNINFO", "GUIDELINES", "AFX_DIALOG_LAYOUT",
                  "MENUEX"}
CLASS_ORDINALS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83,
                  "SCROLLBAR": 0x84, "COMBOBOX": 0x85}
CB_ADDSTRING = 0x0143
LB_ADDSTRING = 0x0180


class RcError(Exception):
    pass


# ---------------------------------------------------------------- tokens ---

TOKEN_RE = re.compile(r'''
    (?P<ws>[ \t\r\n]+) |
    (?P<comment>//[^\n]*|/\*.*?\*/) |
    (?P<string>L?"(?:[^"\\\n]|\\.|"")*") |
    (?P<number>0[xX][0-9a-fA-F]+[lLuU]*|\d+[lLuU]*) |
    (?P<name>[A-Za-z_$][A-Za-z0-9_$.]*) |
    (?P<op><<|>>|[|&+\-*/~(),{}^!])
''', re.S | re.X)


class Tok:
    __slots__ = ("kind", "value", "line", "file")

    def __init__(self, kind, value, line, file):
        self.kind, self.value, self.line, self.file = kind, value, line, file

    def __repr__(self):
        return "%s:%d: %r" % (self.file, self.line, self.value)


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == '"' and body[i + 1:i + 2] == '"':
            out.append('"')
            i += 2
            continue
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            i += 2
            if n == "n":
                out.append("\n")
            elif n == "t":
                out.append("\t")
            elif n == "r":
                out.append("\r")
            elif n == "a":
                out.append("\a")
            elif n == "0":
                out.append("\0")
            elif n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", body[i:])
                if not m:
                    raise RcError("bad \\x escape")
                out.append(chr(int(m.group(0), 16)))
                i += len(m.group(0))
            else:
                out.append(n)
            continue
        out.append(c)
        i += 1
    return "".join(out)


def tokenize(text, file, first_line=1):
    toks, pos, line = [], 0, first_line
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise RcError("%s:%d: unexpected character %r" % (file, line, text[pos]))
        kind = m.lastgroup
        value = m.group(0)
        if kind == "string":
            toks.append(Tok("string", unescape(value[value.index('"') + 1:-1]), line, file))
        elif kind in ("number", "name", "op"):
            toks.append(Tok(kind, value, line, file))
        line += value.count("\n")
        pos = m.end()
    return toks


def parse_int(text):
    t = text.rstrip("lLuU")
    return int(t, 16) if t[:2] in ("0x", "0X") else int(t)


# ------------------------------------------------------------ preprocess ---

class Defines:
    def __init__(self):
        self.values = {}  # name -> list of tokens

    def evaluate(self, toks, depth=0):
        """Integer value of a token list, or None."""
        try:
            p = ExprParser(toks, self, depth)
            v = p.expr()
            return v if p.at_end() else None
        except RcError:
            return None

    def int_value(self, name, depth=0):
        if name not in self.values or depth > 32:
            return None
        return self.evaluate(self.values[name], depth + 1)


class ExprParser:
    """Constant expressions: | & ^ + - * / << >> ~ NOT and parentheses."""

    def __init__(self, toks, defines, depth=0):
        self.toks, self.i, self.defines, self.depth = toks, 0, defines, depth

    def at_end(self):
        return self.i >= len(self.toks)

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self):
        t = self.peek()
        if t is None:
            raise RcError("expression ends early")
        self.i += 1
        return t

    BINARY = [("|",), ("^",), ("&",), ("<<", ">>"), ("+", "-"), ("*", "/")]

    def expr(self, level=0):
        if level == len(self.BINARY):
            return self.unary()
        v = self.expr(level + 1)
        while self.peek() is not None and self.peek().kind == "op" and self.peek().value in self.BINARY[level]:
            op = self.take().value
            w = self.expr(level + 1)
            v = self.APPLY[op](v, w)
        return v

    # Only the operator met is applied: a shift by every right-hand value
    # (a window style, an address) would build integers of millions of bits.
    APPLY = {"|": operator.or_, "^": operator.xor, "&": operator.and_,
             "<<": operator.lshift, ">>": operator.rshift, "+": operator.add,
             "-": operator.sub, "*": operator.mul,
             "/": lambda v, w: int(v / w) if w else 0}

    def unary(self):
        t = self.take()
        if t.kind == "op" and t.value == "-":
            return -self.unary()
        if t.kind == "op" and t.value == "~":
            return ~self.unary()
        if t.kind == "op" and t.value == "(":
            v = self.expr()
            if self.take().value != ")":
                raise RcError("missing )")
            return v
        if t.kind == "number":
            return parse_int(t.value)
        if t.kind == "name":
            v = self.defines.int_value(t.value, self.depth)
            if v is None:
                raise RcError("%s:%d: unknown name %s" % (t.file, t.line, t.value))
            return v
        raise RcError("%s:%d: unexpected %r" % (t.file, t.line, t.value))


class Preprocessor:
    def __init__(self, include_dirs, deps):
        self.defines = Defines()
        self.include_dirs = include_dirs
        self.deps = deps

    def find(self, name, here):
        for d in [here] + self.include_dirs:
            p = os.path.join(d, name)
            if os.path.isfile(p):
                return os.path.abspath(p)
        return None

    def run(self, path, tokens_out=None):
        """Reads a script or header; returns its tokens outside directives."""
        self.deps.add(os.path.abspath(path))
        with open(path, encoding="utf-8-sig") as f:
            text = f.read()
        here = os.path.dirname(os.path.abspath(path))
        out = [] if tokens_out is None else tokens_out
        lines = text.split("\n")
        active = [True]
        i = 0
        in_comment = False
        while i < len(lines):
            start = i
            line = lines[i]
            while line.endswith("\\") and i + 1 < len(lines):
                i += 1
                line = line[:-1] + " " + lines[i]
            i += 1
            stripped = line.strip()
            if not in_comment and stripped.startswith("#"):
                self.directive(stripped[1:].strip(), path, start + 1, here, active, out)
                continue
            if all(active):
                out.extend(tokenize(line + "\n", path, start + 1))
            # A block comment spanning lines hides directives inside it.
            in_comment = _ends_in_comment(line, in_comment)
        return out

    def directive(self, d, path, line, here, active, out):
        m = re.match(r"(\w+)\s*(.*)", d)
        if not m:
            return
        word, rest = m.group(1), re.sub(r"//.*|/\*.*?\*/", "", m.group(2)).strip()
        if word == "ifdef":
            active.append(rest in self.defines.values)
        elif word == "ifndef":
            active.append(rest not in self.defines.values)
        elif word == "if":
            v = self.defines.evaluate(tokenize(rest.replace("defined", ""), path, line))
            active.append(bool(v))
        elif word == "elif":
            active[-1] = False
        elif word == "else":
            active[-1] = not active[-1]
        elif word == "endif":
            if len(active) == 1:
                raise RcError("%s:%d: #endif without #if" % (path, line))
            active.pop()
        elif not all(active):
            return
        elif word == "define":
            mm = re.match(r"([A-Za-z_]\w*)(\([^)]*\))?\s*(.*)", rest)
            if mm and not mm.group(2):
                self.defines.values[mm.group(1)] = tokenize(mm.group(3), path, line)
        elif word == "undef":
            self.defines.values.pop(rest, None)
        elif word == "include":
            name = rest.strip('"<>')
            found = self.find(name, here)
            if found is None:
                if rest.startswith("<") or name.lower() in ("afxres.h", "windows.h", "winres.h",
                                                            "resource.hm", "afxres.rc"):
                    return
                raise RcError("%s:%d: cannot find %s" % (path, line, name))
            if found.lower().endswith((".h", ".hm", ".hpp")):
                self.run(found, [])  # headers give only their defines
            else:
                self.run(found, out)


def _ends_in_comment(line, in_comment):
    i = 0
    while i < len(line):
        if in_comment:
            j = line.find("*/", i)
            if j < 0:
                return True
            in_comment, i = False, j + 2
        else:
            if line.startswith("//", i):
                return False
            if line.startswith('"', i):
                j = i + 1
                while j < len(line) and line[j] != '"':
                    j += 2 if line[j] == "\\" else 1
                i = j + 1
                continue
            if line.startswith("/*", i):
                in_comment, i = True, i + 2
                continue
            i += 1
    return in_comment


# ---------------------------------------------------------------- binary ---

def utf16z(s):
    return s.encode("utf-16-le") + b"\0\0"


def sz_or_ord(v):
    if v is None:
        return b"\0\0"
    if isinstance(v, int):
        return struct.pack("<HH", 0xFFFF, v & 0xFFFF)
    return utf16z(v)


def pad4(b):
    return b + b"\0" * ((4 - len(b) % 4) % 4)


def version_node(key, value, is_text, children):
    """One node of a version block, in the platform's 8-bit layout (see
    platform/version.h): WORD length, WORD value length (bytes; for a text,
    its characters with the terminator), WORD type (1 text, 0 binary), the
    key as 8-bit text with its terminator, padding to 4 bytes, the value,
    then each child padded to 4 bytes."""
    out = struct.pack("<HHH", 0, len(value), 1 if is_text else 0) + key.encode("utf-8") + b"\0"
    out = pad4(out) + value
    for child in children:
        out = pad4(out) + child
    if len(out) > 0xFFFF:
        raise RcError("version block %r is larger than 65535 bytes" % key)
    return struct.pack("<H", len(out)) + out[2:]


# ------------------------------------------------------------- pictures ---

# Icons and cursors are at most 256 a side; a bitmap, such as a tool bar's
# strip of button pictures, may be wider.
ICON_SIDE_LIMIT = 256
BITMAP_SIDE_LIMIT = 4096


def read_pix(path, limit=ICON_SIDE_LIMIT):
    """A text picture: 'width N', 'height N', optional 'hotspot X Y',
    'color C RRGGBB' or 'color C transparent' per character, then 'pixels'
    and one line of characters per row, top row first; each side at most
    `limit`."""
    width = height = None
    hot = (0, 0)
    colors = {}
    rows = []
    in_pixels = False
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n").rstrip("\r")
            if in_pixels:
                if line.strip() == "":
                    continue
                rows.append(line)
                continue
            s = line.strip()
            if not s or s.startswith(";"):
                continue
            parts = s.split()
            if parts[0] == "width":
                width = int(parts[1])
            elif parts[0] == "height":
                height = int(parts[1])
            elif parts[0] == "hotspot":
                hot = (int(parts[1]), int(parts[2]))
            elif parts[0] == "color" and len(parts) == 3 and len(parts[1]) == 1:
                colors[parts[1]] = None if parts[2] == "transparent" else int(parts[2], 16)
            elif parts[0] == "pixels":
                in_pixels = True
            else:
                raise RcError("%s:%d: bad line %r" % (path, n, s))
    if not width or not height or width > limit or height > limit:
        raise RcError("%s: width and height must be 1 to %d" % (path, limit))
    if len(rows) != height or any(len(r) != width for r in rows):
        raise RcError("%s: expected %d rows of %d characters" % (path, height, width))
    pixels = []
    for r in rows:
        row = []
        for c in r:
            if c not in colors:
                raise RcError("%s: colour %r is not declared" % (path, c))
            row.append(colors[c])
        pixels.append(row)
    return width, height, hot, pixels


def dib_24(width, height, pixels, path):
    stride = (width * 3 + 3) & ~3
    body = b""
    for row in reversed(pixels):
        line = b""
        for c in row:
            if c is None:
                raise RcError("%s: a bitmap cannot have transparent pixels" % path)
            line += bytes(((c & 0xFF), (c >> 8) & 0xFF, (c >> 16) & 0xFF))
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 0, 0, 0, 0)
    return header + body


def dib_icon(width, height, pixels):
    """A 32-bit icon image: colour rows with alpha and the AND mask."""
    color = b""
    for row in reversed(pixels):
        for c in row:
            if c is None:
                color += b"\0\0\0\0"
            else:
                color += bytes(((c & 0xFF), (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255))
    mask_stride = ((width + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(color) + len(mask), 0, 0, 0, 0)
    return header + color + mask


def load_images(path, kind):
    """Images of an icon or cursor file: list of (w, h, colours, planes, bits, hot, data)."""
    if path.lower().endswith(".pix"):
        w, h, hot, px = read_pix(path)
        return [(w, h, 0, 1, 32, hot, dib_icon(w, h, px))]
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 6:
        raise RcError("%s: not an icon file" % path)
    reserved, typ, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or typ not in (1, 2) or count == 0 or 6 + 16 * count > len(data):
        raise RcError("%s: not an icon or cursor file" % path)
    images = []
    for i in range(count):
        w, h, colours, _, a, b, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if offset + size > len(data):
            raise RcError("%s: image %d lies outside the file" % (path, i))
        img = data[offset:offset + size]
        bits = struct.unpack_from("<H", img, 14)[0] if len(img) >= 16 else 32
        if typ == 1:
            images.append((w or 256, h or 256, colours, a or 1, b or bits, (0, 0), img))
        else:
            images.append((w or 256, h or 256, colours, 1, bits, (a, b), img))
    return images


def load_bitmap(path):
    if path.lower().endswith(".pix"):
        w, h, _, px = read_pix(path, BITMAP_SIDE_LIMIT)
        return dib_24(w, h, px, path)
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise RcError("%s: not a BMP file" % path)
    return data[14:]


# ------------------------------------------------------------------ parse ---

class Compiler:
    def __init__(self, pre):
        self.pre = pre
        self.defines = pre.defines
        self.resources = []  # (type, name, bytes)
        self.strings = {}
        self.next_image_id = 1
        self.dialogs = {}  # name -> {control id: class ordinal or name}

    # token stream helpers
    def load(self, toks, here):
        self.toks, self.i, self.here = toks, 0, here

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else None

    def take(self):
        t = self.peek()
        if t is None:
            raise RcError("unexpected end of script")
        self.i += 1
        return t

    def error(self, msg, t=None):
        t = t or self.peek() or (self.toks[-1] if self.toks else None)
        where = "%s:%d: " % (t.file, t.line) if t else ""
        raise RcError(where + msg)

    def is_word(self, t, *words):
        return t is not None and t.kind == "name" and t.value.upper() in words

    def is_op(self, t, v):
        return t is not None and t.kind == "op" and t.value == v

    def comma(self):
        if self.is_op(self.peek(), ","):
            self.i += 1
            return True
        return False

    def expect_comma(self):
        if not self.comma():
            self.error("',' expected")

    def begin(self):
        while self.is_word(self.peek(), *MEMORY_OPTIONS):
            self.i += 1
        t = self.take()
        if not (self.is_word(t, "BEGIN") or self.is_op(t, "{")):
            self.error("BEGIN expected", t)

    def at_end_of_block(self):
        t = self.peek()
        if t is None:
            self.error("END expected")
        if self.is_word(t, "END") or self.is_op(t, "}"):
            self.i += 1
            return True
        return False

    def expr(self, allow_not=False):
        """An integer expression; returns (or_bits, not_bits). With allow_not,
        terms joined by '|' may be written 'NOT value' to remove bits."""
        start = self.i
        depth = 0
        toks = []
        while True:
            t = self.peek()
            if t is None:
                break
            if t.kind == "op" and t.value == "(":
                depth += 1
            elif t.kind == "op" and t.value == ")":
                if depth == 0:
                    break
                depth -= 1
            elif t.kind == "op" and t.value == "," and depth == 0:
                break
            elif (t.kind in ("number", "name") and depth == 0 and toks and
                  toks[-1].kind in ("number", "name") and
                  not (allow_not and toks[-1].value.upper() == "NOT")):
                break  # two values in a row: the next statement begins
            elif t.kind == "string" or self.is_op(t, "{") or self.is_op(t, "}"):
                break
            toks.append(self.take())
        if not toks:
            self.i = start
            self.error("value expected")
        terms, cur, depth = [], [], 0
        for t in toks:
            if t.kind == "op" and t.value in "()":
                depth += 1 if t.value == "(" else -1
            if allow_not and depth == 0 and t.kind == "op" and t.value == "|":
                terms.append(cur)
                cur = []
            else:
                cur.append(t)
        terms.append(cur)
        orbits = notbits = 0
        for term in terms if allow_not else [toks]:
            negate = allow_not and term and term[0].kind == "name" and term[0].value.upper() == "NOT"
            body = term[1:] if negate else term
            v = self.defines.evaluate(body) if body else None
            if v is None:
                unknown = [t for t in body if t.kind == "name" and self.defines.int_value(t.value) is None]
                if unknown:
                    self.error("unknown name %s" % unknown[0].value, unknown[0])
                self.error("cannot evaluate %s" % " ".join(t.value for t in term), toks[0])
            if negate:
                notbits |= v
            else:
                orbits |= v
        return orbits, notbits

    def value(self):
        return self.expr()[0]

    def text(self):
        t = self.take()
        if t.kind != "string":
            self.error("text expected", t)
        s = t.value
        while self.peek() is not None and self.peek().kind == "string":
            s += self.take().value
        return s

    def name_or_id(self, t):
        """A resource name token: an id when it is a defined number."""
        if t.kind == "string":
            return t.value
        if t.kind == "number":
            return parse_int(t.value)
        v = self.defines.int_value(t.value)
        return v if v is not None else t.value

    def file_arg(self):
        name = self.text()
        found = self.pre.find(name, self.here)
        if found is None:
            self.error("cannot find file %s" % name)
        self.pre.deps.add(found)
        return found

    # statements
    def compile(self):
        while self.peek() is not None:
            t = self.take()
            if self.is_word(t, "STRINGTABLE"):
                self.stringtable()
            elif self.is_word(t, "LANGUAGE"):
                self.value()
                self.expect_comma()
                self.value()
            else:
                typ = self.take()
                if typ.kind != "name" and typ.kind != "number":
                    self.error("resource type expected", typ)
                self.resource(self.name_or_id(t), typ)

    def add(self, typ, name, data):
        self.resources.append((typ, name, bytes(data)))

    def resource(self, name, typ):
        word = typ.value.upper() if typ.kind == "name" else None
        if word in SKIPPED_BLOCKS:
            self.skip_block()
            return
        if word in ("DIALOG", "DIALOGEX"):
            self.dialog(name)
        elif word == "MENU":
            self.menu(name)
        elif word == "ACCELERATORS":
            self.accelerators(name)
        elif word == "BITMAP":
            self.options()
            self.add(2, name, load_bitmap(self.file_arg()))
        elif word in ("ICON", "CURSOR"):
            self.options()
            self.icon(name, word == "CURSOR", self.file_arg())
        elif word == "DLGINIT":
            self.dlginit(name)
        elif word == "TOOLBAR":
            self.toolbar(name)
        elif word == "VERSIONINFO":
            self.versioninfo(name, typ)
        else:
            if word == "RCDATA":
                rtype = 10
            elif typ.kind == "number":
                rtype = parse_int(typ.value)
            else:
                v = self.defines.int_value(typ.value)
                rtype = v if v is not None else typ.value.upper()
            self.options()
            if self.peek() is not None and self.peek().kind == "string":
                with open(self.file_arg(), "rb") as f:
                    self.add(rtype, name, f.read())
            else:
                self.add(rtype, name, self.raw_block())

    def options(self):
        while self.is_word(self.peek(), *MEMORY_OPTIONS):
            self.i += 1

    def skip_block(self):
        while not (self.is_word(self.peek(), "BEGIN") or self.is_op(self.peek(), "{")):
            self.take()
        depth = 0
        while True:
            t = self.take()
            if self.is_word(t, "BEGIN") or self.is_op(t, "{"):
                depth += 1
            elif self.is_word(t, "END") or self.is_op(t, "}"):
                depth -= 1
                if depth == 0:
                    return

    def raw_block(self):
        self.begin()
        data = b""
        while not self.at_end_of_block():
            t = self.peek()
            if t.kind == "string":
                data += self.text().encode("utf-8")
            else:
                long_value = t.kind == "number" and t.value.upper().endswith("L")
                v = self.value()
                data += struct.pack("<I" if long_value else "<H", v & (0xFFFFFFFF if long_value else 0xFFFF))
            self.comma()
        return data

    def stringtable(self):
        self.begin()
        while not self.at_end_of_block():
            sid = self.value()
            self.comma()
            s = self.text()
            if not 0 <= sid <= 0xFFFF:
                self.error("string id %d out of range" % sid)
            if sid in self.strings:
                self.error("string %d defined twice" % sid)
            self.strings[sid] = s

    # dialogs
    CONTROL_DEFAULTS = {
        "LTEXT": ("WS_GROUP|SS_LEFT", 0x82), "RTEXT": ("WS_GROUP|SS_RIGHT", 0x82),
        "CTEXT": ("WS_GROUP|SS_CENTER", 0x82),
        "PUSHBUTTON": ("WS_TABSTOP|BS_PUSHBUTTON", 0x80),
        "DEFPUSHBUTTON": ("WS_TABSTOP|BS_DEFPUSHBUTTON", 0x80),
        "PUSHBOX": ("WS_TABSTOP|BS_PUSHBUTTON", 0x80),
        "CHECKBOX": ("WS_TABSTOP|BS_CHECKBOX", 0x80),
        "AUTOCHECKBOX": ("WS_TABSTOP|BS_AUTOCHECKBOX", 0x80),
        "RADIOBUTTON": ("BS_RADIOBUTTON", 0x80),
        "AUTORADIOBUTTON": ("BS_AUTORADIOBUTTON", 0x80),
        "STATE3": ("WS_TABSTOP|BS_3STATE", 0x80), "AUTO3STATE": ("WS_TABSTOP|BS_AUTO3STATE", 0x80),
        "GROUPBOX": ("BS_GROUPBOX", 0x80),
        "EDITTEXT": ("WS_TABSTOP|WS_BORDER|ES_LEFT", 0x81),
        "COMBOBOX": ("WS_TABSTOP|CBS_SIMPLE", 0x85),
        "LISTBOX": ("WS_BORDER|LBS_NOTIFY", 0x83),
        "SCROLLBAR": ("SBS_HORZ", 0x84),
        "ICON": ("SS_ICON", 0x82),
        "CONTROL": ("0", None),
    }

    def const(self, expression):
        v = self.defines.evaluate(tokenize(expression, "<builtin>"))
        if v is None:
            raise RcError("the style header lacks %s" % expression)
        return v

    def dialog(self, name):
        self.options()
        x = self.value(); self.expect_comma()
        y = self.value(); self.expect_comma()
        cx = self.value(); self.expect_comma()
        cy = self.value()
        help_id = self.value() if self.comma() else 0
        style = None
        exstyle = 0
        caption = ""
        font = None
        menu = None
        cls = None
        while not (self.is_word(self.peek(), "BEGIN") or self.is_op(self.peek(), "{")):
            t = self.take()
            w = t.value.upper() if t.kind == "name" else None
            if w == "STYLE":
                style = self.value()
            elif w == "EXSTYLE":
                exstyle = self.value()
            elif w == "CAPTION":
                caption = self.text()
            elif w == "FONT":
                size = self.value()
                self.expect_comma()
                face = self.text()
                extra = []
                while self.comma():
                    extra.append(self.value())
                extra += [0] * (3 - len(extra))
                font = (size, face, extra[0], extra[1], extra[2])
            elif w == "MENU":
                menu = self.name_or_id(self.take())
            elif w == "CLASS":
                cls = self.name_or_id(self.take())
            elif w in ("LANGUAGE", "CHARACTERISTICS", "VERSION"):
                self.value()
                if w == "LANGUAGE":
                    self.expect_comma()
                    self.value()
            else:
                self.error("unknown dialog option %s" % t.value, t)
        if style is None:
            style = self.const("WS_POPUP|WS_BORDER|WS_SYSMENU")
        if caption:
            style |= self.const("WS_CAPTION")
        if font:
            style |= self.const("DS_SETFONT")
        self.begin()
        items = []
        controls = {}
        base = self.const("WS_CHILD|WS_VISIBLE")
        while not self.at_end_of_block():
            t = self.take()
            kind = t.value.upper() if t.kind == "name" else None
            if kind not in self.CONTROL_DEFAULTS:
                self.error("unknown control %s" % t.value, t)
            default, ordinal = self.CONTROL_DEFAULTS[kind]
            default = self.const(default)
            text = None
            if kind in ("EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR"):
                pass
            else:
                tt = self.peek()
                if tt.kind == "string":
                    text = self.text()
                else:
                    text = self.name_or_id(self.take())
                    if kind != "ICON" and isinstance(text, str):
                        self.error("text expected", tt)
                self.expect_comma()
            cid = self.value()
            self.expect_comma()
            if kind == "CONTROL":
                ct = self.peek()
                cname = self.text() if ct.kind == "string" else self.take().value
                ordinal = CLASS_ORDINALS.get(cname.upper())
                klass = ordinal if ordinal is not None else cname
                self.expect_comma()
                given, removed = self.expr(True)
                self.expect_comma()
                cstyle = (base | given) & ~removed
                nums = [self.value()]
                for _ in range(3):
                    self.expect_comma()
                    nums.append(self.value())
                cex = self.value() if self.comma() else 0
                chelp = self.value() if self.comma() else 0
            else:
                klass = ordinal
                nums = [self.value()]
                self.expect_comma()
                nums.append(self.value())
                if kind == "ICON":
                    nums += [0, 0]
                    if self.comma():
                        nums[2] = self.value()
                        self.expect_comma()
                        nums[3] = self.value()
                else:
                    for _ in range(2):
                        self.expect_comma()
                        nums.append(self.value())
                cstyle = base | default
                cex = chelp = 0
                if self.comma():
                    given, removed = self.expr(True)
                    cstyle = (cstyle | given) & ~removed
                    if self.comma():
                        cex = self.value()
                        if self.comma():
                            chelp = self.value()
            controls[cid & 0xFFFF] = klass
            items.append((chelp, cex, cstyle, nums, cid, klass, text))
        self.dialogs[name] = controls
        out = struct.pack("<HHIII", 1, 0xFFFF, help_id & 0xFFFFFFFF, exstyle & 0xFFFFFFFF,
                          style & 0xFFFFFFFF)
        out += struct.pack("<Hhhhh", len(items), x, y, cx, cy)
        out += sz_or_ord(menu) + sz_or_ord(cls) + utf16z(caption)
        if font:
            out += struct.pack("<HHBB", font[0], font[2], font[3], font[4]) + utf16z(font[1])
        for chelp, cex, cstyle, nums, cid, klass, text in items:
            out = pad4(out)
            out += struct.pack("<III", chelp & 0xFFFFFFFF, cex & 0xFFFFFFFF, cstyle & 0xFFFFFFFF)
            out += struct.pack("<hhhhI", nums[0], nums[1], nums[2], nums[3], cid & 0xFFFFFFFF)
            out += sz_or_ord(klass) + sz_or_ord(text) + b"\0\0"
        self.add(5, name, out)

    def dlginit(self, name):
        self.options()
        self.begin()
        out = b""
        while not self.at_end_of_block():
            cid = self.value()
            self.expect_comma()
            s = self.text().encode("utf-8") + b"\0"
            klass = self.dialogs.get(name, {}).get(cid & 0xFFFF)
            msg = LB_ADDSTRING if klass == 0x83 else CB_ADDSTRING
            out += struct.pack("<HHI", cid & 0xFFFF, msg, len(s)) + s
        self.add(240, name, out + b"\0\0")

    def toolbar(self, name):
        self.options()
        w = self.value()
        self.expect_comma()
        h = self.value()
        self.begin()
        ids = []
        while not self.at_end_of_block():
            t = self.take()
            if self.is_word(t, "SEPARATOR"):
                ids.append(0)
            elif self.is_word(t, "BUTTON"):
                ids.append(self.value())
            else:
                self.error("BUTTON or SEPARATOR expected", t)
        self.add(241, name, struct.pack("<HHHH", 1, w, h, len(ids)) +
                 b"".join(struct.pack("<H", i & 0xFFFF) for i in ids))

    # version information
    VERSION_NUMBERS = ("FILEVERSION", "PRODUCTVERSION")
    VERSION_VALUES = ("FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE", "FILESUBTYPE")

    def versioninfo(self, name, typ):
        self.options()
        fixed = {}
        while not (self.is_word(self.peek(), "BEGIN") or self.is_op(self.peek(), "{")):
            t = self.take()
            w = t.value.upper() if t.kind == "name" else None
            if w in fixed:
                self.error("%s given twice" % t.value, t)
            if w in self.VERSION_NUMBERS:
                parts = [self.value()]
                while self.comma():
                    parts.append(self.value())
                if len(parts) > 4 or any(not 0 <= v <= 0xFFFF for v in parts):
                    self.error("%s takes up to four numbers from 0 to 65535" % t.value, t)
                parts += [0] * (4 - len(parts))
                fixed[w] = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
            elif w in self.VERSION_VALUES:
                fixed[w] = self.value() & 0xFFFFFFFF
            else:
                self.error("unknown version statement %s" % t.value, t)
        fv = fixed.get("FILEVERSION", (0, 0))
        pv = fixed.get("PRODUCTVERSION", (0, 0))
        info = struct.pack("<13I", 0xFEEF04BD, 0x10000, fv[0], fv[1], pv[0], pv[1],
                           *(fixed.get(k, 0) for k in self.VERSION_VALUES), 0, 0)
        self.begin()
        children = self.version_block([])
        self.add(16, name, self.version_node(typ, "VS_VERSION_INFO", info, False, children))

    def version_node(self, t, *args):
        try:
            return version_node(*args)
        except RcError as e:
            self.error(str(e), t)

    def version_block(self, path):
        """The nodes of a block up to its END. `path` names the blocks around
        it: the top holds StringFileInfo and VarFileInfo, StringFileInfo holds
        string tables named by language and code page, and those hold texts;
        VarFileInfo holds numbers (Translation: pairs of them)."""
        where = [p.upper() for p in path]
        nodes = []
        keys = set()
        while not self.at_end_of_block():
            t = self.take()
            kind = t.value.upper() if t.kind == "name" else None
            if kind not in ("BLOCK", "VALUE"):
                self.error("BLOCK or VALUE expected", t)
            key = self.text()
            if not key or "\0" in key:
                self.error("a version key must be a text without NUL characters", t)
            if key.upper() in keys:
                self.error("%s given twice" % key, t)
            keys.add(key.upper())
            if kind == "BLOCK":
                if where == []:
                    if key.upper() not in ("STRINGFILEINFO", "VARFILEINFO"):
                        self.error("StringFileInfo or VarFileInfo expected", t)
                elif where == ["STRINGFILEINFO"]:
                    if not re.fullmatch(r"[0-9a-fA-F]{8}", key):
                        self.error("a string table is named by 8 hex digits "
                                   "(language, code page)", t)
                else:
                    self.error("BLOCK %s is not allowed here" % key, t)
                self.begin()
                children = self.version_block(path + [key])
                nodes.append(self.version_node(t, key, b"", False, children))
                continue
            texts = len(where) == 2 and where[0] == "STRINGFILEINFO"
            if not texts and where != ["VARFILEINFO"]:
                self.error("VALUE %s must be in a string table or VarFileInfo" % key, t)
            self.comma()
            if texts:
                # A \0 written at the end, as older scripts do, is the terminator.
                value = self.text().rstrip("\0").encode("utf-8") + b"\0"
                if self.comma():
                    self.error("one text expected", t)
            else:
                value = b""
                while True:
                    n = self.peek()
                    if n is None or n.kind == "string":
                        self.error("number expected", n)
                    long_value = n.kind == "number" and n.value.upper().endswith("L")
                    v = self.value()
                    value += struct.pack("<I" if long_value else "<H",
                                         v & (0xFFFFFFFF if long_value else 0xFFFF))
                    if not self.comma():
                        break
                if key.upper() == "TRANSLATION" and len(value) % 4:
                    self.error("Translation takes pairs of language and code page", t)
            nodes.append(self.version_node(t, key, value, texts, []))
        return nodes

    # menus
    MENU_OPTIONS = {"CHECKED": 0x08, "GRAYED": 0x01, "INACTIVE": 0x02, "MENUBARBREAK": 0x20,
                    "MENUBREAK": 0x40, "HELP": 0x4000}

    def menu(self, name):
        self.options()
        self.add(4, name, struct.pack("<HH", 0, 0) + self.menu_items(0))

    def menu_items(self, depth):
        if depth > 16:
            self.error("menus nested too deeply")
        self.begin()
        entries = []
        while not self.at_end_of_block():
            t = self.take()
            if self.is_word(t, "POPUP"):
                text = self.text()
                flags = 0x10 | self.menu_options()
                entries.append([flags, None, text, self.menu_items(depth + 1)])
            elif self.is_word(t, "MENUITEM"):
                if self.is_word(self.peek(), "SEPARATOR"):
                    self.i += 1
                    entries.append([0, 0, "", b""])
                    continue
                text = self.text()
                self.expect_comma()
                mid = self.value()
                entries.append([self.menu_options(), mid, text, b""])
            else:
                self.error("POPUP or MENUITEM expected", t)
        if not entries:
            self.error("an empty menu")
        entries[-1][0] |= 0x80
        out = b""
        for flags, mid, text, sub in entries:
            out += struct.pack("<H", flags)
            if mid is not None:
                out += struct.pack("<H", mid & 0xFFFF)
            out += utf16z(text) + sub
        return out

    def menu_options(self):
        flags = 0
        while True:
            save = self.i
            self.comma()
            t = self.peek()
            if self.is_word(t, *self.MENU_OPTIONS):
                self.i += 1
                flags |= self.MENU_OPTIONS[t.value.upper()]
            else:
                self.i = save
                return flags

    # accelerators
    def accelerators(self, name):
        self.options()
        self.begin()
        entries = []
        while not self.at_end_of_block():
            t = self.peek()
            if t.kind == "string":
                key_text = self.text()
                key = None
            else:
                key_text = None
                key = self.value()
            self.expect_comma()
            cmd = self.value()
            flags = 0
            virt = False
            while self.comma():
                o = self.take()
                w = o.value.upper() if o.kind == "name" else ""
                if w == "VIRTKEY":
                    virt = True
                elif w == "ASCII":
                    virt = False
                elif w in ("NOINVERT", "SHIFT", "CONTROL", "ALT"):
                    flags |= {"NOINVERT": 0x02, "SHIFT": 0x04, "CONTROL": 0x08, "ALT": 0x10}[w]
                else:
                    self.error("unknown accelerator option %s" % o.value, o)
            if key_text is not None:
                if len(key_text) == 2 and key_text[0] == "^":
                    if virt:
                        self.error("^ keys are ASCII keys", t)
                    key = ord(key_text[1].upper()) - 0x40
                elif len(key_text) == 1:
                    key = ord(key_text.upper()) if virt else ord(key_text)
                else:
                    self.error("one character expected", t)
            if virt:
                flags |= 0x01
            entries.append([flags, key, cmd])
        if not entries:
            self.error("an empty accelerator table")
        entries[-1][0] |= 0x80
        self.add(9, name, b"".join(struct.pack("<HHHH", f, k & 0xFFFF, c & 0xFFFF, 0)
                                   for f, k, c in entries))

    # icons and cursors
    def icon(self, name, cursor, path):
        images = load_images(path, "cursor" if cursor else "icon")
        group = struct.pack("<HHH", 0, 2 if cursor else 1, len(images))
        for w, h, colours, planes, bits, hot, data in images:
            iid = self.next_image_id
            self.next_image_id += 1
            if cursor:
                payload = struct.pack("<HH", hot[0], hot[1]) + data
                self.add(1, iid, payload)
                group += struct.pack("<HHHHIH", w, h * 2, 1, bits, len(payload), iid)
            else:
                self.add(3, iid, data)
                group += struct.pack("<BBBBHHIH", w & 0xFF, h & 0xFF, colours, 0, planes, bits,
                                     len(data), iid)
        self.add(12 if cursor else 14, name, group)


# ----------------------------------------------------------------- output ---

def c_string(s):
    out = ['"']
    prev_hex = False
    for b in s.encode("utf-8"):
        c = chr(b)
        if c == '"' or c == "\\":
            out.append("\\" + c)
            prev_hex = False
        elif 32 <= b < 127 and not (prev_hex and c in "0123456789abcdefABCDEF"):
            out.append(c)
            prev_hex = False
        elif c == "\n":
            out.append("\\n")
            prev_hex = False
        elif c == "\t":
            out.append("\\t")
            prev_hex = False
        else:
            out.append("\\%03o" % b)
            prev_hex = False
    out.append('"')
    return "".join(out)


def c_key(v):
    return "MAKEINTRESOURCE(%d)" % v if isinstance(v, int) else c_string(v)


# Bytes of a resource in a string literal: printable ones as they are, the
# others (and the quote and backslash) as three-digit octal escapes, which
# never take a following digit along.
BYTE_TEXT = [chr(b) if 32 <= b < 127 and chr(b) not in '"\\' else "\\%03o" % b
             for b in range(256)]
DATA_LINE_BYTES = 120


def emit(compiler, out_path):
    lines = ["// Generated by mrvrc.py; do not edit.",
             '#include "platform/module.h"',
             '#include "platform/resources.h"',
             "",
             "namespace",
             "{"]
    for n, (_, _, data) in enumerate(compiler.resources):
        # As string literals, which a compiler reads many times faster than
        # lists of numbers; the array keeps room for the literal's end.
        lines.append("alignas(4) const unsigned char kData%d[%d] =" % (n, len(data) + 1))
        for at in range(0, len(data), DATA_LINE_BYTES):
            lines.append('    "%s"' % "".join(BYTE_TEXT[b] for b in data[at:at + DATA_LINE_BYTES]))
        if not data:
            lines.append('    ""')
        lines[-1] += ";"
    lines.append("const MrvResourceEntry kResources[] = {")
    for n, (typ, name, data) in enumerate(compiler.resources):
        lines.append("    {%s, %s, kData%d, %d}," % (c_key(typ), c_key(name), n, len(data)))
    lines.append("    {nullptr, nullptr, nullptr, 0}};")
    lines.append("const MrvStringEntry kStrings[] = {")
    for sid in sorted(compiler.strings):
        lines.append("    {%d, %s}," % (sid, c_string(compiler.strings[sid])))
    lines.append("    {0, nullptr}};")
    lines += [
        "",
        "struct Registrar",
        "{",
        "    Registrar()",
        "    {",
        "        HMODULE module = MrvModuleOfAddress(kResources);",
        "        MrvRegisterResources(module, kResources, %d);" % len(compiler.resources),
        "        MrvRegisterStringTable(module, kStrings, %d);" % len(compiler.strings),
        "    }",
        "} const kRegistrar;",
        "} // namespace",
        ""]
    text = "\n".join(lines)
    try:
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    out = None
    depfile = None
    include_dirs = []
    scripts = []
    it = iter(argv)
    for a in it:
        if a == "-o":
            out = next(it)
        elif a == "-I":
            include_dirs.append(next(it))
        elif a == "--depfile":
            depfile = next(it)
        else:
            scripts.append(a)
    if not out or not scripts:
        print(__doc__, file=sys.stderr)
        return 2
    deps = set()
    pre = Preprocessor(include_dirs, deps)
    here = os.path.dirname(os.path.abspath(__file__))
    pre.defines.values["RC_INVOKED"] = tokenize("1", "<builtin>")
    try:
        for header in ("userdefs.h", "version.h"):
            pre.run(os.path.join(here, "..", header), [])
        compiler = Compiler(pre)
        for s in scripts:
            toks = pre.run(s)
            compiler.load(toks, os.path.dirname(os.path.abspath(s)))
            compiler.compile()
        emit(compiler, out)
    except RcError as e:
        print("mrvrc: error: %s" % e, file=sys.stderr)
        return 1
    except (OSError, struct.error) as e:
        print("mrvrc: error: %s" % e, file=sys.stderr)
        return 1
    if depfile:
        with open(depfile, "w") as f:
            f.write("%s: %s\n" % (out.replace(" ", "\\ "),
                                  " ".join(sorted(d.replace(" ", "\\ ") for d in deps))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
