#!/usr/bin/env python3
"""Checks that the app's includes point one way.

The units are folders: each folder of core/ and ui/ ("core/database", "ui/theme"), each layer
of a feature ("features/sales/domain"; a file directly in a feature's folder is the feature's
own unit), every other folder below the app ("shared", "shell", "startup", ...), and each file
at the root on its own: there the host's contract header sits below everything and the entry
point that starts the app above everything. The check fails when

  * the units' include graph has a cycle,
  * a folder of core includes a folder of core that CORE_EDGES does not allow it (or is not in
    the table at all), or includes anything outside core but the host's contract header,
  * a folder of ui includes anything but core, ui and that header,
  * a feature's presentation includes core/database (screens read providers),
  * a feature's domain includes a data folder,
  * a feature includes another feature's folders other than its domain and providers,
  * a source implements a header of another folder (name.cpp including a name.h that does
    not sit beside it),
  * a file of a lower library includes a file of a higher one: the data library (QtCore only)
    sits below the sync engine's, and both below the app library; which library a file goes
    to is tools/checks/source_lists.py's library_of, the one the build uses (the contract
    header, declarations only, may be read from every library).

Includes are the quoted, root-relative ones ("core/utils/clock.h"), or a bare file name that
sits beside the including file; a quoted include that names no file of the tree (a Qt or
generated header) is left out. A header of the tree spelt any other way ("../shared/kit.h",
"sub/kit.h" from the folder above it, <shared/kit.h>) is a fault of its own, since the check
could not see where it points.

    check_layers.py <app folder>          prints every fault, exits 1 on any
"""

import os
import re
import sys
from pathlib import Path

# The libraries come from the build's own table; nothing is cached beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "checks"))
from source_lists import library_of  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
# What one feature may use of another.
PUBLIC_FEATURE_PARTS = {"domain", "providers"}
# The libraries from the bottom up: each may include the ones below it only.
LIBRARY_RANK = {"data": 0, "sync": 1, "app": 2}
# The host's contract with the app: QtCore only, below everything.
CONTRACT_HEADER = "main_entry.h"

# Which folders of core each folder of core may include. The direction is the point: errors
# sit below everything, the database below the providers, printing below nothing of the UI.
CORE_EDGES = {
    "core/errors": set(),
    "core/async": {"core/errors"},
    "core/csv": {"core/errors", "core/utils"},
    "core/diagnostics": {"core/errors"},
    "core/utils": {"core/errors"},
    "core/state": {"core/errors", "core/utils"},
    "core/config": {"core/errors", "core/utils"},
    "core/storage": {"core/diagnostics", "core/errors", "core/utils"},
    "core/database": {"core/async", "core/config", "core/diagnostics", "core/errors",
                      "core/state", "core/storage", "core/utils"},
    "core/providers": {"core/async", "core/config", "core/database", "core/diagnostics",
                       "core/errors", "core/state", "core/storage", "core/utils"},
    "core/assets": {"core/async", "core/errors", "core/utils"},
    "core/sync": {"core/assets", "core/async", "core/config", "core/database",
                  "core/diagnostics", "core/errors", "core/providers", "core/state",
                  "core/storage", "core/utils"},
    "core/support": {"core/async", "core/config", "core/diagnostics", "core/errors",
                     "core/providers", "core/state", "core/storage", "core/sync", "core/utils"},
    "core/analytics": {"core/async", "core/config", "core/diagnostics", "core/errors",
                       "core/providers", "core/state", "core/storage", "core/sync",
                       "core/utils"},
    "core/export": {"core/csv", "core/errors", "core/utils"},
    "core/printing": {"core/assets", "core/config", "core/errors", "core/utils"},
    "core/services": {"core/errors", "core/printing", "core/state", "core/utils"},
    "core/lifecycle": {"core/errors", "core/state"},
}


def unit_of(rel):
    """The unit a root-relative path belongs to."""
    parts = rel.parts
    if len(parts) == 1:
        return parts[0]
    if parts[0] in ("core", "ui") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    if parts[0] == "features" and len(parts) > 3:
        return "/".join(parts[:3])
    if parts[0] == "features" and len(parts) > 2:
        return "features/" + parts[1]
    return parts[0]


