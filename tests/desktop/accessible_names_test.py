#!/usr/bin/python3
"""Starts the real program on a copy of the demo data with the accessibility bus switched on, as a
screen reader switches it on, and reads from outside through that bus (AT-SPI) what a screen reader
reads: the names of the main window's selectors, bars and value labels, where each of them lies, and
the names of the car editor's list, name field and check box. Chooses a car by key presses first, so
that the value labels' names carry real numbers.

Usage: accessible_names_test.py <program> <folder with carprofiles.ini and cars/>
Run inside an X server and a session bus of its own: xvfb-run -a dbus-run-session -- ...
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

ROWS = ["Maximálka", "Akcelerace", "Řízení", "Celkem"]
KEY_ESCAPE, KEY_DOWN = 0xFF1B, 0xFF54  # X key symbols
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def switch_accessibility_on():
    """What a screen reader does when it starts: the programs that ask then talk on the bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def wait_for(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit("accessible names: " + what + " did not appear within %d s" % seconds)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    for child in children(node):
        if child is not None:
            yield child
            yield from descendants(child)


def named(node, role, name):
    return [d for d in descendants(node) if d.get_role_name() == role and d.get_name() == name]


def shown(nodes):
    """The first of the nodes that is on the screen now (a menu's items are listed while it is shut)."""
    for node in nodes:
        if node.get_state_set().contains(Atspi.StateType.SHOWING):
            return node
    return None


def top_window(application, role, title_part):
    for window in children(application):
        if window is not None and window.get_role_name() == role and title_part in window.get_name():
            return window
    return None


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def labelled_by(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def click(node):
    x, y = centre(node)
    Atspi.generate_mouse_event(x, y, "b1c")


def key(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


def check_main_window(window, chosen):
    bars = [d for d in descendants(window) if d.get_role_name() == "progress bar"]
    labels = [d for d in descendants(window) if d.get_role_name() == "label"]
    panel_left = {}
    for k in (1, 2):
        panel = "Auto #%d" % k
        row_tops = []
        for row in ROWS:
            name = panel + ": " + row
            found = [b for b in bars if b.get_name() == name]
            check(len(found) == 1, "one bar is named %r (%d found)" % (name, len(found)))
            if len(found) != 1:
                continue
            bar = found[0]
            value = int(bar.get_value_iface().get_current_value())
            bx, by, bw, bh = extents(bar)
            row_tops.append(by)
            panel_left.setdefault(k, bx)
            # The value label of the row: its bar's name and the number the bar holds.
            label_name = "%s %d" % (name, value)
            found = [lab for lab in labels if lab.get_name() == label_name]
            check(len(found) == 1, "one value label is named %r (%d found)" % (label_name, len(found)))
            if found:
                lx, ly, lw, lh = extents(found[0])
                check(ly < by + bh and by < ly + lh and lx > bx,
                      "the label %r stands on its bar's row, right of it" % label_name)
            if chosen == k and row != "Celkem":
                check(value > 0, "%r shows the chosen car's value (%d)" % (name, value))
        check(row_tops == sorted(row_tops) and len(set(row_tops)) == len(ROWS),
              "the rows of %s stand top to bottom in the order %s" % (panel, ", ".join(ROWS)))
    check(panel_left.get(1, 0) < panel_left.get(2, 0), "Auto #1's bars stand left of Auto #2's")

    selectors = sorted((d for d in descendants(window) if d.get_role_name() == "combo box"),
                       key=lambda s: extents(s)[0])
    check([labelled_by(s) for s in selectors] == [["Auto #1"], ["Auto #2"]],
          "the selectors, from left to right, are labelled Auto #1 and Auto #2 (%r)"
          % [labelled_by(s) for s in selectors])
    return selectors


def main():
    program, data = os.path.abspath(sys.argv[1]), sys.argv[2]
    folder = tempfile.mkdtemp(prefix="rivalscope-a11y-")
    shutil.copy(program, folder)
    shutil.copy(os.path.join(data, "carprofiles.ini"), folder)
    shutil.copytree(os.path.join(data, "cars"), os.path.join(folder, "cars"))

    switch_accessibility_on()
    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
    child = subprocess.Popen([os.path.join(folder, os.path.basename(program))], cwd=folder, env=env)
    try:
        desktop = Atspi.get_desktop(0)

        def application():
            for app in children(desktop):
                if app is not None and app.get_name().lower() == "rivalscope":
                    return app
            return None

        app = wait_for("the program on the accessibility bus", application)
        window = wait_for("the main window", lambda: top_window(app, "frame", "NFS:MW - Rivalscope"))
        print("-- before any choice")
        selectors = check_main_window(window, chosen=None)

        # A player's choice: the left selector, then one key down picks its first car.
        if selectors:
            click(selectors[0])
            time.sleep(0.5)
            key(KEY_ESCAPE)
            time.sleep(0.3)
            key(KEY_DOWN)
            time.sleep(1)
        print("-- after a car was chosen on the left")
        check_main_window(window, chosen=1)

        # The editor, opened through its menu as a player opens it.
        click(wait_for("the menu Soubor", lambda: shown(named(window, "menu item", "Soubor"))))
        click(wait_for("the menu item Editor aut", lambda: shown(named(window, "menu item", "Editor aut"))))
        editor = wait_for("the car editor", lambda: top_window(app, "dialog", "Editovat auta"))
        print("-- the car editor")
        for role, name in [("tree", "Seznam aut"), ("text", "Jméno auta"),
                           ("check box", "Bonus auto")]:
            found = named(editor, role, name)
            check(len(found) == 1, "the editor has one %s named %r (%d found)" % (role, name, len(found)))
    finally:
        child.terminate()
        child.wait(15)
        shutil.rmtree(folder, ignore_errors=True)

    if failures:
        sys.exit("accessible names: %d checks failed" % len(failures))
    print("accessible names: every check passed")

if __name__ == "__main__":
    main()
