"""Starts the real program with a file to open, or in a folder that then goes, and reads it back through
AT-SPI (run by open_with.sh, inside a private session bus). Exits 0 when every check holds, 1 with the first
failure otherwise."""

import os
import shutil
import subprocess
import sys
import time

import pyatspi

from atspi_session import (TITLE, app_of, children, fail, kids, start_accessibility_bus, states,
                           stop_children, wait_for)

program, tree = sys.argv[1], sys.argv[2]


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, text=True).stdout


def top(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y


def texts_of(acc):
    found = [acc.name or ""]
    for child in kids(acc):
        found += texts_of(child)
    return found


def buttons_of(acc):
    found = [acc] if acc.getRoleName() == "push button" else []
    for child in kids(acc):
        found += buttons_of(child)
    return found


def x_window(pid, name):
    return wait_for(f"the X window {name!r}", lambda: run(
        "xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name).split()[0])


def client_origin(wid):
    info = run("xwininfo", "-id", wid)
    x = int(info.split("Absolute upper-left X:")[1].split()[0])
    y = int(info.split("Absolute upper-left Y:")[1].split()[0])
    return x, y


def outer_frame(wid):
    """x, y, width, height of the frame: the client rectangle plus _NET_FRAME_EXTENTS."""
    info = run("xwininfo", "-id", wid)
    x, y = client_origin(wid)
    w = int(info.split("Width:")[1].split()[0])
    h = int(info.split("Height:")[1].split()[0])
    extents = wait_for("the frame's extents", lambda: "=" in run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
                       and run("xprop", "-id", wid, "_NET_FRAME_EXTENTS"))
    left, right, top_, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x - left, y - top_, w + left + right, h + top_ + bottom


class Started:
    """One run of the program, in a folder, with its arguments; the main window's controls by role."""

    def __init__(self, cwd, *args):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([program, *args], cwd=cwd, env=env)
        children.append(self.process)
        self.pid = self.process.pid
        self.window = wait_for("the main window in the accessibility tree",
                               lambda: next(w for w in kids(app_of(self.pid)) if w.name == TITLE and
                                            "showing" in states(w)))
        controls = kids(self.window)
        lists = sorted((c for c in controls if c.getRoleName() == "list"), key=top)
        self.file1, self.dir1 = lists
        self.check1 = next(c for c in controls if c.getRoleName() == "check box")
        self.label1 = next(c for c in controls if c.getRoleName() == "label")
        self.wid = x_window(self.pid, TITLE)

    def selected(self, a_list):
        return next((row.name for row in kids(a_list) if "selected" in states(row)), None)

    def box(self):
        """The message box, once it is shown: its texts and its one button."""
        box = wait_for("a message box titled Orvane", lambda: next(
            w for w in kids(app_of(self.pid)) if w.name == "Orvane" and "showing" in states(w)))
        return box, " ".join(texts_of(box)), buttons_of(box)

    def answer(self, buttons):
        if [b.name for b in buttons] != ["OK"]:
            fail(f"the message box's buttons: {[b.name for b in buttons]}")
        # Pressed through its accessible action: a key could reach the main window before the window
        # manager has given the box the focus.
        buttons[0].queryAction().doAction(0)
        wait_for("the message box gone", lambda: all(w.name != "Orvane" or "showing" not in states(w)
                                                     for w in kids(app_of(self.pid))))

    def end(self):
        run("xdotool", "windowactivate", "--sync", self.wid, "key", "--clearmodifiers", "alt+e")
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("Alt+E did not end the program")


def expect(what, probe, wanted):
    wait_for(f"{what} is {wanted!r}", lambda: probe() == wanted)


try:
    start_accessibility_bus()
    elsewhere = os.path.join(tree, "elsewhere")
    pictures = os.path.join(tree, "pictures")

    # A relative path from another folder, then a URI with an escaped blank: the lists at the file's
    # folder, the file selected, its path in the label; no message.
    for argument, name in [("../pictures/portrait.dib", "portrait.dib"),
                           ("file://" + pictures + "/a%20b.dib", "a b.dib")]:
        run_ = Started(elsewhere, argument)
        expect("the path label", lambda: run_.label1.name, os.path.join(pictures, name))
        expect("the file selected", lambda: run_.selected(run_.file1), name)
        expect("the current folder", lambda: run_.selected(run_.dir1), "pictures")
        time.sleep(0.3)
        if any(w.name == "Orvane" for w in kids(app_of(run_.pid))):
            fail(f"a message box came up for {argument}")
        if name == "a b.dib":
            run_.end()
            continue
        # Check1 answers to its whole box: a click at client (226, 252), low in the box and left of the
        # caption's text, toggles it, and so does one at its top right corner.
        x, y = client_origin(run_.wid)
        run("xdotool", "windowactivate", "--sync", run_.wid)
        for point, checked in [((226, 252), True), ((303, 225), False), ((226, 252), True)]:
            run("xdotool", "mousemove", "--sync", str(x + point[0]), str(y + point[1]), "click", "1")
            wait_for(f"Icon Size {'checked' if checked else 'unchecked'} by a click at {point}",
                     lambda: ("checked" in states(run_.check1)) == checked)
        run_.end()

    # A file that does not exist, and one whose path is 4 KB long: a message box that names it and says
    # why, within the screen; the lists stay where they started.
    long_folder = tree + "".join(f"/a_long_folder_name_that_is_not_there_{i:03}" for i in range(93))
    for argument in [os.path.join(tree, "missing", "none.bmp"), long_folder + "/x.bmp"]:
        run_ = Started(elsewhere, argument)
        box, said, buttons = run_.box()
        if argument.split("/")[-1] not in said or "No such file or directory" not in said:
            fail(f"the message box says {said!r}")
        if argument not in said:
            fail(f"the message box does not name {argument[:80]}...")
        sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
        boxes = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(run_.pid), "--name",
                    "^Orvane$").split()
        if len(boxes) != 1:
            fail(f"{len(boxes)} X windows named Orvane, not the one message box")
        if "org.orvane.Orvane" not in run("xprop", "-id", boxes[0], "WM_CLASS"):
            fail("the message box has not the program's class")
        bx, by, bw, bh = outer_frame(boxes[0])
        if bx < 0 or by < 0 or bx + bw > sw or by + bh > sh:
            fail(f"the message box's frame {bx},{by} {bw}x{bh} leaves the {sw}x{sh} screen")
        run_.answer(buttons)
        expect("the current folder", lambda: run_.selected(run_.dir1), "elsewhere")
        expect("the path label", lambda: run_.label1.name, "")
        run_.end()

    # The folder shown goes with the one above it; Enter on its own row in the folder list (Tab from
    # "&View" through the three buttons to Dir1) says so and moves the lists to the nearest folder left.
    run_ = Started(os.path.join(tree, "vanish", "inner"))
    expect("the current folder", lambda: run_.selected(run_.dir1), "inner")
    shutil.rmtree(os.path.join(tree, "vanish"))
    run("xdotool", "windowactivate", "--sync", run_.wid)
    run("xdotool", "key", "--clearmodifiers", "Tab", "Tab", "Tab", "Tab", "Return")
    box, said, buttons = run_.box()
    if os.path.join(tree, "vanish", "inner") not in said or "No such file or directory" not in said:
        fail(f"the message box says {said!r}")
    run_.answer(buttons)
    expect("the current folder", lambda: run_.selected(run_.dir1), os.path.basename(tree))
    expect("the file list", lambda: [row.name for row in kids(run_.file1)], ["kept.bmp"])
    run_.end()
    print("ok")
finally:
    stop_children()
