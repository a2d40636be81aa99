#!/usr/bin/python3
"""What a screen reader reads of a running program, through AT-SPI.

atspi_read.py tree APP            the application's accessible tree, as text
atspi_read.py focused APP         the focused object (the innermost one that
                                  has the focus): role, name, description
atspi_read.py named APP ROLE      the names of the objects of that role
atspi_read.py table APP           each table: its name, rows and columns,
                                  column headers, and each cell's text
atspi_read.py events APP SECONDS  for that long, the focus, name and
                                  selection events of the application's
                                  objects, a line each
Each waits up to 20 s for the application to appear on the bus."""
import sys
import time

import pyatspi


def application(name):
    end = time.time() + 20
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name and name in app.name.lower():
                return app
        time.sleep(0.2)
    sys.exit("no application named %r on the accessibility bus" % name)


def walk(obj, depth=0):
    yield obj, depth
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def line(obj):
    states = obj.getState().getStates()
    focused = " (focused)" if pyatspi.STATE_FOCUSED in states else ""
    text = "[%s] %r" % (obj.getRoleName(), obj.name)
    if obj.description:
        text += " - %r" % obj.description
    return text + focused


def events(app, seconds):
    from gi.repository import GLib

    def heard(event):
        source = event.source
        if source is None or source.getApplication() != app:
            return
        if event.type.startswith("object:state-changed:focused") and not event.detail1:
            return
        if event.type.startswith("object:active-descendant-changed") and event.any_data:
            source = event.any_data  # the descendant made active
        print("%s|%s|%s" % (event.type, source.getRoleName(), source.name), flush=True)

    kinds = ["object:state-changed:focused", "object:property-change:accessible-name",
             "focus:", "object:active-descendant-changed", "object:selection-changed"]
    pyatspi.Registry.registerEventListener(heard, *kinds)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main():
    what, app = sys.argv[1], application(sys.argv[2])
    if what == "tree":
        for obj, depth in walk(app):
            print("  " * depth + line(obj))
    elif what == "focused":
        focused = None
        for obj, _ in walk(app):
            if pyatspi.STATE_FOCUSED in obj.getState().getStates():
                focused = obj  # the last one met is the innermost
        if focused is None:
            sys.exit("nothing focused")
        print("%s|%s|%s" % (focused.getRoleName(), focused.name, focused.description))
    elif what == "table":
        for obj, _ in walk(app):
            if obj.getRoleName() != "table":
                continue
            table = obj.queryTable()
            print("table %r: %d rows, %d columns" % (obj.name, table.nRows, table.nColumns))
            print("headers: %s" % "|".join(table.getColumnHeader(c).name
                                           for c in range(table.nColumns)))
            for r in range(table.nRows):
                print("row %d: %s" % (r, "|".join(table.getAccessibleAt(r, c).name
                                                   for c in range(table.nColumns))))
    elif what == "events":
        events(app, float(sys.argv[3]))
    elif what == "named":
        for obj, _ in walk(app):
            if obj.getRoleName() == sys.argv[3]:
                print(obj.name)
    else:
        sys.exit(__doc__)


main()
