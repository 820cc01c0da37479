#!/usr/bin/env python3
"""Starts the program on the X display with a fresh local project (nobody signed
in), waits for its login page and reads what the process has mapped: none of
the parts loaded on demand (the web view, video, PDF and charts modules and the
Qt libraries they bring in), no GL driver and no crypto library for signing push
messages may be there yet.
Exits with 77 (skipped) when there is no display."""
import os
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# The program logs this line right before it pushes the root view (the login
# page when nobody is signed in).
LOGIN_MARKER = b"Advertising not started: nobody is signed in."
SETTLE_SECONDS = 2.0

# What must not be mapped at the login page: a part, and the names that show it.
ABSENT = [
    ("web view", ["libvelnor_web_engine.so", "libQt6WebEngineCore.so"]),
    ("video", ["libvelnor_video.so", "libQt6Multimedia.so", "libQt6MultimediaWidgets.so"]),
    ("PDF", ["libvelnor_pdf.so", "libQt6Pdf.so", "libQt6PdfWidgets.so"]),
    ("charts", ["libvelnor_charts.so", "libQt6Charts.so"]),
    ("GL driver", ["libGLX_mesa.so", "_dri.so", "libLLVM"]),
    ("push-message signing", ["libcrypto.so"]),
]
# What must be mapped, so that the process read is the program at its page.
PRESENT = ["/data/app.so", "libQt6Widgets.so"]


def mapped_files(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return {line.split()[-1] for line in maps if len(line.split()) >= 6}


def wait_for_line(program, marker, deadline):
    selector = selectors.DefaultSelector()
    selector.register(program.stdout, selectors.EVENT_READ)
    seen = b""
    while time.time() < deadline and program.poll() is None:
        if selector.select(timeout=0.2):
            chunk = os.read(program.stdout.fileno(), 65536)
            if not chunk:
                break
            seen += chunk
            if marker in seen:
                return True, seen
    return False, seen


def print_tail(path, lines=60):
    with open(path, errors="replace") as f:
        tail = f.read().splitlines()[-lines:]
    if tail:
        print("the program's errors, last %d lines:" % len(tail))
        print("\n".join(tail))


def main():
    if not os.environ.get("DISPLAY"):
        print("no X display: skipped")
        return SKIP
    scratch = tempfile.mkdtemp()
    try:
        return run(sys.argv[1], scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run(path, scratch):
    project = os.path.join(scratch, "project")
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    for folder in (project, home, runtime):
        os.makedirs(folder)
    os.chmod(runtime, 0o700)
    settings = os.path.join(scratch, "velnor.ini")
    with open(settings, "w") as f:
        f.write("[backend]\nkind=local\n[local]\nproject=%s\n" % project)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.update({"VELNOR_SETTINGS": settings, "HOME": home, "XDG_RUNTIME_DIR": runtime,
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "WINAPI_REGISTRY_FILE": os.path.join(home, "registry.ini")})
    # The program's errors (a sanitizer's report among them) go to a file,
    # shown when the program fails.
    errors = os.path.join(scratch, "stderr")
    with open(errors, "wb") as err:
        program = subprocess.Popen([path], env=env, stdout=subprocess.PIPE, stderr=err)
    try:
        found, output = wait_for_line(program, LOGIN_MARKER, time.time() + 90)
        if not found:
            print("the program never reached its login page; exit code", program.poll())
            print(output.decode(errors="replace"))
            print_tail(errors)
            return 1
        time.sleep(SETTLE_SECONDS)
        if program.poll() is not None:
            print("the program ended at its login page with", program.returncode)
            print_tail(errors)
            return 1
        files = mapped_files(program.pid)
        failures = []
        for name in PRESENT:
            if not any(name in f for f in files):
                failures.append("%s is not mapped: not the program at its login page" % name)
        for part, names in ABSENT:
            for name in names:
                hits = sorted(f for f in files if name in os.path.basename(f) or name in f)
                if hits:
                    failures.append("%s is loaded at the login page: %s" % (part, ", ".join(hits)))
        for failure in failures:
            print(failure)
        print("%d files mapped at the login page" % len(files))
        return 1 if failures else 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
