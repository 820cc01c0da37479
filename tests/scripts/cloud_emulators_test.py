#!/usr/bin/env python3
"""scripts/cloud-emulators start without the Auth emulator installed: it tries
npm ci itself, and when that cannot install it, stops before starting anything
with the command to run, instead of writing settings nobody can sign in with.
Runs a copy of the script in a scratch folder, with a stand-in npm."""
import os
import shutil
import subprocess
import sys
import tempfile

scripts = sys.argv[1]
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s: %s" % (name, detail))


def run_case(name, npm_script):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts", "emulators"))
        shutil.copy(os.path.join(scripts, "cloud-emulators"), os.path.join(root, "scripts"))
        for f in ("package.json", "package-lock.json"):
            shutil.copy(os.path.join(scripts, "emulators", f), os.path.join(root, "scripts", "emulators"))
        # Only what the script needs before it looks for the Auth emulator,
        # and npm when the case has one.
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        for tool in ("bash", "env", "dirname", "mkdir"):
            os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
        calls = os.path.join(root, "npm-calls")
        if npm_script is not None:
            npm = os.path.join(bin_dir, "npm")
            with open(npm, "w") as f:
                f.write("#!%s\necho \"$PWD $*\" >>%s\n%s\n" % (shutil.which("bash"), calls, npm_script))
            os.chmod(npm, 0o755)
        state = os.path.join(root, "state")
        env = {"PATH": bin_dir, "VELNOR_EMULATORS_DIR": state, "HOME": root}
        done = subprocess.run([os.path.join(root, "scripts", "cloud-emulators"), "start"], env=env,
                              capture_output=True, text=True, timeout=30)
        check(name, done.returncode == 1, "exit code %d: %s" % (done.returncode, done.stderr))
        check(name, "npm ci" in done.stderr and "then start again" in done.stderr, done.stderr)
        check(name, not os.path.exists(os.path.join(state, "velnor.ini")), "settings were written")
        check(name, not [p for p in os.listdir(state) if p.endswith(".pid")], "something was started")
        ran = open(calls).read().split("\n")[0] if os.path.exists(calls) else ""
        return ran, os.path.join(root, "scripts", "emulators")


ran, folder = run_case("no npm", None)
check("no npm", ran == "")
ran, folder = run_case("npm ci fails", "exit 1")
check("npm ci fails", ran.startswith(folder + " ci"), "npm ci was not run in scripts/emulators: %r" % ran)
ran, folder = run_case("npm ci installs nothing", "exit 0")
check("npm ci installs nothing", ran.startswith(folder + " ci"), repr(ran))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
