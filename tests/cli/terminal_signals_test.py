#!/usr/bin/python3
"""`velarion apply` on a pseudo-terminal, pkexec's text agent played by a stand-in that asks as the
real one does (its echo off while it reads the password): the Japanese line that says what the
password is for comes before the prompt, the warning of a pkexec older than 124 only from such a
one, and whatever ends the request (Ctrl-C, Ctrl-\\, a TERM or a HUP sent to the program, a
terminal hung up, standard input not the terminal) leaves the terminal's modes as they were, ends
the program with 128 + the signal after it said what was and was not written, and writes nothing.

    terminal_signals_test.py TERMINAL_DRIVE HELPER SAMPLE_BUNDLE_MAKER RESOURCES
"""

import hashlib
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

LIMIT_SECONDS = 60


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


# A pkexec that says its version, then asks as pkexec's text agent does: on the terminal, its echo
# off while the password is read. "right" would start the tool; anything else is refused.
STAND_IN = r"""#!/bin/sh
[ "$1" = --version ] && { echo "pkexec version @VERSION@"; exit 0; }
echo $$ >"@PIDS@"
stty -echo </dev/tty
printf 'Password: ' >/dev/tty
read answer </dev/tty
stty echo </dev/tty
[ "$answer" = right ] && exec "$@"
echo 'Error executing command as another user: Not authorized' >&2
exit 127
"""


def snapshot(folder):
    """Every file and folder under `folder`, with its mode and its bytes' digest."""
    state = []
    for root, dirs, files in os.walk(folder):
        for name in sorted(dirs + files):
            path = os.path.join(root, name)
            st = os.lstat(path)
            digest = ""
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            state.append((os.path.relpath(path, folder), st.st_mode, digest))
    return sorted(state)


def echo_on(fd):
    return bool(termios.tcgetattr(fd)[3] & termios.ECHO)


