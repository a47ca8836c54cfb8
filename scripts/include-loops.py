#!/usr/bin/env python3
"""Lists the loops of the include graph of src/ and fails when there is one.

A unit is a header with its sources (X.h, X.cpp, and an XPart.cpp beside it
that includes X.h first); a unit uses another when one of its files includes
a header of the other. A loop is a set of units that use each other round,
found as the strongly connected sets of two or more units (Tarjan). Calls
follow includes, so a graph without loops has no calls in a loop either.

    python3 scripts/include-loops.py [FOLDER]   (default: src/ of this tree)
"""
import os, re, sys
root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
inc = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
files = {}
for d, _, names in os.walk(root):
    for n in names:
        if n.endswith(('.h', '.cpp')):
            p = os.path.relpath(os.path.join(d, n), root)
            files[p] = inc.findall(open(os.path.join(d, n), encoding='utf-8').read())
def unit(p):
    return os.path.splitext(p)[0]
units = {}
for p, incs in files.items():
    u = unit(p)
    if p.endswith('.cpp') and incs and not os.path.exists(os.path.join(root, u + '.h')):
        first = unit(incs[0])  # e.g. CataloguePanelExchange.cpp -> CataloguePanel
        if first + '.h' in files and os.path.dirname(first) == os.path.dirname(u):
            u = first
    units.setdefault(u, set()).update(unit(i) for i in incs if i in files and unit(i) != u)
index, low, stack, on, out, n = {}, {}, [], set(), [], [0]
sys.setrecursionlimit(10000)
def visit(v):
    index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
    for w in units.get(v, ()):
        if w not in index:
            visit(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        c = []
        while True:
            w = stack.pop(); on.discard(w); c.append(w)
            if w == v: break
        if len(c) > 1: out.append(sorted(c))
for v in list(units):
    if v not in index: visit(v)
for c in out: print('loop:', ' <-> '.join(c))
print(f'{len(units)} units, {sum(len(e) for e in units.values())} edges, {len(out)} loops')
sys.exit(1 if out else 0)
