#!/usr/bin/env python3
"""Checks that the app's includes point one way.

The units are the top-level folders of the app tree: each folder directly below it
(core, shared, shell, startup, ...), each feature below features/ ("features/sales"), and
each file at its root on its own: there the host's contract header sits below everything and
the entry point that starts the app above everything. The check fails when

  * the units' include graph has a cycle,
  * core includes a feature,
  * a feature's domain includes a data folder,
  * a feature includes another feature's folders other than its domain and providers.

Includes are the quoted, root-relative ones ("core/utils/clock.h"); a quoted include that
names no file of the tree (a Qt or generated header) is left out.

    check_layers.py <app folder>          prints every fault, exits 1 on any
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
# What one feature may use of another.
PUBLIC_FEATURE_PARTS = {"domain", "providers"}


def unit_of(rel):
    """The unit a root-relative path belongs to."""
    parts = rel.parts
    if len(parts) == 1:
        return parts[0]
    if parts[0] == "features" and len(parts) > 2:
        return "features/" + parts[1]
    return parts[0]


def feature_part(rel):
    """'domain', 'data', ... for a file of a feature; None elsewhere."""
    parts = rel.parts
    if parts[0] == "features" and len(parts) > 3:
        return parts[2]
    return None


def includes(root):
    """(including file, included file) pairs, both relative to root."""
    files = [p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file()]
    known = {p.relative_to(root) for p in files}
    for path in sorted(files):
        rel = path.relative_to(root)
        text = path.read_text(encoding="utf-8", errors="replace")
        for name in INCLUDE.findall(text):
            target = Path(name)
            if target not in known:
                sibling = rel.parent / name
                if sibling not in known:
                    continue
                target = sibling
            yield rel, target


def find_cycles(graph):
    """The strongly connected components with more than one unit (Tarjan)."""
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return cycles


def check(root):
    """Every fault found in the tree, as lines of text."""
    faults = []
    graph = {}
    examples = {}
    for source, target in includes(root):
        a, b = unit_of(source), unit_of(target)
        if a == b:
            if a.startswith("features/") and feature_part(source) == "domain" \
                    and feature_part(target) == "data":
                faults.append(f"domain includes data: {source} -> {target}")
            continue
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
        examples.setdefault((a, b), f"{source} -> {target}")
        if a == "core" and b.startswith("features/"):
            faults.append(f"core includes a feature: {source} -> {target}")
        elif b.startswith("features/") and feature_part(target) not in PUBLIC_FEATURE_PARTS \
                and a.startswith("features/"):
            faults.append(f"{a} includes internals of {b}: {source} -> {target}")
        elif a.startswith("features/") and feature_part(source) == "domain" \
                and feature_part(target) == "data":
            faults.append(f"domain includes data: {source} -> {target}")
    for cycle in find_cycles(graph):
        members = set(cycle)
        edges = sorted(examples[(a, b)] for a in cycle for b in graph[a] if b in members)
        faults.append("include cycle between " + ", ".join(cycle) + ":\n    "
                      + "\n    ".join(edges))
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = Path(argv[1]).resolve()
    if not root.is_dir():
        print(f"not a folder: {root}", file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s) in {root}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
