#!/usr/bin/env python3
"""A library source compiled with the strict Qt string rules in one target has them in every target
that compiles it: a copy built without them (in a fuzz or replay program, a test) could hide an
implicit conversion that the library forbids. The programs' own sources (fuzz/, tests/, bench/,
tools/) are shared between Qt and plain programs and are not checked."""
import json
import sys
from collections import defaultdict

RULES = ("-DQT_NO_CAST_FROM_ASCII", "-DQT_NO_CAST_TO_ASCII", "-DQT_NO_URL_CAST_FROM_STRING")


def main(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    strict = defaultdict(set)
    for entry in entries:
        if any(part in entry.get("file") for part in ("/fuzz/", "/tests/", "/bench/", "/tools/")):
            continue
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        strict[entry.get("file")].add(all(rule in command for rule in RULES))
    mixed = sorted(file for file, kinds in strict.items() if kinds == {True, False})
    for file in mixed:
        print(f"{file}: compiled with the strict string rules in one target and without them in another")
    return 1 if mixed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
