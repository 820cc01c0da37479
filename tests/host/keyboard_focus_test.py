#!/usr/bin/env python3
"""Runs keyboard_focus_probe on a virtual display of its own, once without a
window manager and once under openbox: the keys typed right after the window
appears and right after a file dialog closes must reach the focused field.
Exits with 77 (skipped) without Xvfb or xdotool; the case with a window
manager is left out without openbox, and skipped with openbox's own words when
it exits before it manages the display (a machine that cannot run it)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
probe = sys.argv[1]
if not shutil.which("Xvfb") or not shutil.which("xdotool"):
    print("Xvfb or xdotool is missing")
    sys.exit(SKIP)


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    return server, ":" + number


def wait_for_manager(env, wm, deadline):
    """True once the manager announces itself on the root window; False when
    it exited first or the deadline passed. A loaded machine (the whole suite
    runs at once) can take many seconds to start it."""
    while time.time() < deadline:
        if wm.poll() is not None:
            return False
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
        if "window id" in out.stdout:
            return True
        time.sleep(0.1)
    return False


cases = [("no window manager", None)]
if shutil.which("openbox"):
    cases.append(("openbox", ["openbox", "--sm-disable"]))
else:
    print("openbox is missing: the case with a window manager is left out")

failed = False
skipped = []
for name, manager in cases:
    server, display = start_display()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    env.pop("XAUTHORITY", None)
    wm = None
    wm_log = tempfile.TemporaryFile()
    try:
        if manager:
            wm = subprocess.Popen(manager, env=env, stdout=subprocess.DEVNULL, stderr=wm_log)
            if not shutil.which("xprop"):
                time.sleep(1.5)
            elif not wait_for_manager(env, wm, time.time() + 60):
                wm_log.seek(0)
                said = wm_log.read().decode(errors="replace")[-2000:]
                if wm.poll() is not None:
                    print("%s: the window manager exited (%d) before it managed the display:\n%s"
                          % (name, wm.returncode, said))
                    skipped.append(name)
                else:
                    print("%s: the window manager did not manage the display within 60 s:\n%s" % (name, said))
                    failed = True
                continue
        done = subprocess.run([probe], env=env, capture_output=True, text=True, timeout=60)
        print("%s:\n%s%s" % (name, done.stdout, done.stderr[-2000:]))
        if done.returncode != 0:
            print("%s: FAILED (exit %d)" % (name, done.returncode))
            failed = True
    finally:
        if wm:
            wm.terminate()
            wm.wait()
        server.terminate()
        server.wait()
        wm_log.close()
if failed:
    sys.exit(1)
sys.exit(SKIP if skipped else 0)
