#!/usr/bin/env python3
"""Fails on a brace-initialised temporary inside a co_await expression.

GCC 12 destroys the brace-initialised temporaries of a co_await expression twice (a change set
built in place, an aggregate, a lambda handed straight to the awaited call), which corrupts
memory long after the line that caused it. Build such values in a named local before the
co_await instead:

    ProductsCompanion change(fields);              // fine
    co_await awaitFuture(db.update(change));

    co_await awaitFuture(db.update(ProductsCompanion{fields}));   // refused here

    coawait_temporaries.py [folder...]   prints each one found, exits 1 on any
"""
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp"}
TOKEN = re.compile(r"\bco_await\b")
OPENERS = {"(": ")", "[": "]", "<": ">"}


def code_only(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def operand(code, start):
    """The awaited expression after a co_await: names, member access, calls and indexing."""
    i, n = start, len(code)
    while i < n and code[i].isspace():
        i += 1
    begin = i
    while i < n:
        c = code[i]
        if c.isalnum() or c == "_" or c in ".:":
            i += 1
        elif code.startswith("->", i):
            i += 2
        elif c in "([" or (c == "<" and i > begin and (code[i - 1].isalnum() or code[i - 1] == "_")):
            close, depth = OPENERS[c], 0
            j = i
            while j < n:
                if code[j] in "([{<" and (code[j] != "<" or c == "<"):
                    depth += 1
                elif code[j] in ")]}>" and (code[j] != ">" or c == "<"):
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            if c == "<" and j >= n:
                break
            i = j + 1
        elif c.isspace() and i + 1 < n and code[i + 1] in "(.[" :
            i += 1
        else:
            break
    return code[begin:i]


def faults_in(path, root):
    code = code_only(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    for match in TOKEN.finditer(code):
        expression = operand(code, match.end())
        if "{" in expression:
            line = code.count("\n", 0, match.start()) + 1
            found.append(f"{path.relative_to(root)}:{line}: brace-initialised temporary in a "
                         f"co_await expression (build it in a named local first): "
                         f"co_await {' '.join(expression.split())[:100]}")
    return found


def main(argv):
    folders = [Path(a) for a in argv[1:]] or [Path(__file__).resolve().parents[2] / "app"]
    faults = []
    for folder in folders:
        root = folder.parent
        for path in sorted(folder.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                faults += faults_in(path, root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
