#!/usr/bin/env python3
"""Include circles in src/.

A unit is a header with its source (same path without the extension); unit A
depends on unit B when a file of A includes B's header. Prints every set of
more than one unit that depend on each other in a circle, with the
subsystem folders it spans, and exits 1 when a circle spans two or more
folders (a subsystem that needs another while that one needs it back has no
clear edge). A circle inside one folder is only listed.

Usage: include_circles.py [--repo DIR] [--quiet]
"""
import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_units(src):
    edges = collections.defaultdict(set)
    units = set()
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            rel = os.path.relpath(os.path.join(root, name), src)
            unit = os.path.splitext(rel)[0]
            units.add(unit)
            with open(os.path.join(root, name), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target = os.path.splitext(m.group(1))[0]
                if target != unit and os.path.exists(os.path.join(src, m.group(1))):
                    edges[unit].add(target)
    return units, edges


def circles(units, edges):
    """Tarjan's strongly connected components, iteratively (no recursion limit)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                elif child in on_stack:
                    low[unit] = min(low[unit], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[unit])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--repo', default='.')
    ap.add_argument('--quiet', action='store_true')
    a = ap.parse_args()
    units, edges = read_units(os.path.join(a.repo, 'src'))
    spanning = 0
    for component in circles(units, edges):
        folders = sorted({u.split('/')[0] for u in component})
        spanning += len(folders) > 1
        if not a.quiet or len(folders) > 1:
            print(f'circle of {len(component)} units over {", ".join(folders)}')
            for unit in component:
                print('   ', unit)
    print(f'circles spanning two or more folders: {spanning}')
    return 1 if spanning else 0


if __name__ == '__main__':
    sys.exit(main())
