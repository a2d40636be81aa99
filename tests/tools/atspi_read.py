#!/usr/bin/python3
"""What a screen reader reads of a running program, through AT-SPI.

atspi_read.py tree APP            the application's accessible tree, as text
atspi_read.py focused APP         the focused object: role, name, description
atspi_read.py named APP ROLE      the names of the objects of that role
atspi_read.py events APP SECONDS  for that long, the focus and name events
                                  of the application's objects, a line each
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
        print("%s|%s|%s" % (event.type, source.getRoleName(), source.name), flush=True)

    kinds = ["object:state-changed:focused", "object:property-change:accessible-name",
             "focus:"]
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
        for obj, _ in walk(app):
            if pyatspi.STATE_FOCUSED in obj.getState().getStates():
                print("%s|%s|%s" % (obj.getRoleName(), obj.name, obj.description))
                return
        sys.exit("nothing focused")
    elif what == "events":
        events(app, float(sys.argv[3]))
    elif what == "named":
        for obj, _ in walk(app):
            if obj.getRoleName() == sys.argv[3]:
                print(obj.name)
    else:
        sys.exit(__doc__)


main()
