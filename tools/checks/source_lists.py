#!/usr/bin/env python3
"""Keeps the build's explicit source lists.

    tools/checks/source_lists.py [--root DIR]          fails naming every source on disk that
                                                       no list names, every listed file that
                                                       does not exist, and every folder that
                                                       has sources but is not in the build
    tools/checks/source_lists.py --write [--root DIR]  adds every unlisted source to its
                                                       folder's sources.cmake (and drops the
                                                       entries whose file is gone), and adds
                                                       new folders to the build's folder lists

Every folder that holds the sources of a library part, a test area or a benchmark (a "unit")
has a `sources.cmake` naming its files, relative to that folder, so adding a file changes a
list file and CMake configures again: that is what makes the code generator see a new
Q_OBJECT header in an existing build folder. The app's units say which files go to the data
library (QtCore only: tallymar_data_sources) and which to the app library
(tallymar_app_sources). A few programs name their few files in their CMakeLists.txt instead.
"""
import argparse
import os
import re
import sys
from pathlib import Path

FOLDERS = ("app", "bench", "host", "tests", "tools")
SUFFIXES = (".h", ".cpp")
# Built outside CMake: the Windows cross-build of the platform layer.
OUTSIDE_CMAKE = {"host/platform/win32/link_check_main.cpp": "scripts/check-win32"}
# Each folder goes whole to one library: the data library (QtCore only), the sync engine's
# library (Core, Network, WebSockets, Gui) or the app library (widgets).
DATA_CORE = {"async", "config", "csv", "database", "diagnostics", "errors", "providers", "state",
             "storage", "utils"}
SYNC_CORE = {"assets", "sync"}
DATA_FEATURE_LAYERS = {"data", "domain", "providers"}
COMMAND_OF_LIBRARY = {"data": "tallymar_data_sources", "sync": "tallymar_sync_sources",
                      "app": "tallymar_app_sources"}
LIST_HEADER = "# Kept by tools/checks/source_lists.py --write; edit by hand as you like."
COMMAND = re.compile(r"^(tallymar_\w+_sources)\((.*?)\)", re.M | re.S)


def rel(path, base):
    return str(path.relative_to(base)).replace(os.sep, "/")


def subfolders(folder):
    return sorted(d for d in folder.iterdir() if d.is_dir()) if folder.is_dir() else []


def library_of(app_rel):
    """The library a file of the app goes to, from its path below app/."""
    parts = app_rel.split("/")
    if parts[0] == "l10n":
        return "data"
    if parts[0] == "core" and len(parts) > 2:
        if parts[1] in DATA_CORE:
            return "data"
        if parts[1] in SYNC_CORE:
            return "sync"
        return "app"
    if parts[0] == "features" and len(parts) > 3 and parts[2] in DATA_FEATURE_LAYERS:
        return "data"
    return "app"


class Registry:
    """A `set(<variable> ...)` block in a CMakeLists.txt naming the unit folders below `base`."""

    def __init__(self, root, cmake_file, variable, base):
        self.path = root / cmake_file
        self.variable = variable
        self.base = root / base

    def block(self):
        text = self.path.read_text()
        match = re.search(rf"set\({self.variable}\n(.*?)\)", text, re.S)
        if not match:
            raise SystemExit(f"{rel(self.path, self.path.parents[0])}: no set({self.variable} ...)")
        return text, match

    def names(self):
        return self.block()[1].group(1).split()

    def write(self, names):
        text, match = self.block()
        body = "".join(f"  {n}\n" for n in sorted(names)).rstrip("\n")
        self.path.write_text(text[:match.start(1)] + body + text[match.end(1):])


def registries(root):
    return [Registry(root, "app/CMakeLists.txt", "TALLYMAR_APP_UNITS", "app"),
            Registry(root, "tests/CMakeLists.txt", "TALLYMAR_DATA_TEST_AREAS", "tests/data"),
            Registry(root, "tests/CMakeLists.txt", "TALLYMAR_SYNC_TEST_AREAS", "tests/sync"),
            Registry(root, "tests/CMakeLists.txt", "TALLYMAR_APP_TEST_AREAS", "tests/app"),
            Registry(root, "tests/CMakeLists.txt", "TALLYMAR_TOOL_TEST_AREAS", "tests/tools"),
            Registry(root, "bench/CMakeLists.txt", "TALLYMAR_BENCHMARKS", "bench")]


def units(root):
    """{unit folder: (registry or None, what its list says about itself, grouping of new files)}"""
    out = {}
    app = root / "app"

    def app_group(unit):
        return lambda f: COMMAND_OF_LIBRARY[library_of(rel(unit / f, app))]

    app_registry, data_areas, sync_areas, app_areas, tool_areas, benches = registries(root)
    for top in subfolders(app):
        inner = subfolders(top) if top.name in ("core", "features", "ui") else [top]
        for unit in inner:
            out[unit] = (app_registry, f"Sources of app/{rel(unit, app)}.", app_group(unit))
    for registry, what in ((data_areas, "data test"), (sync_areas, "sync test"),
                           (app_areas, "widget test"),
                           (tool_areas, "tool test")):
        for unit in subfolders(registry.base):
            out[unit] = (registry, f"Sources of the {what} program of {rel(unit, root)}.",
                         lambda f: "tallymar_test_sources")
    for unit in subfolders(benches.base):
        out[unit] = (benches, f"Sources of the benchmark program bench_{unit.name}.",
                     lambda f: "tallymar_bench_sources")
    for sub, header in (("tests/support", "The data tests' shared fixtures (QtCore only)."),
                        ("tests/support/ui", "The widget tests' shared fixtures."),
                        ("tools/sync_test_server", "Sources of the loopback sync server's library.")):
        command = "tallymar_tool_sources" if sub.startswith("tools") else "tallymar_test_sources"
        out[root / sub] = (None, header, lambda f, command=command: command)
    return out


