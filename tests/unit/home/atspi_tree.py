#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
"""What a screen reader finds in the application named argv[1] over AT-SPI:
one line per accessible object that has a name, "role<TAB>name<TAB>states".
With "press NAME", presses the first object so named through its action
interface (as an accessibility client does) instead."""
import sys
import time

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def main():
    # The application registers a moment after its window shows.
    app = None
    for _ in range(50):
        app = application(sys.argv[1])
        if app is not None:
            break
        time.sleep(0.1)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        print("no application named %s among %s" % (sys.argv[1], names), file=sys.stderr)
        return 2
    if len(sys.argv) > 3 and sys.argv[2] == "press":
        for node in walk(app):
            if node.name == sys.argv[3] and node.getRoleName() != "label":
                action = node.queryAction()
                action.doAction(0)
                return 0
        print("nothing named " + sys.argv[3], file=sys.stderr)
        return 3
    for node in walk(app):
        if not node.name:
            continue
        states = node.getState()
        shown = [pyatspi.stateToString(s) for s in states.getStates()
                 if s in (pyatspi.STATE_CHECKED, pyatspi.STATE_FOCUSABLE)]
        print("%s\t%s\t%s" % (node.getRoleName(), node.name.replace("\n", " "), ",".join(shown)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
