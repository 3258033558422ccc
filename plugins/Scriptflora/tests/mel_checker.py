#!/usr/bin/env python3
"""Checks a MEL script of the subset the MEL target writes, standing in for
Maya, which cannot run here.

It reads the script statement by statement, keeps a table of the nodes each
command creates and of the declared string variables, and fails on a name
used before it was created, an undeclared $mrvStr variable, a string with an
unbalanced quote or an escape MEL does not know, a statement without its
";", and a command outside the subset. On success it prints what the script
builds, one line per node: the command, the node's name and what it is made
of (a curve's points and degree, a loft's sections).

    mel_checker.py script.mel
"""
import re
import sys

ESCAPES = {'\\': '\\', '"': '"', 'n': '\n', 'r': '\r', 't': '\t'}
IDENTIFIER = re.compile(r'[A-Za-z_][A-Za-z0-9_]*\Z')
NUMBER = re.compile(r'-?\d+(\.\d+)?\Z')
VARIABLE = re.compile(r'\$mrvStr\d+')


class MelError(Exception):
    pass


def tokens(text, line):
    """The words, strings, variables and punctuation of one statement."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c == '"':
            value, i = read_string(text, i + 1, line)
            out.append(('string', value))
        elif c in '(),':
            out.append(('punct', c))
            i += 1
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in '"(),':
                j += 1
            out.append(('word', text[i:j]))
            i = j
    return out


def read_string(text, i, line):
    value = ''
    while i < len(text):
        c = text[i]
        if c == '"':
            return value, i + 1
        if c == '\n':
            raise MelError('line %d: an unbalanced quote (a line break in a string)' % line)
        if c == '\\':
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise MelError('line %d: an unknown escape in a string' % line)
            value += ESCAPES[text[i + 1]]
            i += 2
            continue
        value += c
        i += 1
    raise MelError('line %d: an unbalanced quote' % line)


def statements(script):
    """(line, text) of each statement; comments and the procedure
    definitions are taken out, procedures are yielded as ('proc', name)."""
    i, line, start, start_line = 0, 1, 0, 1
    current = ''
    while i < len(script):
        c = script[i]
        if c == '\n':
            line += 1
        if script.startswith('//', i):
            end = script.find('\n', i)
            i = len(script) if end < 0 else end
            continue
        if c == '"':
            _, j = read_string(script, i + 1, line)
            current += script[i:j]
            i = j
            continue
        if not current.strip() and script.startswith('proc ', i):
            brace = script.find('{', i)
            if brace < 0:
                raise MelError('line %d: a procedure without its body' % line)
            name = re.match(r'proc\s+([A-Za-z_]\w*)\s*\(', script[i:brace])
            if not name:
                raise MelError('line %d: a procedure without a name' % line)
            depth, j = 0, brace
            while j < len(script):
                if script[j] == '"':
                    _, j = read_string(script, j + 1, line)
                    continue
                if script[j] == '{':
                    depth += 1
                elif script[j] == '}':
                    depth -= 1
                    if depth == 0:
                        break
                elif script[j] == '\n':
                    line += 1
                j += 1
            if depth:
                raise MelError('line %d: an unbalanced brace' % line)
            yield line, ('proc', name.group(1))
            i = j + 1
            current = ''
            continue
        if c == ';':
            yield start_line, current
            current = ''
            i += 1
            start_line = line
            continue
        if not current.strip():
            start_line = line
        current += c
        i += 1
    if current.strip():
        raise MelError('line %d: a statement without its ";"' % start_line)


class Checker:
    def __init__(self):
        self.nodes = {}
        self.variables = set()
        self.procedures = set()
        self.sourced = []
        self.report = []

    def create(self, line, name, kind, what=''):
        if not IDENTIFIER.match(name):
            raise MelError('line %d: %r is no node name' % (line, name))
        if name in self.nodes:
            # Maya gives the newer node another name; only the lofts after
            # a JUMP are written so.
            if kind != 'loft' or self.nodes[name] != 'loft':
                raise MelError('line %d: %s created twice' % (line, name))
            what += ' (renamed by Maya)'
        self.nodes[name] = kind
        self.report.append(('%s %s %s' % (kind, name, what)).rstrip())

    def use(self, line, name):
        node = name.split('.', 1)[0]
        if node not in self.nodes:
            raise MelError('line %d: %s used before it was created' % (line, node))

    def variable(self, line, name):
        if name not in self.variables:
            raise MelError('line %d: %s is not declared' % (line, name))

    def flags(self, line, words, arity):
        """Reads flags of known arity; the remaining words."""
        values, rest, i = {}, [], 0
        while i < len(words):
            w = words[i]
            if w.startswith('-') and not NUMBER.match(w):
                if w not in arity:
                    raise MelError('line %d: unknown flag %s' % (line, w))
                n = arity[w]
                args = words[i + 1:i + 1 + n]
                if len(args) < n:
                    raise MelError('line %d: %s lacks its values' % (line, w))
                values.setdefault(w, []).append(args)
                i += 1 + n
            else:
                rest.append(w)
                i += 1
        return values, rest

    def numbers(self, line, args):
        for a in args:
            if not NUMBER.match(a):
                raise MelError('line %d: %r is no number' % (line, a))

    def statement(self, line, text):
        if isinstance(text, tuple):
            self.procedures.add(text[1])
            return
        toks = tokens(text, line)
        if not toks:
            return
        kind, head = toks[0]
        if kind != 'word':
            raise MelError('line %d: a statement starting with %r' % (line, head))
        if len(toks) > 1 and toks[1] == ('punct', '('):
            return self.call(line, head, toks[2:])
        words = [v for k, v in toks[1:] if k == 'word']
        strings = [v for k, v in toks[1:] if k == 'string']
        getattr(self, 'do_' + head, self.unknown)(line, head, words, strings)

    def unknown(self, line, head, words, strings):
        raise MelError('line %d: %s is outside the subset' % (line, head))

    def call(self, line, name, toks):
        if toks[-1:] != [('punct', ')')]:
            raise MelError('line %d: a call of %s without its ")"' % (line, name))
        args = [t for t in toks[:-1] if t != ('punct', ',')]
        if name == 'mrvSetMaterial':
            if 'mrvSetMaterial' not in self.procedures:
                raise MelError('line %d: mrvSetMaterial is not defined' % line)
            if len(args) != 2:
                raise MelError('line %d: mrvSetMaterial takes two strings' % line)
            for kind, value in args:
                if kind != 'word' or not VARIABLE.fullmatch(value):
                    raise MelError('line %d: %r is no string variable' % (line, value))
                self.variable(line, value)
            self.report.append('material %s %s' % (args[0][1], args[1][1]))
            return
        if not IDENTIFIER.match(name):
            raise MelError('line %d: %r is no procedure name' % (line, name))
        if not self.sourced:
            raise MelError('line %d: %s called with no file sourced' % (line, name))
        if len(args) != 7 or args[0][0] != 'string':
            raise MelError('line %d: %s takes a name and six numbers' % (line, name))
        self.numbers(line, [v for _, v in args[1:]])
        self.create(line, args[0][1], 'call', name)

    def do_string(self, line, head, words, strings):
        if len(words) != 2 or words[1] != '=' or len(strings) != 1:
            raise MelError('line %d: a string declaration without its value' % line)
        if not VARIABLE.fullmatch(words[0]):
            raise MelError('line %d: %s is no string variable' % (line, words[0]))
        self.variables.add(words[0])

    def do_source(self, line, head, words, strings):
        if words or len(strings) != 1:
            raise MelError('line %d: source takes one file' % line)
        self.sourced.append(strings[0])

    def do_circle(self, line, head, words, strings):
        values, rest = self.flags(line, words, {'-c': 3, '-nr': 3, '-r': 1, '-n': 1})
        for flag in ('-c', '-nr', '-r'):
            self.numbers(line, sum(values.get(flag, []), []))
        if rest or '-n' not in values:
            raise MelError('line %d: circle without its name' % line)
        self.create(line, values['-n'][0][0], 'circle', 'r ' + values['-r'][0][0])

    def do_curve(self, line, head, words, strings):
        values, rest = self.flags(line, words, {'-d': 1, '-p': 3, '-n': 1})
        points = values.get('-p', [])
        for p in points:
            self.numbers(line, p)
        if rest or '-n' not in values or len(points) < 2:
            raise MelError('line %d: curve without its name or points' % line)
        degree = values.get('-d', [['3']])[0][0]
        self.create(line, values['-n'][0][0], 'curve',
                    '%d points degree %s' % (len(points), degree))

    def do_loft(self, line, head, words, strings):
        values, rest = self.flags(line, words, {'-n': 1})
        if '-n' not in values or len(rest) < 2:
            raise MelError('line %d: loft without its name or sections' % line)
        for section in rest:
            self.use(line, section)
        self.create(line, values['-n'][0][0], 'loft', ' '.join(rest))

    def do_setAttr(self, line, head, words, strings):
        if len(strings) != 1 or len(words) != 1:
            raise MelError('line %d: setAttr takes an attribute and a value' % line)
        self.use(line, strings[0])

    def do_select(self, line, head, words, strings):
        _, rest = self.flags(line, words, {'-r': 0})
        for name in rest:
            self.use(line, name)
        self.selected = rest

    def do_group(self, line, head, words, strings):
        values, rest = self.flags(line, words, {'-n': 1})
        if rest or '-n' not in values:
            raise MelError('line %d: group without its name' % line)
        self.create(line, values['-n'][0][0], 'group', ' '.join(getattr(self, 'selected', [])))

    def do_connectAttr(self, line, head, words, strings):
        _, rest = self.flags(line, words, {'-f': 0})
        if len(rest) != 2 or not re.fullmatch(r'\w+\.controlPoints\[\d+\]', rest[0]) \
                or not re.fullmatch(r'\w+\.translate', rest[1]):
            raise MelError('line %d: connectAttr of a control point to a translation' % line)
        for name in rest:
            self.use(line, name)

    def do_tangentConstraint(self, line, head, words, strings):
        values, rest = self.flags(line, words, {'-aim': 3, '-u': 3, '-wu': 3})
        for args in values.values():
            for a in args:
                self.numbers(line, a)
        if len(rest) != 2:
            raise MelError('line %d: tangentConstraint takes a curve and an object' % line)
        for name in rest:
            self.use(line, name)

    def do_parent(self, line, head, words, strings):
        _, rest = self.flags(line, words, {'-r': 0})
        if len(rest) < 2:
            raise MelError('line %d: parent takes objects and a parent' % line)
        for name in rest:
            self.use(line, name)


def check(script):
    checker = Checker()
    for line, text in statements(script):
        checker.statement(line, text)
    return checker.report


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding='latin-1', newline='') as f:
        script = f.read()
    try:
        report = check(script)
    except MelError as error:
        print('mel_checker: %s' % error)
        return 1
    for line in report:
        print(line)
    return 0


if __name__ == '__main__':
    sys.exit(main())
