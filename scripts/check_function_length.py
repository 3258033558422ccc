#!/usr/bin/env python3
"""Names every function over the limit of lines that is not a table.

A function is measured from the line of its opening brace to the line of
its closing brace. A lambda is a function of its own: it is measured on its
own, and also counts in the function around it.

A table only lays out data, and may be as long as its data:
- a switch of one-line cases: apart from the braces, the `switch` line and
  the `case`/`default` lines (a label, and at most one statement on the
  same line), the body holds at most two lines (a return after the switch,
  say);
- a data initialiser: the body holds no control flow and no lambda, and at
  most two statements (a declaration with its braced initialiser, and a
  return).

Usage: check_function_length.py [--root DIR] [--limit N] [--except NAME]... FOLDER...
Exits 1 and prints each function over the limit (FOLDERs are relative to
the root; every .h and .cpp file below them is read but those in a folder
named by --except, at any depth: tests keep a limit of their own).
"""
import argparse
import bisect
import os
import re
import sys

LIMIT = 150
HEAD_WINDOW = 4000  # characters before a brace that can hold its lambda's head
SOURCES = (".h", ".cpp")
SCOPE_WORDS = re.compile(r"\b(class|struct|union|enum|namespace|extern)\b")
TEMPLATE_HEAD = re.compile(r"^\s*template\s*<[^{;]*?>\s*")
TRAILING_RETURN = re.compile(r"->\s*[\w:<>,\s*&]+$")
QUALIFIERS = ("const", "noexcept", "override", "final", "mutable", "volatile", "constexpr",
              "try", "&&", "&")
CONTROL = re.compile(r"\b(if|else|for|while|do|switch|case|goto)\b")
CASE_LINE = re.compile(r"^(case\b.*?|default)\s*:(?!:)(.*)$")
IDENTIFIER_END = re.compile(r"[\w>]$")
NAME_BEFORE_PARAMETERS = re.compile(r"((?:~?[\w]+|operator\s*\S+?)(?:\s*::\s*~?\w+)*)\s*$")


BLANKED = re.compile(
    r"^[ \t]*#(?:\\\n|.)*"  # a directive, with its continued lines
    r"|//.*"
    r"|/\*(?:.|\n)*?\*/"
    r'|\bR"([^(\s]*)\((?:.|\n)*?\)\1"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|(?<!\w)'(?:\\.|[^'\\\n])*'",  # after a digit, a quote separates digits
    re.MULTILINE)


def clean(text):
    """The text with comments, literals and preprocessor lines blanked to
    spaces; line breaks are kept, so line numbers stay."""
    return BLANKED.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), text)


def matching_open(text, close_at):
    """The index of the bracket that the one at close_at closes."""
    pairs = {")": "(", "]": "[", "}": "{", ">": "<"}
    closer = text[close_at]
    depth = 0
    for i in range(close_at, -1, -1):
        if text[i] == closer:
            depth += 1
        elif text[i] == pairs[closer]:
            depth -= 1
            if depth == 0:
                return i
    return 0


def strip_qualifiers(head):
    head = head.rstrip()
    while True:
        before = head
        head = TRAILING_RETURN.sub("", head).rstrip()
        if head.endswith(")") and re.search(r"\bnoexcept\s*\($", head[:matching_open(head, len(head) - 1)]):
            head = head[:matching_open(head, len(head) - 1)].rstrip()
        for word in QUALIFIERS:
            if head.endswith(word) and (not word[0].isalpha() or not head[:-len(word)][-1:].isalnum()):
                head = head[:-len(word)].rstrip()
        if head == before:
            return head


def is_lambda(text, brace):
    """Whether the brace at brace opens a lambda's body."""
    head = strip_qualifiers(text[max(0, brace - HEAD_WINDOW):brace])
    if head.endswith(")"):
        head = head[:matching_open(head, len(head) - 1)].rstrip()
    if not head.endswith("]"):
        return False
    before = head[:matching_open(head, len(head) - 1)].rstrip()
    # an index, not a capture list: a[i] or f()[i]
    return not (before and (before[-1].isalnum() or before[-1] in "_)]"))


