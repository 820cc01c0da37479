#!/usr/bin/env python3
"""Starts the program on the X display, waits for its window titled "velnor",
closes it as a window manager would (WM_DELETE_WINDOW) and expects exit code 0.
Exits with 77 (skipped) when there is no display or no xdotool."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def visible_windows(program):
    """The visible windows titled "velnor" of this process only (other tests may
    show windows of that name on the same display). xdotool joins its
    conditions with "or" unless told --all: without it, another test's window
    of that name was closed too."""
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.pid),
                          "--name", "^velnor$"], capture_output=True, text=True)
    return [int(i) for i in out.stdout.split()]


def find_window(program, deadline):
    while time.time() < deadline and program.poll() is None:
        ids = visible_windows(program)
        if ids:
            return ids[0]
        time.sleep(0.1)
    return None


def start(path, env):
    """Starts the program; a start the display server refused (it is shared with
    the other tests and can be busy) is tried again, up to 3 times."""
    for attempt in range(3):
        log = os.path.join(env["XDG_RUNTIME_DIR"], "stderr-%d" % attempt)
        with open(log, "w") as stderr:
            program = subprocess.Popen([path], env=env, stderr=stderr)
        last = os.path.join(env["XDG_RUNTIME_DIR"], "stderr-last")
        if os.path.lexists(last):
            os.remove(last)
        os.symlink(log, last)
        window = find_window(program, time.time() + 60)
        if window is not None or program.poll() is None:
            return program, window
        with open(log) as stderr:
            errors = stderr.read()
        if "could not connect to display" not in errors or attempt == 2:
            break
        sys.stderr.write(errors)
        print("the display refused the program: trying again")
        time.sleep(1)
    return program, None


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main():
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool") or not ctypes.util.find_library("X11"):
        print("no X display or xdotool: skipped")
        return SKIP
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    try:
        result = run(sys.argv[1], env)
        if result != 0:
            last = os.path.join(runtime, "stderr-last")
            if os.path.exists(last):
                with open(last) as stderr:
                    sys.stderr.write(stderr.read())
        return result
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def run(path, env):
    program = None
    try:
        program, window = start(path, env)
        if window is None:
            print("no visible window titled velnor; exit code", program.poll())
            return 1
        started = time.time()
        print("closing window", window)
        close_window(window)
        # The close is sent once to each window: a program that ignores it
        # fails. Only a window that took the place of the closed one (the
        # program made its window anew) gets a close of its own.
        closed = {window}
        deadline = started + 60
        while program.poll() is None and time.time() < deadline:
            time.sleep(0.5)
            for other in visible_windows(program):
                if other not in closed and program.poll() is None:
                    print("a new window", other, "after %.1f s: closing it too" % (time.time() - started))
                    close_window(other)
                    closed.add(other)
        if program.poll() is None:
            print("still running %.0f s after the close; visible windows:" % (time.time() - started),
                  visible_windows(program))
            return 1
        code = program.returncode
        print("exit code", code, "after %.1f s" % (time.time() - started))
        return 0 if code == 0 else 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()


if __name__ == "__main__":
    sys.exit(main())