def read_list(list_file):
    """[(command, [files])] of a sources.cmake."""
    if not list_file.exists():
        return []
    text = re.sub(r"#[^\n]*", "", list_file.read_text())
    return [(m.group(1), m.group(2).split()) for m in COMMAND.finditer(text)]


def write_list(list_file, header, groups):
    lines = [f"# {header}", LIST_HEADER]
    for command, files in groups:
        if files:
            lines += [f"{command}(", *(f"  {f}" for f in files), ")"]
    list_file.write_text("\n".join(lines) + "\n")


def cmake_named(root):
    """Paths (relative to root) that a CMakeLists.txt names outright."""
    named = set()
    for folder in FOLDERS:
        for cmake_file in (root / folder).rglob("CMakeLists.txt"):
            here = cmake_file.parent
            text = re.sub(r"#[^\n]*", "", cmake_file.read_text())
            for token in re.findall(r"[\w./${}-]+\.(?:cpp|h)\b", text):
                token = (token.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(here))
                         .replace("${PROJECT_SOURCE_DIR}", str(root)))
                if "$" in token:
                    continue
                path = Path(token) if os.path.isabs(token) else here / token
                named.add(rel(Path(os.path.normpath(path)), root))
    return named


def owner(path, unit_folders):
    """The nearest unit folder holding path, or None."""
    for parent in path.parents:
        if parent in unit_folders:
            return parent
    return None


def run(root, write):
    root = root.resolve()
    found = units(root)
    on_disk = sorted(p for folder in FOLDERS for p in (root / folder).rglob("*")
                     if p.suffix in SUFFIXES and p.is_file())
    named = cmake_named(root)
    faults = []

    # Units that hold sources belong in the build's folder list; listed units must exist.
    holding = {owner(p, found) for p in on_disk} - {None}
    registry_folders = {}
    for unit, (registry, _, _) in found.items():
        if registry is not None:
            registry_folders.setdefault(registry, set())
            if unit in holding:
                registry_folders[registry].add(rel(unit, registry.base))
    for registry, wanted in registry_folders.items():
        listed = set(registry.names())
        absent = sorted(wanted - listed)
        gone = sorted(n for n in listed if not (registry.base / n / "sources.cmake").exists()
                      and n not in wanted)
        if write and (absent or gone):
            registry.write((listed | wanted) - set(gone))
            continue
        where = rel(registry.path, root)
        faults += [f"{rel(registry.base / n, root)}/ is not in {registry.variable} of {where}"
                   for n in absent]
        faults += [f"{rel(registry.base / n, root)}/ is in {registry.variable} of {where} "
                   f"but has no sources.cmake" for n in gone]

    # Every source is in its unit's list (or named by a CMakeLists.txt); every entry exists.
    by_unit = {}
    for path in on_disk:
        key = rel(path, root)
        unit = owner(path, found)
        if unit is not None:
            by_unit.setdefault(unit, []).append(rel(path, unit))
        elif key not in named and key not in OUTSIDE_CMAKE:
            faults.append(f"{key} is in no list (and its folder has no sources.cmake)")
    for unit in sorted(set(by_unit) | {u for u in found if (u / "sources.cmake").exists()}):
        _, header, group = found[unit]
        list_file = unit / "sources.cmake"
        groups = read_list(list_file)
        listed = {f for _, files in groups for f in files}
        files = by_unit.get(unit, [])
        unlisted = [f for f in files if f not in listed and rel(unit / f, root) not in named]
        missing = sorted(f for f in listed if not (unit / f).is_file())
        if write and (unlisted or missing or not list_file.exists()):
            merged = {}
            for command, entries in groups:
                merged.setdefault(command, []).extend(f for f in entries if f not in missing)
            for f in unlisted:
                merged.setdefault(group(f), []).append(f)
            write_list(list_file, header, [(c, sorted(set(fs))) for c, fs in merged.items()])
            continue
        faults += [f"{rel(unit / f, root)} is in no list (add it to {rel(list_file, root)})"
                   for f in unlisted]
        faults += [f"{rel(unit / f, root)} is listed in {rel(list_file, root)} but does not exist"
                   for f in missing]
        faults += [f"{rel(unit / f, root)} is listed under {command} in {rel(list_file, root)} "
                   f"but its folder goes to {group(f)}"
                   for command, entries in groups for f in entries
                   if f not in missing and group(f) != command]
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write", action="store_true")
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2])
    args = parser.parse_args()
    faults = run(args.root, args.write)
    if faults:
        print(f"{len(faults)} source list faults (run tools/checks/source_lists.py --write "
              "to mend the lists):", *faults, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