def feature_of(unit):
    """'features/sales' for a unit of that feature; None elsewhere."""
    parts = unit.split("/")
    return "/".join(parts[:2]) if parts[0] == "features" and len(parts) > 1 else None


def feature_part(rel):
    """'domain', 'data', ... for a file of a feature; None elsewhere."""
    parts = rel.parts
    if parts[0] == "features" and len(parts) > 3:
        return parts[2]
    return None


def _tree_file(rel, name, known):
    """The file of the tree an include spelt other than root-relative names, if any."""
    for base in (Path(), rel.parent):
        resolved = Path(os.path.normpath(base / name))
        if not resolved.as_posix().startswith("..") and resolved in known:
            return resolved
    return None


def includes(root, spelling_faults=None):
    """(including file, included file) pairs, both relative to root. A header of the tree
    included under another spelling is added to spelling_faults and left out of the pairs."""
    files = [p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file()]
    known = {p.relative_to(root) for p in files}
    faults = spelling_faults if spelling_faults is not None else []
    for path in sorted(files):
        rel = path.relative_to(root)
        text = path.read_text(encoding="utf-8", errors="replace")
        for name in INCLUDE.findall(text):
            target = Path(name)
            if target in known and ".." not in target.parts:
                yield rel, target
                continue
            if "/" not in name and rel.parent / name in known:
                yield rel, rel.parent / name
                continue
            other = _tree_file(rel, name, known)
            if other is not None:
                faults.append(f'include not spelt from the app folder: "{name}" in {rel}'
                              f' (write "{other.as_posix()}")')
        for name in ANGLE_INCLUDE.findall(text):
            other = _tree_file(rel, name, known)
            if other is not None:
                faults.append(f"include of the app's own header in angle brackets: <{name}>"
                              f' in {rel} (write "{other.as_posix()}")')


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


def edge_faults(a, b, source, target):
    """What is wrong with unit a including unit b (a != b), if anything."""
    if a.startswith("core/"):
        if b == CONTRACT_HEADER:
            return []
        if not b.startswith("core/"):
            return [f"core includes {b.split('/')[0]}: {source} -> {target}"]
        if a not in CORE_EDGES:
            return [f"{a} is not in the table of core's edges: {source} -> {target}"]
        if b not in CORE_EDGES[a]:
            return [f"{a} may not include {b}: {source} -> {target}"]
        return []
    if a.startswith("ui/"):
        if b == CONTRACT_HEADER or b.startswith(("core/", "ui/")):
            return []
        return [f"ui includes {b.split('/')[0]}: {source} -> {target}"]
    faults = []
    fa, fb = feature_of(a), feature_of(b)
    if fa is not None:
        if feature_part(source) == "presentation" and b == "core/database":
            faults.append(f"presentation includes core/database: {source} -> {target}")
        if feature_part(source) == "domain" and feature_part(target) == "data":
            faults.append(f"domain includes data: {source} -> {target}")
        if fb is not None and fb != fa and feature_part(target) not in PUBLIC_FEATURE_PARTS:
            faults.append(f"{fa} includes internals of {fb}: {source} -> {target}")
    return faults


def library_fault(source, target):
    """What is wrong with source including target across libraries, if anything."""
    if target.as_posix() == CONTRACT_HEADER:
        return None
    lower, higher = library_of(source.as_posix()), library_of(target.as_posix())
    if LIBRARY_RANK[lower] >= LIBRARY_RANK[higher]:
        return None
    return f"the {lower} library includes the {higher} library: {source} -> {target}"


def check(root):
    """Every fault found in the tree, as lines of text."""
    faults = []
    graph = {}
    examples = {}
    for source, target in includes(root, faults):
        a, b = unit_of(source), unit_of(target)
        if source.suffix in (".cpp", ".cc") and target.stem == source.stem \
                and target.suffix in (".h", ".hpp") and target.parent != source.parent:
            faults.append(f"implemented outside its folder: {target} in {source}")
        crossing = library_fault(source, target)
        if crossing:
            faults.append(crossing)
        if a == b:
            continue
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
        examples.setdefault((a, b), f"{source} -> {target}")
        faults += edge_faults(a, b, source, target)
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