def classify_at_scope(head):
    """What a brace opens at namespace or class level."""
    head = TEMPLATE_HEAD.sub("", head)
    if SCOPE_WORDS.search(head.split("(")[0]):
        return "scope"
    bare = strip_qualifiers(head)
    if "(" not in head or not bare or bare[-1] in "=,([{":
        return "data"
    if IDENTIFIER_END.search(bare) and not TRAILING_RETURN.search(head.rstrip()):
        return "data"  # a member initialised with braces: a_{1}
    return "function"


def function_name(head):
    bare = strip_qualifiers(TEMPLATE_HEAD.sub("", head))
    # a constructor's initialisers come after its parameters
    depth = 0
    for i, c in enumerate(bare):
        depth += c in "(<[{"
        depth -= c in ")>]}"
        if c == ":" and depth == 0 and bare[i - 1:i] != ":" and bare[i + 1:i + 2] != ":":
            bare = bare[:i].rstrip()
            break
    if bare.endswith(")"):
        bare = bare[:matching_open(bare, len(bare) - 1)]
    found = NAME_BEFORE_PARAMETERS.search(bare)
    return re.sub(r"\s+", "", found.group(1)) if found else "a function"


def is_table(body):
    lines = [line.strip() for line in body.splitlines() if line.strip() not in ("", "{", "}")]
    others = 0
    has_case = False
    for line in lines:
        case = CASE_LINE.match(line)
        if case:
            has_case = True
            if case.group(2).count(";") > 1 or CONTROL.search(case.group(2)):
                return False
        elif not re.match(r"^switch\s*\(.*\)\s*\{?$", line):
            others += 1
    if has_case and others <= 2:
        return True
    if CONTROL.search(body) or re.search(r"\]\s*(\([^)]*\))?\s*(mutable\s*)?\{", body):
        return False
    depth, statements = 0, 0
    for c in body:
        depth += c == "("
        depth -= c == ")"
        statements += c == ";" and depth == 0
    return statements <= 2


def functions(text):
    """(first line, last line, name, is a lambda, body) of every function."""
    text = clean(text)
    found = []
    stack = []  # (kind, index of the brace, name)
    head_from = 0
    line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
    for match in re.finditer(r"[{};]", text):
        i, c = match.start(), match.group()
        at_scope = all(kind == "scope" for kind, _, _ in stack)
        if c == "{":
            inside = next((name for kind, _, name in reversed(stack) if kind == "function"), None)
            if is_lambda(text, i):
                stack.append(("function", i, f"a lambda in {inside}" if inside else "a lambda"))
            elif at_scope:
                head = text[head_from:i]
                kind = classify_at_scope(head)
                stack.append((kind, i, function_name(head) if kind == "function" else ""))
                if kind == "scope":
                    head_from = i + 1
            else:
                stack.append(("block", i, ""))
        elif c == "}" and stack:
            kind, start, name = stack.pop()
            if kind == "function":
                first = bisect.bisect_right(line_starts, start)
                last = bisect.bisect_right(line_starts, i)
                found.append((first, last, name, name.startswith("a lambda"), text[start + 1:i]))
            if kind in ("function", "scope") and all(k == "scope" for k, _, _ in stack):
                head_from = i + 1
        elif c == ";" and at_scope:
            head_from = i + 1
    return found


def check_file(path, limit=LIMIT):
    """Messages for each function of the file over the limit."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    messages = []
    for first, last, name, lambda_, body in functions(text):
        length = last - first + 1
        if length > limit and (lambda_ or not is_table(body)):
            messages.append(f"{path}:{first}: {name} is {length} lines, over {limit} "
                            f"(cut it into named stages, or make it a table)")
    return messages


def check(root, folders, limit=LIMIT, passed_over=()):
    messages = []
    for folder in folders:
        for directory, dirs, names in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in passed_over)
            for name in sorted(names):
                if name.endswith(SOURCES):
                    path = os.path.join(directory, name)
                    messages += [m.replace(root + os.sep, "", 1)
                                 for m in check_file(path, limit)]
    return messages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--limit", type=int, default=LIMIT)
    parser.add_argument("--except", dest="passed_over", action="append", default=[],
                        metavar="NAME", help="pass over every folder of this name")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    messages = check(os.path.normpath(args.root), args.folders, args.limit, args.passed_over)
    for message in messages:
        print(message)
    return 1 if messages else 0


if __name__ == "__main__":
    sys.exit(main())
