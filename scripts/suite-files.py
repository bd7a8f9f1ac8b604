#!/usr/bin/env python3
"""The test files of a GoogleTest program that hold the tests a ctest filter picks.

  scripts/suite-files.py PROGRAM FILTER           the files (relative to tests/) of the tests whose full
                                                  names (Suite.Case, as ctest names them) FILTER matches
  scripts/suite-files.py --count PROGRAM FILTER   how many of the program's tests FILTER matches

test.sh compiles only these files into the sanitizer builds' test programs, whose runs pick a few
suites, and then checks that those programs hold as many of the picked tests as the release build's.
The program is run with --gtest_list_tests only; an empty FILTER matches every test.
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def listed_tests(program):
    """(full name, file) of every test of the program."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "tests.json")
        subprocess.run([program, "--gtest_list_tests", "--gtest_output=json:" + out], check=True,
                       stdout=subprocess.DEVNULL)
        with open(out, encoding="utf-8") as f:
            listing = json.load(f)
    for suite in listing.get("testsuites", []):
        for case in suite.get("testsuite", []):
            yield suite["name"] + "." + case["name"], case.get("file", "")


def main(argv):
    count = len(argv) > 1 and argv[1] == "--count"
    args = argv[2:] if count else argv[1:]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    program, pattern = args
    picked = re.compile(pattern)
    tests = [(name, path) for name, path in listed_tests(program) if picked.search(name)]
    if count:
        print(len(tests))
        return 0
    files = set()
    for name, path in tests:
        _, sep, relative = path.rpartition("/tests/")
        if not sep:
            sys.stderr.write(f"{name}: its file {path!r} lies outside tests/\n")
            return 1
        files.add(relative)
    print("\n".join(sorted(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
