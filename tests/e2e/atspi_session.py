"""What the AT-SPI checks share: the main window's title, waiting for the program, reading the accessibility
tree, and the private accessibility bus with the processes a check starts (run inside dbus-run-session)."""

import os
import signal
import subprocess
import sys
import time

import pyatspi

TITLE = " Orvane : Windows' Images Viewer"
# Everything a check starts, the accessibility bus first; stop_children ends them all.
children = []


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=15.0):
    """Polls probe() until it returns something true; the program answers in its own time."""
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = probe()
            if last:
                return last
        except Exception as error:  # a tree being rebuilt under the reader
            last = error
        time.sleep(0.05)
    fail(f"{what} (last seen: {last!r})")


def accessibility_on():
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                          "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Get",
                          "org.a11y.Status", "IsEnabled"], capture_output=True, text=True)
    return "true" in out.stdout


def start_accessibility_bus():
    # In a process group of its own: the bus daemon it starts outlives it otherwise, holding the test's output.
    children.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
                                     start_new_session=True))
    wait_for("the accessibility bus is on", accessibility_on)


def stop_children():
    for child in reversed(children):
        if child.poll() is None:
            child.kill()
            child.wait()
    try:
        os.killpg(children[0].pid, signal.SIGKILL)  # the accessibility bus and its registry
    except (IndexError, ProcessLookupError):
        pass


def states(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def kids(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def app_of(pid):
    for app in kids(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.get_process_id() == pid:
            return app
    return None
