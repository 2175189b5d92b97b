#!/usr/bin/python3
# Lists what a screen reader finds in the program's window through AT-SPI:
# every control with its role, name and description, and the controls that
# have no name. Exits with 1 when one is unnamed, 2 when the program is not
# found on the accessibility bus.
#
#   a11y-check.py [--all] [--wait SECONDS] [--program NAME]
#
# Run by tools/a11y-check.sh, inside a session bus with the accessibility bus
# started and the program running with QT_ACCESSIBILITY=1. Needs the system
# Python with gir1.2-atspi-2.0.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Roles that only group others, and the items inside lists and menus (a list
# names its entries by their own text): an empty name there is no fault.
CONTAINERS = {
    "panel", "filler", "frame", "window", "section", "split pane", "separator",
    "scroll bar", "table cell", "list item", "tree item", "column header", "row header",
    "table column header", "table row header", "menu item", "check menu item",
    "radio menu item", "tool tip", "menu",
}


def role_of(acc):
    try:
        return acc.get_role_name()
    except Exception:
        return "?"


def state_has(acc, state):
    try:
        return acc.get_state_set().contains(state)
    except Exception:
        return False


def walk(acc, depth, path, out):
    role = role_of(acc)
    name = (acc.get_name() or "").strip()
    try:
        description = (acc.get_description() or "").strip()
    except Exception:
        description = ""
    showing = state_has(acc, Atspi.StateType.SHOWING)
    out.append((depth, role, name, description, showing, path))
    # A list's entries and a menu's items are its own text; the walk stops at
    # them so that thousands of file names do not fill the report.
    if role in {"list", "list box", "tree", "table", "tree table", "menu bar", "menu"}:
        return
    try:
        count = acc.get_child_count()
    except Exception:
        count = 0
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            walk(child, depth + 1, path + [f"{role_of(child)}#{i}"], out)


def find_application(program, wait):
    deadline = time.time() + wait
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and (app.get_name() or "").lower() == program.lower():
                if app.get_child_count() > 0:
                    return app
        if time.time() > deadline:
            return None
        time.sleep(0.5)


def main():
    args = sys.argv[1:]
    show_all = "--all" in args
    wait = float(args[args.index("--wait") + 1]) if "--wait" in args else 20
    program = args[args.index("--program") + 1] if "--program" in args else "causelin"

    app = find_application(program, wait)
    if app is None:
        print(f"a11y: {program} not found on the accessibility bus", file=sys.stderr)
        return 2
    nodes = []
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None:
            walk(window, 0, [f"{role_of(window)}#{i}"], nodes)

    unnamed = []
    shown = 0
    for depth, role, name, description, showing, path in nodes:
        if not showing:
            continue
        shown += 1
        if show_all or role not in CONTAINERS:
            text = f'{"  " * depth}{role}: "{name}"'
            if description:
                text += f'  ({description})'
            print(text)
        if role not in CONTAINERS and not name:
            unnamed.append((role, "/".join(path)))

    print(f"\n{shown} objects shown, {len(unnamed)} controls without a name")
    for role, path in unnamed:
        print(f"  unnamed {role}: {path}")
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
