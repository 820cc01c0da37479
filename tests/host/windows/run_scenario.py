#!/usr/bin/env python3
"""The Windows check: runs the cross-built velnor.exe (with the stub engine and
stub plug-ins) under wine, one scenario of the table below, and compares what
the stubs traced, the exit code and standard error.

  run_scenario.py --list
  run_scenario.py <scenario> <folder of velnor.exe> <wine prefix folder>

Exits 77 (skipped) when wine or the cross-built program is missing."""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
PERSONALIZE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
PLUGINS = ["cloud_firestore", "file_selector", "cloud_auth", "cloud_core", "cloud_storage", "secure_storage",
           "video_surface", "permissions", "screen_brightness", "display_info", "url_launcher", "video_player",
           "web_view", "window_manager"]


def registration():
    lines = []
    for p in PLUGINS:
        camel = "".join(w.capitalize() for w in p.split("_"))
        lines += ["registrar %sPlugin" % camel, "register %s registrar" % p]
    return lines


CLOSE = {"STUB_CLOSE_WHEN_SHOWN": "1"}
START_TO_END = (["CreateWindowExW 10 10 1280 720", "EngineCreate 0", "ViewControllerCreate"] + registration()
                + ["SetParent", "SetNextFrameCallback", "ForceRedraw", "frame", "ShowWindow 1",
                   "window 10 10 1280 720 visible=1", "ReloadSystemFonts", "ViewControllerDestroy",
                   "PostQuitMessage 0", "CoUninitialize"])
FAILED = ["ShowWindow", "registrar", "SetParent", "PostQuitMessage", "CoUninitialize"]

# name: how to start, environment, theme value (None: absent), exit code, text in
# standard error, trace lines in this order, trace lines that must not appear,
# trace lines that must appear exactly once.
SCENARIOS = {
    "closes_with_0_at_96_dpi": dict(
        env=dict(CLOSE, STUB_ENGINE_DPI="96"), exit=0,
        present=["GetDpiForMonitor monitor 96"] + START_TO_END,
        absent=["DwmSetWindowAttribute", "EngineDestroy"], once=["ShowWindow 1", "frame"]),
    "window_at_144_dpi": dict(
        env=dict(CLOSE, STUB_ENGINE_DPI="144"), exit=0,
        present=["GetDpiForMonitor monitor 144", "CreateWindowExW 15 15 1920 1080", "ShowWindow 1",
                 "window 15 15 1920 1080 visible=1", "PostQuitMessage 0"]),
    "dark_theme": dict(
        env=dict(CLOSE, STUB_ENGINE_DPI="96"), theme=0, exit=0,
        present=["CreateWindowExW 10 10 1280 720", "DwmSetWindowAttribute 20 1", "EngineCreate 0", "ShowWindow 1"]),
    "light_theme": dict(
        env=dict(CLOSE, STUB_ENGINE_DPI="96"), theme=1, exit=0,
        present=["CreateWindowExW 10 10 1280 720", "DwmSetWindowAttribute 20 0", "EngineCreate 0", "ShowWindow 1"]),
    "failing_view_controller": dict(
        env=dict(STUB_ENGINE_FAIL="view"), exit=1, errors="Failed to create view controller.",
        present=["CreateWindowExW 15 15 1920 1080", "EngineCreate 0", "ViewControllerCreate", "EngineDestroy"],
        absent=FAILED),
    "failing_engine": dict(
        env=dict(STUB_ENGINE_FAIL="engine"), exit=1, errors="Failed to create view controller.",
        present=["EngineCreate 0"], absent=FAILED + ["ViewControllerCreate"]),
    # Arguments as UTF-16 code units: "h\u00e9", an unpaired surrogate, an empty one, "end".
    "arguments_in_utf8": dict(
        launch=["68.e9", "61.d800", "-", "65.6e.64"], env=CLOSE, exit=0,
        present=["EngineCreate 4 68c3a9 - - 656e64", "ShowWindow 1", "PostQuitMessage 0"]),
    "resources": dict(resources=True, exit=0, output=[
        "FileVersionNumber=1.0.95.96", "ProductVersionNumber=1.0.95.96", "FileType=1",
        "FileVersion=1.0.95+96", "ProductVersion=1.0.95+96", "FileDescription=Velnor", "ProductName=Velnor",
        "InternalName=Velnor", "OriginalFilename=velnor.exe", "icon101.images=1", "icon101.image=48x48 32bit",
        'manifest level="asInvoker"=yes', 'manifest uiAccess="false"=yes', "manifest >PerMonitorV2<=yes",
        "manifest {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}=yes", "manifest {1f676c76-80e1-4239-95bb-83d0f6d0da78}=yes",
        "manifest {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}=yes", "manifest {35138b9a-5d96-4fbd-8e2d-a2440225f93a}=yes"]),
}


