# A system D-Bus and polkitd for the pkexec tests, sourced by them: started only when none runs,
# and only what was started here is ended again. The sourcing script defines fail().
bus_pid=
polkit_pid=

# Whether a system bus answers, and whether polkitd is on it.
bus_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetId \
    >/dev/null 2>&1
}
polkit_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q 'boolean true'
}

# start_bus_and_polkit LOG: polkitd's output goes to LOG.
start_bus_and_polkit() {
  if ! bus_answers; then
    # Nothing answers, so these are left over from a bus that is gone.
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    mkdir -p /run/dbus
    bus_pid=$(dbus-daemon --system --fork --print-pid)
    for _ in $(seq 100); do bus_answers && break; sleep 0.1; done
    bus_answers || fail "the system bus did not come up"
  fi
  if ! polkit_answers; then
    /usr/lib/polkit-1/polkitd --no-debug >"$1" 2>&1 &
    polkit_pid=$!
    for _ in $(seq 100); do polkit_answers && break; sleep 0.1; done
    polkit_answers || { cat "$1" >&2; fail "polkitd did not come up"; }
  fi
}

# For the clean-up: ends what start_bus_and_polkit started, whatever fails on the way.
stop_bus_and_polkit() {
  if [[ -n "$polkit_pid" ]]; then
    kill "$polkit_pid" 2>/dev/null
    wait "$polkit_pid" 2>/dev/null
  fi
  if [[ -n "$bus_pid" ]]; then
    kill "$bus_pid" 2>/dev/null
    # It forked away from us, so it is not ours to wait for: until it no longer answers.
    for _ in $(seq 50); do bus_answers || break; sleep 0.1; done
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
  fi
}
