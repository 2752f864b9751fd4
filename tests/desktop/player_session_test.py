#!/usr/bin/python3
"""Starts the real program on a copy of the demo data with the accessibility bus switched on, as a
screen reader switches it on, and checks from outside, as other programs see it:

  names  what a screen reader reads through the bus (AT-SPI): the names of the main window's
         selectors, bars and value labels and where each of them lies, before and after a car is
         chosen by key presses, and the names of the car editor's list, name field and check box;
  copy   what Ctrl+C puts on the clipboard, read by another program (xclip) as a chat program
         pastes it: a PNG of the two panels' size, with the value labels' colours where they stand.

Usage: player_session_test.py names|copy <program> <folder with carprofiles.ini and cars/>
Run inside an X server and a session bus of its own: xvfb-run -a dbus-run-session -- ...
"""
import os
import shutil
import subprocess
import struct
import sys
import tempfile
import time
import zlib

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

ROWS = ["Maximálka", "Akcelerace", "Řízení", "Celkem"]
KEY_ESCAPE, KEY_DOWN, KEY_C = 0xFF1B, 0xFF54, 0x63  # X key symbols
CONTROL_MASK = 1 << 2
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
    sys.exit("player session: " + what + " did not appear within %d s" % seconds)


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
            value = int(Atspi.Value.get_current_value(bar))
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


def png_pixels(data):
    """Width, height and rows of (r, g, b) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "the clipboard holds a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("player session: a PNG of a kind this test does not read: %r" % (header,))
    step = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * step, [], bytearray(width * step)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def check_names(app, window):
    print("-- before any choice")
    selectors = check_main_window(window, chosen=None)
    choose_first_car(selectors)
    print("-- after a car was chosen on the left")
    check_main_window(window, chosen=1)

    # The editor, opened through its menu as a player opens it.
    click(wait_for("the menu Soubor", lambda: shown(named(window, "menu item", "Soubor"))))
    click(wait_for("the menu item Editor aut", lambda: shown(named(window, "menu item", "Editor aut"))))
    editor = wait_for("the car editor", lambda: top_window(app, "dialog", "Editovat auta"))
    print("-- the car editor")
    for role, name in [("tree", "Seznam aut"), ("text", "Jméno auta"), ("check box", "Bonus auto")]:
        found = named(editor, role, name)
        check(len(found) == 1, "the editor has one %s named %r (%d found)" % (role, name, len(found)))


def check_copy(app, window):
    selectors = [d for d in descendants(window) if d.get_role_name() == "combo box"]
    choose_first_car(sorted(selectors, key=lambda s: extents(s)[0]))
    Atspi.generate_keyboard_event(CONTROL_MASK, None, Atspi.KeySynthType.LOCKMODIFIERS)
    key(KEY_C)
    Atspi.generate_keyboard_event(CONTROL_MASK, None, Atspi.KeySynthType.UNLOCKMODIFIERS)

    def pasted():
        read = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return read.stdout if read.returncode == 0 and read.stdout else None

    width, height, rows = png_pixels(wait_for("a picture on the clipboard", pasted, 10))
    panels = [named(window, "panel", "Auto #%d" % k) for k in (1, 2)]
    if [len(p) for p in panels] != [1, 1]:
        sys.exit("player session: the panels Auto #1 and Auto #2 are not on the bus")
    (x1, y1, _, h1), (x2, _, w2, h2) = extents(panels[0][0]), extents(panels[1][0])
    check((width, height) == (x2 + w2 - x1, max(h1, h2)),
          "the picture is the two panels' size: %dx%d, the panels %dx%d"
          % (width, height, x2 + w2 - x1, max(h1, h2)))

    def inks(label):
        x, y, w, h = extents(label)
        found = set()
        for row in rows[y - y1:y - y1 + h]:
            for r, g, b in row[x - x1:x - x1 + w]:
                if g > r + 60 and g > b + 60:
                    found.add("green")
                elif r > g + 100 and r > b + 100:
                    found.add("red")
        return found

    # The left car against an empty right panel: every number of the left green, of the right red.
    for row in ROWS:
        for k, colour in ((1, "green"), (2, "red")):
            bar = named(window, "progress bar", "Auto #%d: %s" % (k, row))[0]
            name = "Auto #%d: %s %d" % (k, row, int(Atspi.Value.get_current_value(bar)))
            labels = named(window, "label", name)
            check(len(labels) == 1 and inks(labels[0]) == {colour},
                  "the label %r is drawn %s in the picture" % (name, colour))


def choose_first_car(selectors):
    """A player's choice: a click on the left selector opens its list, Escape shuts it, and one key
    down picks its first car. Each step waits for the program to show its effect."""
    if not selectors:
        return
    selector = selectors[0]
    opened = [c for c in children(selector) if c is not None and c.get_role_name() == "list"]
    click(selector)
    wait_for("the opened list of the left selector", lambda: shown(opened))
    key(KEY_ESCAPE)
    wait_for("the shut list of the left selector", lambda: shown(opened) is None)
    key(KEY_DOWN)
    # The program answers the bus between events, so the comparison has been shown once it answers.
    wait_for("a car chosen on the left", lambda: selector.get_name() not in ("", "Auto #1"))


def main():
    scenario = {"names": check_names, "copy": check_copy}[sys.argv[1]]
    program, data = os.path.abspath(sys.argv[2]), sys.argv[3]
    folder = tempfile.mkdtemp(prefix="rivalscope-session-")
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
        scenario(app, window)
    finally:
        child.terminate()
        child.wait(15)
        shutil.rmtree(folder, ignore_errors=True)

    if failures:
        sys.exit("player session: %d checks failed" % len(failures))
    print("player session: every check passed")

if __name__ == "__main__":
    main()
