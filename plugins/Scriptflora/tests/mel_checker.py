#!/usr/bin/env python3
"""Checks a MEL script of the subset the MEL target writes, standing in for
Maya, which cannot run here.

It reads the script statement by statement (blocks, "if", "global proc"
and back-quoted commands too), keeps a table of the nodes each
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
        elif c == '`':
            end = text.find('`', i + 1)
            if end < 0:
                raise MelError('line %d: an unbalanced back quote' % line)
            out.append(('backquote', text[i + 1:end]))
            i = end + 1
        elif c in '(),!':
            out.append(('punct', c))
            i += 1
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in '"(),`!':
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
        if c == '`':
            j = script.find('`', i + 1)
            if j < 0:
                raise MelError('line %d: an unbalanced back quote' % line)
            current += script[i:j + 1]
            i = j + 1
            continue
        if not current.strip() and c == '{':
            j = block_end(script, i, line)
            yield line, ('block', script[i + 1:j - 1], line)
            line += script.count('\n', i, j)
            i = j
            continue
        if not current.strip() and re.match(r'if\s*\(', script[i:]):
            j, condition = condition_end(script, script.index('(', i), line)
            k = j
            while k < len(script) and script[k].isspace():
                k += 1
            if k < len(script) and script[k] == '{':
                end = block_end(script, k, line)
                body = script[k + 1:end - 1]
            else:
                end = script.find(';', k)
                if end < 0:
                    raise MelError('line %d: an if without its statement' % line)
                end += 1
                body = script[k:end]
            yield line, ('if', condition, body, line)
            line += script.count('\n', i, end)
            i = end
            continue
        if not current.strip() and script.startswith('global proc ', i):
            brace = block_end(script, script.index('{', i), line)
            name = re.match(r'global\s+proc\s+([A-Za-z_]\w*)\s*\(\s*\)\s*\{', script[i:])
            if not name:
                raise MelError('line %d: a global procedure without a name' % line)
            body = script[script.index('{', i) + 1:brace - 1]
            yield line, ('global', name.group(1), body, line)
            line += script.count('\n', i, brace)
            i = brace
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


def closing(script, i, line, opening, closing_mark):
    """The index after the bracket that closes the one at i; strings and
    back quotes are skipped."""
    depth = 0
    while i < len(script):
        c = script[i]
        if c == '"':
            _, i = read_string(script, i + 1, line)
            continue
        if c == '`':
            i = script.index('`', i + 1) + 1
            continue
        if c == opening:
            depth += 1
        elif c == closing_mark:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    raise MelError('line %d: an unbalanced %s' % (line, opening))


def block_end(script, i, line):
    """The index after the block whose "{" is at i."""
    return closing(script, i, line, '{', '}')


def condition_end(script, i, line):
    """The index after the condition whose "(" is at i, and its text."""
    end = closing(script, i, line, '(', ')')
    return end, script[i + 1:end - 1]


# The window commands and the link's command: each flag and how many values
# it takes.
UI_FLAGS = {
    'window': {'-exists': 0, '-ex': 0, '-title': 1, '-t': 1, '-maximizeButton': 1,
               '-mxb': 1, '-edit': 0, '-e': 0, '-widthHeight': 2, '-wh': 2},
    'columnLayout': {'-adjustableColumn': 1, '-adj': 1},
    'rowColumnLayout': {'-numberOfColumns': 1, '-nc': 1, '-columnAttach': 3, '-cat': 3,
                        '-columnWidth': 2, '-cw': 2},
    'setParent': {},
    'button': {'-label': 1, '-l': 1, '-command': 1, '-c': 1, '-edit': 0, '-e': 0,
               '-enable': 1, '-en': 1, '-query': 0, '-q': 0},
    'showWindow': {},
    'deleteUI': {'-window': 0},
    'setFocus': {},
    'waitCursor': {'-state': 1},
    'commObj': {'-s': 1, '-session': 1, '-p': 1, '-password': 1, '-id': 1, '-sessionID': 1,
                '-sp': 1, '-serverPath': 1, '-sd': 1, '-showDialog': 1, '-ui': 0,
                '-serverUI': 0, '-l': 0, '-logout': 0, '-ie': 0, '-isExists': 0, '-q': 0,
                '-query': 0},
}


# Maya's own global procedures that the host plug-ins call, and how many
# strings each takes.
MAYA_PROCEDURES = {'refreshCreateRenderNodeWindow': 1}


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
            if text[0] == 'proc':
                self.procedures.add(text[1])
            elif text[0] == 'global':
                self.procedures.add(text[1])
                self.body(text[2], text[3])
            elif text[0] == 'block':
                self.body(text[1], text[2])
            elif text[0] == 'if':
                self.condition(line, tokens(text[1], line))
                self.body(text[2], text[3])
            return
        toks = tokens(text, line)
        if not toks:
            return
        for kind, value in toks:
            if kind == 'backquote':
                self.body(value + ';', line)
        kind, head = toks[0]
        if kind == 'word' and head in UI_FLAGS:
            return self.interface(line, head, toks[1:])
        if kind == 'word' and head == 'int' and len(toks) > 1 and toks[1][1].startswith('$'):
            return self.declare(line, toks[1:])
        if kind == 'word' and len(toks) == 1 and head in self.procedures:
            return
        if kind != 'word':
            raise MelError('line %d: a statement starting with %r' % (line, head))
        if len(toks) > 1 and toks[1] == ('punct', '('):
            return self.call(line, head, toks[2:])
        words = [v for k, v in toks[1:] if k == 'word']
        strings = [v for k, v in toks[1:] if k == 'string']
        getattr(self, 'do_' + head, self.unknown)(line, head, words, strings)

    def body(self, script, line):
        """Checks the statements of a block, a procedure or a back quote."""
        for offset, text in statements(script):
            self.statement(line + offset - 1, text)

    def condition(self, line, toks):
        values = [t for t in toks if t != ('punct', '!') and t[0] != 'backquote']
        for kind, value in toks:
            if kind == 'backquote':
                self.body(value + ';', line)
        for kind, value in values:
            if kind == 'word' and value.startswith('$'):
                self.variable(line, value)
            elif kind == 'punct' and value in '()':
                continue
            elif not (kind == 'word' and NUMBER.match(value)):
                raise MelError('line %d: %r is no condition' % (line, value))

    def declare(self, line, toks):
        name = toks[0][1]
        if not IDENTIFIER.match(name[1:]):
            raise MelError('line %d: %s is no variable' % (line, name))
        if len(toks) > 1:
            if toks[1] != ('word', '='):
                raise MelError('line %d: a declaration without "="' % line)
            self.condition(line, toks[2:])
        self.variables.add(name)

    def interface(self, line, head, toks):
        """A window command or commObj: flags of known arity over words,
        strings, back quotes and variables; then at most one name."""
        arity = UI_FLAGS[head]
        rest, i = [], 0
        while i < len(toks):
            kind, value = toks[i]
            if kind == 'word' and value.startswith('-') and not NUMBER.match(value):
                if value not in arity:
                    raise MelError('line %d: unknown flag %s of %s' % (line, value, head))
                args = toks[i + 1:i + 1 + arity[value]]
                if len(args) < arity[value]:
                    raise MelError('line %d: %s lacks its values' % (line, value))
                for kind2, arg in args:
                    if kind2 == 'word' and arg.startswith('$'):
                        self.variable(line, arg)
                    elif kind2 == 'punct':
                        raise MelError('line %d: %s lacks its values' % (line, value))
                i += 1 + arity[value]
            else:
                rest.append(toks[i])
                i += 1
        names = [v for k, v in rest if k == 'word']
        if len(rest) > 1 or (names and names[0] != '..' and not IDENTIFIER.match(names[0])):
            raise MelError('line %d: %s takes one name' % (line, head))
        self.report.append(('%s %s' % (head, ' '.join(names))).rstrip())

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
        if name in MAYA_PROCEDURES:
            if len(args) != MAYA_PROCEDURES[name] or any(k != 'string' for k, _ in args):
                raise MelError('line %d: %s takes %d strings' % (line, name, MAYA_PROCEDURES[name]))
            self.report.append('maya %s' % name)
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

    def do_addAttr(self, line, head, words, strings):
        # A string attribute of a node the host made: addAttr -ln a -dt "string" node
        if len(words) != 4 or words[0] != '-ln' or words[2] != '-dt' \
                or not IDENTIFIER.match(words[1]) or not IDENTIFIER.match(words[3]) \
                or strings != ['string']:
            raise MelError('line %d: addAttr takes -ln <name> -dt "string" <node>' % line)

    def do_setAttr(self, line, head, words, strings):
        if words[:1] == ['-type']:
            # setAttr -type "string" node.attribute "value"
            if len(words) != 2 or len(strings) != 2 or strings[0] != 'string' \
                    or not re.fullmatch(r'[A-Za-z_]\w*\.[A-Za-z_]\w*', words[1]):
                raise MelError('line %d: setAttr -type takes "string", an attribute and a value'
                               % line)
            return
        if len(strings) != 1 or len(words) != 1:
            raise MelError('line %d: setAttr takes an attribute and a value' % line)
        self.use(line, strings[0])

    def do_select(self, line, head, words, strings):
        _, rest = self.flags(line, words, {'-r': 0})
        for name in rest:
            self.use(line, name)
        self.selected = rest

    def do_namespace(self, line, head, words, strings):
        # namespace -set ":<name>" or -add "<name>": the name one string
        if len(words) != 1 or words[0] not in ('-set', '-add') or len(strings) != 1:
            raise MelError('line %d: namespace takes -set or -add and one string' % line)

    def do_namespaceInfo(self, line, head, words, strings):
        if words not in (['-currentNamespace'], ['-cur']) or strings:
            raise MelError('line %d: namespaceInfo takes -currentNamespace' % line)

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
    # Global procedures are known before the text runs, as in MEL.
    checker.procedures.update(re.findall(r'global\s+proc\s+([A-Za-z_]\w*)', script))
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
