#!/usr/bin/env python3
"""Fails when a portable half (a source under src/ whose file name has "Xp" in it) reaches a Qt Widgets
header, directly or through the project's own headers: the portable halves compile with QtCore at
most, and a Qt half's header that brings in widgets stays with the Qt halves.

Usage: check-portable-includes.py SRC_DIR QT_INCLUDE_DIR
QT_INCLUDE_DIR is the folder that holds QtCore, QtWidgets and the other modules' folders. Prints one
line per offending file with the chain of includes that reaches the widget header; exit status 1 then.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# The modules whose headers are widgets, or need them.
WIDGET_MODULES = ("QtWidgets", "QtOpenGLWidgets", "QtSvgWidgets", "QtPrintSupport")


def widget_headers(qt_root):
    names = set()
    for module in WIDGET_MODULES:
        folder = os.path.join(qt_root, module)
        if os.path.isdir(folder):
            names.update(entry for entry in os.listdir(folder) if not entry.endswith(".h"))
    return names


def includes_of(path):
    found = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                if m:
                    found.append((m.group(1) == "<", m.group(2)))
    except OSError:
        pass
    return found


class Checker:
    def __init__(self, src, qt_root):
        self.src = src
        self.widgets = widget_headers(qt_root)
        if not self.widgets:
            sys.exit(f"no Qt Widgets headers under {qt_root}")
        self.memo = {}

    def is_widget_header(self, name):
        module, _, rest = name.partition("/")
        if rest:
            return module in WIDGET_MODULES
        return name in self.widgets

    def resolve(self, including, name):
        for folder in (self.src, os.path.dirname(including)):
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def chain(self, path, visiting):
        """The includes from path to a widget header, or None."""
        if path in self.memo:
            return self.memo[path]
        if path in visiting:
            return None
        visiting.add(path)
        result = None
        for system, name in includes_of(path):
            if system:
                if self.is_widget_header(name):
                    result = [f"<{name}>"]
                    break
                continue
            target = self.resolve(path, name)
            if target is None:
                continue
            below = self.chain(target, visiting)
            if below is not None:
                result = [os.path.relpath(target, self.src)] + below
                break
        visiting.discard(path)
        self.memo[path] = result
        return result


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, qt_root = (os.path.abspath(a) for a in sys.argv[1:])
    checker = Checker(src, qt_root)
    offenders = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if "Xp" not in name or not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            chain = checker.chain(path, set())
            if chain is not None:
                offenders.append(f"{os.path.relpath(path, src)}: " + " -> ".join(chain))
    for line in sorted(offenders):
        print(f"portable half reaches Qt Widgets: {line}")
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main())
