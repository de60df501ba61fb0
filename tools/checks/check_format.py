#!/usr/bin/env python3
"""Fails when a C++ source of the tree differs from what the pinned clang-format makes of it.

    tools/checks/check_format.py [--clang-format PATH]

Checks every tracked .h and .cpp under app, host, tests, bench and tools (every such file on
disk when the tree is not a git checkout), with the style of the root .clang-format. Prints
the files that differ; fix them with `clang-format-14 -i <file>`.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FOLDERS = ("app", "host", "tests", "bench", "tools")
SUFFIXES = (".h", ".cpp")


def tracked_sources():
    try:
        listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", "--", *FOLDERS],
                                capture_output=True, check=True).stdout
        names = [n for n in listed.decode().split("\0") if n]
    except (OSError, subprocess.CalledProcessError):
        names = [str(Path(d, f).relative_to(ROOT)) for folder in FOLDERS
                 for d, _, files in os.walk(ROOT / folder) for f in files]
    return sorted(n for n in names if n.endswith(SUFFIXES) and (ROOT / n).is_file())


def differs(clang_format, name):
    source = (ROOT / name).read_bytes()
    result = subprocess.run([clang_format, f"--style=file:{ROOT / '.clang-format'}",
                             f"--assume-filename={name}"],
                            input=source, capture_output=True, check=True)
    return result.stdout != source


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clang-format", default="clang-format-14")
    args = parser.parse_args()
    names = tracked_sources()
    if not names:
        print("no sources found under", ROOT)
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        verdicts = list(pool.map(lambda n: differs(args.clang_format, n), names))
    stale = [n for n, d in zip(names, verdicts) if d]
    if stale:
        print(f"{len(stale)} of {len(names)} files are not formatted "
              f"(run {args.clang_format} -i on them):", *stale, sep="\n  ")
        return 1
    print(f"{len(names)} files formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
