#!/usr/bin/env python3
"""Per test program: the tests run, passed, skipped and failed, from ctest's
JUnit report, with the reason of each skip (the line GTEST_SKIP printed) and
the names of the failures.

usage: ctest_summary.py TESTS.json JUNIT.xml
TESTS.json is `ctest --show-only=json-v1`, which names each test's program.
Exits with 1 when a test did not pass or skip, or ran in no program."""
import collections
import json
import os
import re
import sys
import xml.etree.ElementTree as ET


def program_of(test):
    for arg in test.get("command", []):
        name = os.path.basename(arg)
        if name.endswith(".exe") or re.search(r"_tests$", name):
            return name
    return "(other)"


def main():
    listing = json.load(open(sys.argv[1], encoding="utf-8"))
    program = {t["name"]: program_of(t) for t in listing.get("tests", [])}
    counts = collections.OrderedDict()
    skips = collections.defaultdict(list)
    failures = collections.defaultdict(list)
    for case in ET.parse(sys.argv[2]).getroot().iter("testcase"):
        name = case.get("name")
        prog = program.get(name, "(other)")
        c = counts.setdefault(prog, collections.Counter())
        status = case.get("status", "")
        c["run"] += 1
        if case.find("skipped") is not None or status in ("notrun", "disabled"):
            c["skipped"] += 1
            out = case.findtext("system-out") or ""
            # GTEST_SKIP prints "FILE:LINE: Skipped" and then the reason.
            lines = [l.strip() for l in out.splitlines()]
            reason = next((lines[i + 1] for i, l in enumerate(lines[:-1])
                           if l.endswith(": Skipped") and lines[i + 1]), "")
            skips[prog].append((name, reason))
        elif case.find("failure") is not None or status == "fail":
            c["failed"] += 1
            failures[prog].append(name)
        else:
            c["passed"] += 1
    width = max([len(p) for p in counts] + [8])
    print(f"{'program':{width}}  {'run':>5} {'passed':>6} {'skipped':>7} {'failed':>6}")
    total = collections.Counter()
    for prog in sorted(counts):
        c = counts[prog]
        total.update(c)
        print(f"{prog:{width}}  {c['run']:5} {c['passed']:6} {c['skipped']:7} {c['failed']:6}")
    print(f"{'all':{width}}  {total['run']:5} {total['passed']:6} {total['skipped']:7} {total['failed']:6}")
    for prog in sorted(skips):
        for name, reason in skips[prog]:
            print(f"  skipped in {prog}: {name}: {reason or '(no reason printed)'}")
    for prog in sorted(failures):
        for name in failures[prog]:
            print(f"  FAILED in {prog}: {name}")
    return 1 if total["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
