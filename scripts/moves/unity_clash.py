#!/usr/bin/env python3
"""Names that two sources of one unity batch both define at file level in
an anonymous namespace or as statics. Usage: unity_clash.py BUILD_DIR"""
import collections, glob, os, re, sys
INC = re.compile(r'#include "([^"]+)"')
DEF = re.compile(r'^(?:static\s+|constexpr\s+|const\s+|inline\s+|thread_local\s+)*'
                 r'(?:struct\s+|class\s+|enum\s+class\s+|enum\s+|using\s+)?'
                 r'(?:[\w:<>,\*&]+\s+)*?[\*&]*(\w+)\s*(?:=|\(|\[|;|\{|:[^:]|$)')
STRIP = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*')
def names(path):
    out = set(); depth = 0; anon_depths = []; pending = None
    text = re.sub(r'/\*.*?\*/', '', open(path, errors='replace').read(), flags=re.S)
    for raw in text.split('\n'):
        s = STRIP.sub('""', raw)
        st = s.strip()
        if re.match(r'^namespace\s*(\{|$)', st):
            pending = 'anon'
        elif re.match(r'^namespace\s+[\w:]+\s*(\{|$)', st):
            pending = 'named'
        at_top = (not anon_depths and depth == 0) or (anon_depths and depth == anon_depths[-1])
        if s and s[0] not in ' \t#}{' and not st.startswith(('namespace', 'template', 'extern')):
            if (anon_depths and depth == anon_depths[-1]) or (depth == 0 and s.startswith('static ')):
                m = DEF.match(s)
                if m and not m.group(1).isupper() and m.group(1) not in ('operator', 'const', 'return', 'std', 'public', 'private', 'protected'):
                    out.add(m.group(1))
        for ch in s:
            if ch == '{':
                depth += 1
                if pending == 'anon':
                    anon_depths.append(depth)
                pending = None
            elif ch == '}':
                if anon_depths and depth == anon_depths[-1]:
                    anon_depths.pop()
                depth -= 1
    return out
for u in sorted(glob.glob(sys.argv[1] + '/**/Unity/unity_*.cxx', recursive=True)):
    files = [f for f in INC.findall(open(u).read()) if os.path.exists(f)]
    seen = collections.defaultdict(list)
    for f in files:
        for n in names(f):
            seen[n].append(f)
    for n, fs in seen.items():
        if len(fs) > 1:
            print(f"{n}: {' '.join(fs)}")
