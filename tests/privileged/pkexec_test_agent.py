#!/usr/bin/python3
"""A polkit authentication agent for the tests, registered for one program that it starts itself.

    pkexec_test_agent.py LOCALE PROGRAM [ARGUMENTS...]

It starts PROGRAM with a pipe on its input, registers with polkitd as the agent of that process
(with LOCALE, which picks the language of the messages it is given), then writes one line to the
program's input so it can go on. Every authentication it is asked for is answered as dismissed by
the user. When the program has ended it prints the program's output, then one line
"asked: ACTION-ID | MESSAGE" per request, and exits with the program's status.
"""

import os
import subprocess
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

AGENT_PATH = "/org/velarion/TestAgent"
AGENT_INTERFACE = "org.freedesktop.PolicyKit1.AuthenticationAgent"
# How long the program may run before the agent gives up on it.
LIMIT_SECONDS = 120


class DismissingAgent(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, AGENT_PATH)
        self.asked = []

    @dbus.service.method(AGENT_INTERFACE, in_signature="sssa{ss}sa(sa{sv})", out_signature="")
    def BeginAuthentication(self, action_id, message, icon_name, details, cookie, identities):
        self.asked.append(f"asked: {action_id} | {message}")
        raise dbus.exceptions.DBusException("dismissed by the test", name="org.freedesktop.PolicyKit1.Error.Cancelled")

    @dbus.service.method(AGENT_INTERFACE, in_signature="s", out_signature="")
    def CancelAuthentication(self, cookie):
        pass


def start_time(pid):
    """The process's start time in clock ticks, as polkit identifies a process with it."""
    with open(f"/proc/{pid}/stat") as stat:
        text = stat.read()
    # Fields after the command name, which may hold spaces: state is field 3, start time field 22.
    return int(text[text.rindex(")") + 2:].split()[22 - 3])


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    locale, program = sys.argv[1], sys.argv[2:]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    agent = DismissingAgent(bus)

    child = subprocess.Popen(program, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    authority = dbus.Interface(bus.get_object("org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority"),
                               "org.freedesktop.PolicyKit1.Authority")
    subject = ("unix-process", {"pid": dbus.UInt32(child.pid), "start-time": dbus.UInt64(start_time(child.pid)),
                                "uid": dbus.Int32(os.getuid())})
    authority.RegisterAuthenticationAgent(subject, locale, AGENT_PATH)
    child.stdin.write(b"go\n")
    child.stdin.close()

    loop = GLib.MainLoop()
    ended = {}

    def on_end(pid, status):
        ended["status"] = status
        loop.quit()

    def on_limit():
        child.kill()
        return False

    GLib.child_watch_add(GLib.PRIORITY_DEFAULT, child.pid, on_end)
    GLib.timeout_add_seconds(LIMIT_SECONDS, on_limit)
    loop.run()

    sys.stdout.write(child.stdout.read().decode("utf-8", "replace"))
    for line in agent.asked:
        print(line)
    sys.stdout.flush()
    return os.waitstatus_to_exitcode(ended["status"]) if "status" in ended else 1


if __name__ == "__main__":
    sys.exit(main())
