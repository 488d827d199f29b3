# A system D-Bus and polkitd for the pkexec tests, sourced by them: started only when none runs,
# and only what was started here is ended again; the test user they share the steps of making.
# The sourcing script defines fail().
bus_pid=
polkit_pid=
made_user=

# Runs of the pkexec tests take turns: they share the system bus, polkitd and the rules folder.
take_turns() {
  exec 9>/run/lock/velarion-pkexec-test.lock
  flock -w 200 9 || fail "another run of a pkexec test held the lock for too long"
}

# make_test_user USER SHELL: a system user without a home, made unless there is one of that name
# (then made_user is 1, for the clean-up); sets uid and gid.
make_test_user() {
  if ! id -u "$1" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell "$2" "$1"
    made_user=1
  fi
  uid=$(id -u "$1")
  gid=$(id -g "$1")
}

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

# wait_for_action ID: until polkitd knows the action. A polkitd that was already running reads new
# policies and rules when it notices them: it is given two seconds more for the rules.
wait_for_action() {
  for _ in $(seq 100); do pkaction --action-id "$1" >/dev/null 2>&1 && break; sleep 0.1; done
  pkaction --action-id "$1" >/dev/null 2>&1 || fail "polkitd does not know the test's action $1"
  [[ -n "$polkit_pid" ]] || sleep 2
}