def wine_binary():
    return shutil.which("wine64") or (os.path.exists("/usr/lib/wine/wine64") and "/usr/lib/wine/wine64") or None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def prepare_prefix(wine, prefix, env):
    os.makedirs(prefix, exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run([wine, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600)
            subprocess.run(["wineserver", "-w"], env=env, timeout=600)


def run(command, env, display_wrapper, timeout=120):
    return subprocess.run(display_wrapper + command, env=env, capture_output=True, text=True, errors="replace",
                          timeout=timeout)


def check_order(trace, expected):
    position = 0
    for line in expected:
        found = next((i for i in range(position, len(trace)) if trace[i] == line or
                      (line.split()[0] in ("ViewControllerCreate",) and trace[i].startswith(line))), None)
        if found is None:
            return "missing or out of order: %r" % line
        position = found + 1
    return None


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print(";".join(SCENARIOS))
        return 0
    name, bin_dir, prefix = sys.argv[1:4]
    scenario = SCENARIOS[name]
    wine = wine_binary()
    program = os.path.join(bin_dir, "velnor.exe")
    if not wine or not shutil.which("wineserver") or not os.path.exists(program):
        print("wine or the cross-built program is missing: skipped")
        return SKIP
    display_wrapper = []
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("no display: skipped")
            return SKIP
        display_wrapper = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -nolisten tcp"]

    env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    prepare_prefix(wine, env["WINEPREFIX"], env)

    if "theme" in scenario:
        subprocess.run([wine, "reg", "add", PERSONALIZE, "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d",
                        str(scenario["theme"]), "/f"], env=env, capture_output=True, timeout=120)
    else:
        subprocess.run([wine, "reg", "delete", PERSONALIZE, "/v", "AppsUseLightTheme", "/f"], env=env,
                       capture_output=True, timeout=120)

    work = tempfile.mkdtemp()
    trace_file = os.path.join(work, "trace.txt")
    env["STUB_TRACE"] = windows_path(trace_file)
    env.update(scenario.get("env", {}))
    launcher = os.path.join(bin_dir, "launcher.exe")
    if scenario.get("resources"):
        command = [wine, launcher, "resources", windows_path(program)]
    elif "launch" in scenario:
        command = [wine, launcher, "run", windows_path(program)] + scenario["launch"]
    else:
        command = [wine, program]
    result = run(command, env, display_wrapper)
    trace = []
    if os.path.exists(trace_file):
        with open(trace_file, encoding="utf-8", errors="replace") as f:
            trace = [line.rstrip("\r\n") for line in f if line.strip()]
    shutil.rmtree(work, ignore_errors=True)

    problems = []
    if result.returncode != scenario["exit"]:
        problems.append("exit code %d, expected %d" % (result.returncode, scenario["exit"]))
    if "errors" in scenario and scenario["errors"] not in result.stderr.splitlines() \
            and scenario["errors"] + "\r" not in result.stderr.split("\n"):
        problems.append("standard error lacks %r" % scenario["errors"])
    problem = check_order(trace, scenario.get("present", []))
    if problem:
        problems.append(problem)
    for line in scenario.get("absent", []):
        if any(t == line or t.startswith(line + " ") for t in trace):
            problems.append("unexpected: %r" % line)
    for line in scenario.get("once", []):
        if trace.count(line) != 1:
            problems.append("%r %d times, expected once" % (line, trace.count(line)))
    if "output" in scenario:
        lines = [line.rstrip("\r") for line in result.stdout.splitlines()]
        for line in scenario["output"]:
            if line not in lines:
                problems.append("output lacks %r" % line)

    print("trace:\n  " + "\n  ".join(trace))
    print("stdout:\n" + result.stdout + "\nstderr:\n" + result.stderr)
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
