"""Drives the real program's browsing panel and reads it back through AT-SPI (run by browsing.sh, inside
a private session bus). Exits 0 when every check holds, 1 with the first failure otherwise."""

import os
import subprocess
import sys
import time

import pyatspi

from atspi_session import (TITLE, app_of, children, fail, kids, start_accessibility_bus, states,
                           stop_children, wait_for)

program, start = sys.argv[1], sys.argv[2]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def top(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y


def text_of(acc):
    """A drop-down list's current text, read as text: its name is the list's own."""
    return acc.queryText().getText(0, -1)


def window_named(pid, title):
    return wait_for(f"the window {title!r} in the accessibility tree",
                    lambda: next(w for w in kids(app_of(pid)) if w.name == title and "showing" in states(w)))


def expect_named(window, role, names):
    """The window's controls of that role carry these names, in the order of their tops."""
    found = [c.name for c in sorted((c for c in kids(window) if c.getRoleName() == role), key=top)]
    if found != names:
        fail(f"the {role}s of {window.name!r} are named {found}, not {names}")


try:
    start_accessibility_bus()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    orvane = subprocess.Popen([program], cwd=start, env=env)
    children.append(orvane)

    window = wait_for("the main window in the accessibility tree",
                      lambda: next(w for w in kids(app_of(orvane.pid)) if w.name == TITLE and
                                   "showing" in states(w)))
    controls = kids(window)
    combos = sorted((c for c in controls if c.getRoleName() == "combo box"), key=top)
    lists = sorted((c for c in controls if c.getRoleName() == "list"), key=top)
    checks = [c for c in controls if c.getRoleName() == "check box"]
    if len(combos) != 2 or len(lists) != 2 or len(checks) != 1:
        fail(f"controls: {[c.getRoleName() for c in controls]}")
    (combo1, drive1), (file1, dir1), check1 = combos, lists, checks[0]

    # A window is a frame, each control has a name, and the check box is as large as the box it answers in.
    if window.getRoleName() != "frame":
        fail(f"the main window's role is {window.getRoleName()!r}")
    expect_named(window, "combo box", ["Picture type", "Drives"])
    expect_named(window, "list", ["Files", "Folders"])
    expect_named(window, "image", ["Preview", "Icon-size preview"])
    extents = check1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if (extents.width, extents.height) != (89, 33):
        fail(f"the check box's extent is {extents.width} x {extents.height}, not the 89 x 33 it answers in")

    def files():
        return [row.name for row in kids(file1)]

    def current_folder():
        return next((row.name for row in kids(dir1) if "selected" in states(row)), None)

    def expect(what, probe, wanted):
        wait_for(f"{what} is {wanted!r}", lambda: probe() == wanted)

    # At start: no type chosen, the four kinds listed in order, dot files and other kinds left out, the
    # name that is not UTF-8 shown with a replacement character; the box unchecked.
    expect("the type list's text", lambda: text_of(combo1), "")
    expect("the file list", files, ["a.bmp", "B.BMP", "c.ico", "d.wmf", "e.dib", "\ufffd.bmp"])
    expect("the current folder", current_folder, "start")
    if "checked" in states(check1):
        fail("Icon Size is checked at start")
    if "/" not in text_of(drive1):
        fail(f"the drive list shows {text_of(drive1)!r}")

    wid = wait_for("the window's id", lambda: subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(orvane.pid), "--name", TITLE],
        capture_output=True, text=True).stdout.split()[0])
    xdotool("windowactivate", "--sync", wid)

    # Shift+Tab from "&View" reaches the type list; a letter chooses the entry it starts.
    xdotool("key", "--clearmodifiers", "shift+Tab", "i")
    expect("the type list's text", lambda: text_of(combo1), "Icon")
    expect("the file list", files, ["c.ico"])
    wait_for("Icon Size checked", lambda: "checked" in states(check1))
    time.sleep(0.5)  # past the keyboard search's interval, so "b" starts a search of its own
    xdotool("key", "b")
    expect("the type list's text", lambda: text_of(combo1), "Bitmap")
    expect("the file list", files, ["a.bmp", "B.BMP", "\ufffd.bmp"])
    if "checked" not in states(check1):
        fail("choosing Bitmap unchecked Icon Size")

    # Into the folder list (Tab from the type list wraps to "&View", then four more), and open a folder
    # that went away after it was listed: a message box names it, the lists stay.
    os.rmdir(os.path.join(start, "gone"))
    xdotool("key", "Tab", "Tab", "Tab", "Tab", "Tab", "Down", "Return")
    box = wait_for("a message box titled Orvane",
                   lambda: next(w for w in kids(app_of(orvane.pid)) if w.name == "Orvane"))
    texts, buttons = [], []

    def collect(acc):
        texts.append(acc.name or "")
        if acc.getRoleName() == "push button":
            buttons.append(acc)
        for child in kids(acc):
            collect(child)
    collect(box)
    said = " ".join(texts)
    if "gone" not in said or "No such file or directory" not in said:
        fail(f"the message box says {said!r}")
    if [b.name for b in buttons] != ["OK"]:
        fail(f"the message box's buttons: {[b.name for b in buttons]}")
    # Pressed through its accessible action: a key could reach the main window before the window manager
    # has given the box the focus.
    buttons[0].queryAction().doAction(0)
    wait_for("the message box gone", lambda: all(w.name != "Orvane" or "showing" not in states(w)
                                                 for w in kids(app_of(orvane.pid))))
    expect("the file list", files, ["a.bmp", "B.BMP", "\ufffd.bmp"])

    # A double click opens a folder; the file list follows with the same type.
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "Down")
    sub = wait_for("the row of Sub selected",
                   lambda: next(r for r in kids(dir1) if r.name == "Sub" and "selected" in states(r)))
    box_of = sub.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(box_of.x + box_of.width // 2), str(box_of.y + box_of.height // 2),
            "click", "--repeat", "2", "--delay", "80", "1")
    expect("the current folder", current_folder, "Sub")
    expect("the file list", files, ["s.bmp"])
    expect("the type list's text", lambda: text_of(combo1), "Bitmap")

    # The About window, a frame with its two pictures named; the support window, a dialog.
    xdotool("key", "--clearmodifiers", "alt+a")
    about = window_named(orvane.pid, "About Orvane by Tesmar...")
    if about.getRoleName() != "frame":
        fail(f"the About window's role is {about.getRoleName()!r}")
    expect_named(about, "image", ["Portrait", "Program icon"])
    about_id = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(orvane.pid),
                               "--name", "About Orvane"], capture_output=True, text=True).stdout.split()[0]
    xdotool("windowactivate", "--sync", about_id, "key", "Return")  # "Why not?"
    support = window_named(orvane.pid, "Why not pay a little money if you like this program?")
    if support.getRoleName() != "dialog":
        fail(f"the support window's role is {support.getRoleName()!r}")

    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "--clearmodifiers", "alt+e")
    try:
        orvane.wait(timeout=15)
    except subprocess.TimeoutExpired:
        fail("Alt+E did not end the program")
    print("ok")
finally:
    stop_children()