def run(argv, env, act, stdin_is_terminal=True):
    """Runs argv on a pseudo-terminal; at pkexec's prompt, once the echo is off, `act(pid, fd)`.
    Returns (exit status, everything shown, echo on afterwards or None when the terminal is gone)."""
    pid, fd = pty.fork()
    if pid == 0:
        if not stdin_is_terminal:
            null = os.open(os.devnull, os.O_RDONLY)
            os.dup2(null, 0)
        os.execve(argv[0], argv, env)
    seen = b""
    deadline = time.monotonic() + LIMIT_SECONDS
    acted = False
    open_fd = fd
    while open_fd is not None:
        ready, _, _ = select.select([open_fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            os.kill(pid, signal.SIGKILL)
            break
        try:
            chunk = os.read(open_fd, 4096)
        except OSError:
            chunk = b""
        if not chunk:
            break
        seen += chunk
        if not acted and b"Password:" in seen:
            while echo_on(open_fd) and time.monotonic() < deadline:
                time.sleep(0.02)
            time.sleep(0.1)
            acted = True
            if act(pid, open_fd) == "hung up":
                os.close(open_fd)
                open_fd = None
    _, status = os.waitpid(pid, 0)
    echo = None
    if open_fd is not None:
        echo = echo_on(open_fd)
        os.close(open_fd)
    if not acted:
        fail("the prompt never came: " + seen.decode(errors="replace"))
    return os.waitstatus_to_exitcode(status), seen.decode(errors="replace"), echo


def main():
    drive, helper, maker, resources = (os.path.realpath(a) for a in sys.argv[1:5])
    work = tempfile.mkdtemp()
    lproj = ""
    try:
        tree = os.path.join(work, "tree")
        for folder in ("bin", "libexec/velarion", "share/velarion"):
            os.makedirs(os.path.join(tree, folder))
        shutil.copy2(drive, os.path.join(tree, "bin", "velarion"))
        shutil.copy2(helper, os.path.join(tree, "libexec/velarion/velarion-grant"))
        for name in os.listdir(resources):
            shutil.copy2(os.path.join(resources, name), os.path.join(tree, "share/velarion"))
        home = os.path.join(work, "home")
        # The preferences folder is made when missing: a user's home has it already.
        os.makedirs(os.path.join(home, ".config"))
        subprocess.run([maker, os.path.join(home, "Applications"), "--strings", "100", "--languages",
                        "Japanese,English"], check=True, stdout=subprocess.DEVNULL)
        lproj = os.path.join(home, "Applications/iTunes.app/Contents/Resources/Japanese.lproj")
        # The terminal asks for the password only when something is not the user's already: one
        # file someone else's (as root), or a folder the user may not write.
        if os.geteuid() == 0:
            os.chown(os.path.join(lproj, "TextStyles.plist"), 4242, 4242)
        else:
            os.chmod(lproj, 0o555)
        pids = os.path.join(work, "pkexec.pid")
        stand_ins = {}
        for version in (122, 124):
            path = os.path.join(work, f"pkexec-{version}")
            with open(path, "w") as f:
                f.write(STAND_IN.replace("@VERSION@", str(version)).replace("@PIDS@", pids))
            os.chmod(path, 0o755)
            stand_ins[version] = path
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8",
               "LSAN_OPTIONS": os.environ.get("LSAN_OPTIONS", ""),
               "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", ""),
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "")}
        program = os.path.join(tree, "bin", "velarion")

        def typed(text):
            return lambda pid, fd: os.write(fd, text)

        def sent(sig):
            return lambda pid, fd: os.kill(pid, sig)

        def hang_up(pid, fd):
            return "hung up"

        # what, pkexec's version, what happens at the prompt, the exit status, stdin the terminal
        cases = [
            ("a wrong password, pkexec 122", 122, typed(b"wrong\n"), 1, True),
            ("a wrong password, pkexec 124", 124, typed(b"wrong\n"), 1, True),
            ("Ctrl-C", 124, typed(b"\x03"), 128 + signal.SIGINT, True),
            ("Ctrl-\\", 124, typed(b"\x1c"), 128 + signal.SIGQUIT, True),
            ("a TERM to the program alone", 122, sent(signal.SIGTERM), 128 + signal.SIGTERM, True),
            ("a HUP to the program alone", 124, sent(signal.SIGHUP), 128 + signal.SIGHUP, True),
            ("Ctrl-C, standard input not the terminal", 124, typed(b"\x03"), 128 + signal.SIGINT, False),
            ("the terminal hung up", 124, hang_up, 128 + signal.SIGHUP, True),
        ]
        for what, version, act, expected, stdin_is_terminal in cases:
            before = snapshot(home)
            argv = [program, stand_ins[version], "apply", "--language", "Japanese", "--yes"]
            status, shown, echo = run(argv, env, act, stdin_is_terminal)
            if status != expected:
                fail(f"{what}: exit status {status}, not {expected}: {shown}")
            after = snapshot(home)
            if after != before:
                changed = sorted(set(after) ^ set(before))
                fail(f"{what}: something was written: {changed}")
            if echo is False:
                fail(f"{what}: the terminal was left without echo")
            with open(pids) as f:
                pkexec_pid = int(f.read())
            try:
                os.kill(pkexec_pid, 0)
                fail(f"{what}: pkexec still runs")
            except ProcessLookupError:
                pass
            if echo is None:
                continue  # nothing more was shown
            said = shown.find("管理者のパスワードを尋ねます。iTunes の言語環境「日本語」のフォルダ（" + lproj + "）")
            if said < 0 or said > shown.find("Password:"):
                fail(f"{what}: no line before the prompt saying what the password is for: {shown}")
            warned = "バージョン 124 より前の制限" in shown and "root として実行してください" in shown
            if warned != (version < 124):
                fail(f"{what}: the warning of an old pkexec {'is missing' if version < 124 else 'is shown'}: {shown}")
            if expected > 128 and ("パッチあてを中断しました。" not in shown or
                                   "書き込んでいない言語環境（元のまま）" not in shown):
                fail(f"{what}: the program did not say it stopped and what it did not write: {shown}")
    finally:
        if lproj and os.path.isdir(lproj):
            os.chmod(lproj, 0o755)
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


main()
