import os, re, collections, sys
sys.path.insert(0, __import__('os').path.join(__import__('os').path.dirname(__file__), '..'))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NOT = ('tests','benchmarks','tools','program','demo')
def libcode(p): return not any(x in NOT for x in p.split('/')[:-1])
def file_graph(root, lib):
    files = []
    for d, ds, fs in os.walk(os.path.join(root, lib)):
        for f in fs:
            if f.endswith(('.h','.cpp')):
                p = os.path.relpath(os.path.join(d,f), root)
                if libcode(p): files.append(p)
    g = {}
    for p in files:
        out = set()
        for line in open(os.path.join(root,p), errors='replace'):
            m = INCLUDE.match(line)
            if m and m.group(1).startswith(lib) and m.group(1) in files_set(files):
                out.add(m.group(1))
        g[p] = out
    return g
_fs = {}
def files_set(files):
    k = id(files)
    if k not in _fs: _fs[k] = set(files)
    return _fs[k]
def unit(p):  # header and source together
    return os.path.splitext(p)[0]
def quotient(g, assign):
    q = collections.defaultdict(set)
    for a, outs in g.items():
        for b in outs:
            fa, fb = assign(a), assign(b)
            if fa != fb: q[fa].add(fb)
        q[assign(a)]
    return q
def find_cycle(q):
    color = {}; stack = []
    def dfs(v):
        color[v] = 1; stack.append(v)
        for w in q.get(v, ()):
            if color.get(w) == 1: return stack[stack.index(w):] + [w]
            if w not in color:
                c = dfs(w)
                if c: return c
        color[v] = 2; stack.pop(); return None
    for v in list(q):
        if v not in color:
            c = dfs(v)
            if c: return c
    return None
