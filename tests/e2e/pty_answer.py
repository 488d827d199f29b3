#!/usr/bin/python3
"""Runs a program on a pseudo-terminal of its own, as a person at a terminal would, and answers it.

    pty_answer.py PROMPT ANSWER [--maps FILE] [--secret] [--modes FILE] -- PROGRAM [ARGUMENTS...]

Reads the program's terminal until PROMPT has appeared, writes ANSWER and a line end, then reads to
the end. With --secret the answer waits until the terminal no longer echoes (a password prompt
turns the echo off, and input typed before that is thrown away). With --maps, the program's /proc/PID/maps at the moment of the prompt is copied to FILE. With
--modes, the terminal's echo once the program has ended is written to FILE: "echo" or "-echo", as
stty says it.
Prints everything the terminal showed and exits with the program's status (1 when PROMPT never
came, after 120 seconds or at the program's end).
"""

import os
import pty
import select
import sys
import termios
import time

LIMIT_SECONDS = 120


def read_some(fd, deadline):
    ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
    if not ready:
        return None
    try:
        return os.read(fd, 4096)
    except OSError:  # the terminal's other end is gone: the program ended
        return b""


def wait_for_no_echo(fd, deadline):
    """Until the terminal's echo is off (the master sees the terminal's own settings)."""
    while termios.tcgetattr(fd)[3] & termios.ECHO and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(0.1)


def main():
    args = sys.argv[1:]
    split = args.index("--")
    options, program = args[:split], args[split + 1:]
    prompt, answer = options[0].encode(), options[1].encode()
    maps = options[options.index("--maps") + 1] if "--maps" in options else None
    secret = "--secret" in options
    modes = options[options.index("--modes") + 1] if "--modes" in options else None

    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(program[0], program)
    seen = b""
    deadline = time.monotonic() + LIMIT_SECONDS
    prompted = False
    while True:
        chunk = read_some(fd, deadline)
        if not chunk:
            break
        seen += chunk
        if not prompted and prompt in seen:
            prompted = True
            if maps:
                with open(f"/proc/{pid}/maps") as source, open(maps, "w") as target:
                    target.write(source.read())
            if secret:
                wait_for_no_echo(fd, deadline)
            os.write(fd, answer + b"\n")
    if chunk is None:
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    if modes:
        with open(modes, "w") as target:
            target.write("echo\n" if termios.tcgetattr(fd)[3] & termios.ECHO else "-echo\n")
    sys.stdout.write(seen.decode(errors="replace"))
    if not prompted:
        sys.stdout.write("\n[the prompt never came]\n")
        sys.exit(1)
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


main()
