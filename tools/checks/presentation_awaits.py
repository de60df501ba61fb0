#!/usr/bin/env python3
"""Fails on a context-free awaitFuture in the app's presentation code.

A screen's step waits with the screen as its context, `co_await awaitFuture(f, this)`, so that
a screen closed meanwhile ends the step instead of resuming into freed widgets. A call with
the future alone is refused in every file below a `presentation/` folder, unless the file is
named in the allow-list (paths below app/, one per line, `#` starts a comment), which holds
the files still to be ported; a listed file that has no such call any more is a fault as
well, so the list only shrinks.

A plain `awaitFuture` there takes `this` as its context and nothing else: a helper handed the
screen waits with `awaitOnScreen(f, screen)`, whose context can only be a widget, and a road
that must go on after its screen has closed with `awaitBeyondScreen(f, road)`
(`app/shared/screen_awaits.h`), so that every other lifetime is a choice the code names.

    presentation_awaits.py [--allowed FILE] [app folder]   prints each one, exits 1 on any
"""
import argparse
import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True
from coawait_temporaries import code_only  # noqa: E402

SOURCE_SUFFIXES = {".h", ".cpp"}
CALL = re.compile(r"\bawaitFuture\s*\(")
DEFAULT_ALLOWED = Path(__file__).resolve().parent / "presentation_awaits_allowed.txt"


def arguments(code, open_paren):
    """The arguments of the call whose "(" is at open_paren, each as its stripped text."""
    depth, angle, i, n = 0, 0, open_paren, len(code)
    starts = [open_paren + 1]
    while i < n:
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                break
        elif c == "<" and (code[i - 1].isalnum() or code[i - 1] == "_"):
            # Formatted code spaces its comparisons: "name<" opens template arguments.
            angle += 1
        elif c == ">" and angle and code[i - 1] != "-":
            angle -= 1
        elif c == "," and depth == 1 and not angle:
            starts.append(i + 1)
        i += 1
    ends = [start - 1 for start in starts[1:]] + [i]
    texts = [code[start:end].strip() for start, end in zip(starts, ends)]
    return [] if texts == [""] else texts


def faults_in(path, root):
    code = code_only(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    for match in CALL.finditer(code):
        given = arguments(code, match.end() - 1)
        line = code.count("\n", 0, match.start()) + 1
        if len(given) < 2:
            found.append(f"{path.relative_to(root)}:{line}: awaitFuture without a context in "
                         f"presentation code (pass the screen: awaitFuture(f, this))")
        elif given[1] != "this":
            found.append(f"{path.relative_to(root)}:{line}: awaitFuture with the context "
                         f"'{given[1]}' in presentation code (the screen waits with this; a "
                         f"helper handed the screen with awaitOnScreen(f, screen); a road that "
                         f"outlives its screen with awaitBeyondScreen(f, road))")
    return found


def presentation_files(app):
    for path in sorted(app.rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file() \
                and "presentation" in path.relative_to(app).parts[:-1]:
            yield path


def read_allowed(list_file):
    if not list_file.exists():
        return set()
    lines = (line.split("#", 1)[0].strip() for line in list_file.read_text().splitlines())
    return {line for line in lines if line}


def check(app, allowed):
    """Every fault, as lines of text: unlisted files with context-free awaits, stale entries."""
    faults, offending = [], set()
    for path in presentation_files(app):
        rel = path.relative_to(app).as_posix()
        found = faults_in(path, app.parent)
        if found:
            offending.add(rel)
            if rel not in allowed:
                faults += found
    faults += [f"{rel} is in the allow-list but awaits with a context everywhere (or is gone): "
               f"remove it from the list" for rel in sorted(allowed - offending)]
    return faults


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--allowed", type=Path, default=DEFAULT_ALLOWED)
    parser.add_argument("app", type=Path, nargs="?",
                        default=Path(__file__).resolve().parents[2] / "app")
    args = parser.parse_args(argv[1:])
    faults = check(args.app.resolve(), read_allowed(args.allowed))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
