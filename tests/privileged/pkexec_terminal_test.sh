#!/usr/bin/env bash
# `velarion apply` from a terminal, as a normal user, through the real pkexec, polkitd and a system
# D-Bus with no graphical agent anywhere: pkexec's own text agent asks on the terminal (a
# pseudo-terminal here), after the program's Japanese line saying what the password is for (and,
# from a pkexec older than 124, the warning with the two ways that work), and the password typed
# there is taken. The language folder is then the user's and patched; a wrong password changes
# nothing; Ctrl-C at the prompt changes nothing, ends with 130 and leaves the terminal's echo on.
# Then, with the folder the user's, a second apply runs without pkexec at all; and the restore of
# two folders that are root's again runs the helper once for both (every run of it is counted).
# polkit before 124 registers pkexec's own agent as root, so that a right password ends in "No
# session for cookie" (polkit-org/polkit#423): where that is what pkexec says, the apply is then
# proven with the rule granting the action outright (no password), as the window's test does.
#
#   pkexec_terminal_test.sh VELARION HELPER SAMPLE_BUNDLE_MAKER RESOURCES POLICY_TEMPLATE PTY_ANSWER
#
# Needs root (skipped, 77, otherwise): it starts a system bus and polkitd when none runs, makes a
# test user with a password, puts a root-owned copy of the program's tree in a root-owned folder
# and a polkit policy naming its helper, with a rule that asks the user for their own password;
# all of it is removed or ended on the way out. Runs of the pkexec tests take turns (a lock file).
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 6 ]] || fail "usage: $0 VELARION HELPER SAMPLE_BUNDLE_MAKER RESOURCES POLICY_TEMPLATE PTY_ANSWER"
velarion=$(realpath "$1")
helper=$(realpath "$2")
maker=$(realpath "$3")
resources=$(realpath "$4")
template=$(realpath "$5")
answer=$(realpath "$6")

[[ $(id -u) -eq 0 ]] || skip "needs root to start polkitd and a system bus, add a test user and install a policy"
for tool in /usr/bin/pkexec /usr/lib/polkit-1/polkitd /usr/lib/polkit-1/polkit-agent-helper-1 /usr/bin/dbus-daemon \
  /usr/bin/dbus-send /usr/bin/python3 /usr/bin/setpriv /usr/sbin/useradd /usr/sbin/userdel /usr/sbin/chpasswd \
  /usr/bin/flock /usr/bin/pkaction; do
  [[ -x "$tool" ]] || fail "$tool is missing (scripts/packages.txt or packages-test.txt lists its package)"
done

source "$(dirname "$(realpath "$0")")/system_bus.sh"
take_turns

user=velarion-pktty
password=velarion-secret-$$
id=org.velarion.velarion11.tty$$
policy=/usr/share/polkit-1/actions/$id.policy
rules=/etc/polkit-1/rules.d/10-velarion-tty-$$.rules
work=

cleanup() {
  local status=$?
  set +e
  stop_bus_and_polkit
  rm -f "$policy" "$rules"
  [[ -n "$work" ]] && rm -rf "$work"
  [[ -n "$made_user" ]] && userdel "$user" 2>/dev/null
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

work=$(mktemp -d /tmp/velarion-pktty.XXXXXX)
chmod 755 "$work"

# --- A test user with a password, and a home of its own -------------------------------------
make_test_user "$user" /bin/sh
echo "$user:$password" | chpasswd
home="$work/home"
mkdir -m 700 "$home"
chown "$uid:$gid" "$home"

# --- The program's tree, root's; a policy naming its helper; the user asked for their own password
tree="$work/tree"
install -d -m 755 "$tree/bin" "$tree/libexec/velarion" "$tree/share/velarion"
install -m 755 "$velarion" "$tree/bin/velarion"
# The helper behind a root-owned wrapper that counts its runs, one line each.
install -m 755 "$helper" "$tree/libexec/velarion/velarion-grant.real"
runs="$work/helper-runs"
install -m 644 /dev/null "$runs"
printf '#!/bin/sh\necho run >>"%s"\nexec "%s" "$@"\n' "$runs" "$tree/libexec/velarion/velarion-grant.real" \
  >"$tree/libexec/velarion/velarion-grant"
chmod 755 "$tree/libexec/velarion/velarion-grant"
install -m 644 "$resources"/* "$tree/share/velarion/"
sed -e "s|@VELARION_GRANT_ACTION@|$id|" -e "s|@VELARION_GRANT_INSTALLED@|$tree/libexec/velarion/velarion-grant|" \
  "$template" >"$policy"
chmod 644 "$policy"
cat >"$rules" <<EOF2
polkit.addRule(function(action, subject) {
    if (action.id == "$id" && subject.user == "$user") return polkit.Result.AUTH_SELF;
});
EOF2
chmod 644 "$rules"

# --- A system bus and polkitd, started only when none runs -----------------------------------
start_bus_and_polkit "$work/polkitd.log"
wait_for_action "$id"

# --- A root-owned sample bundle ----------------------------------------------------------------
"$maker" "$work/Applications" --strings 300 --languages Japanese,English >/dev/null
lproj="$work/Applications/iTunes.app/Contents/Resources/Japanese.lproj"
snapshot() { (cd "$work/Applications" && find . -printf '%p %U %G %m %s\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# The user's apply (or the command in `command`) on a pseudo-terminal, no display and no agent but
# pkexec's own; $1 is typed at the password prompt, the other arguments go to pty_answer.py.
command=(apply --language Japanese)
apply_typing() {
  "$answer" "${prompt-Password:}" "$1" ${prompt---secret} "${@:2}" -- setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
    env -i PATH=/usr/bin:/bin HOME="$home" SHELL=/bin/sh LANG=ja_JP.UTF-8 \
    "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}" \
    "$tree/bin/velarion" "${command[@]}" --bundle "$work/Applications"
}
# The user's command with no terminal and no agent at all: pkexec could not ask anybody.
as_user_alone() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
    env -i PATH=/usr/bin:/bin HOME="$home" SHELL=/bin/sh LANG=ja_JP.UTF-8 \
    "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}" \
    "$tree/bin/velarion" "$@" --bundle "$work/Applications" </dev/null 2>&1
}
helper_runs() { wc -l <"$runs"; }

before=$(snapshot)
if out=$(apply_typing "not-the-password"); then fail "a wrong password was taken: $out"; fi
grep -q 'Password:' <<<"$out" || fail "pkexec's text agent did not ask on the terminal: $out"
[[ "$(snapshot)" == "$before" ]] || fail "an apply with a wrong password changed the bundle"

grep -q "$tree/libexec/velarion/velarion-grant $lproj" <<<"$out" ||
  fail "the prompt did not name the helper and the folder: $out"
line="管理者のパスワードを尋ねます。iTunes の言語環境「日本語」のフォルダ（$lproj）"
grep -qF "$line" <<<"$out" || fail "no Japanese line said what the password is for: $out"
[[ "${out%%"$line"*}" != *Password:* ]] || fail "the Japanese line came after pkexec's prompt: $out"
version=$(/usr/bin/pkexec --version | grep -o '[0-9]*$')
if ((version < 124)); then
  grep -q 'root として実行してください' <<<"$out" || fail "no warning that pkexec $version cannot take the password: $out"
else
  ! grep -q 'より前の制限' <<<"$out" || fail "pkexec $version was warned about: $out"
fi

# Ctrl-C at pkexec's own prompt: the program stops (130), nothing is written, and the terminal's
# echo, which pkexec's agent had turned off, is on again.
set +e
apply_typing $'\x03' --modes "$work/modes" >"$work/said"
status=$?
set -e
[[ $status -eq 130 ]] || fail "Ctrl-C at pkexec's prompt: exit status $status, not 130: $(cat "$work/said")"
[[ "$(cat "$work/modes")" == echo ]] || fail "Ctrl-C at pkexec's prompt left the terminal without echo"
grep -q 'パッチあてを中断しました。' "$work/said" || fail "the program did not say it stopped: $(cat "$work/said")"
[[ "$(snapshot)" == "$before" ]] || fail "Ctrl-C at pkexec's prompt changed the bundle"

# Whether this polkit's own text agent can answer at all: pkexec alone, on a bundle of its own.
"$maker" "$work/probe" --strings 10 --languages Japanese >/dev/null
probe=$("$answer" 'Password:' "$password" --secret -- setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
  env -i PATH=/usr/bin:/bin HOME="$home" SHELL=/bin/sh LANG=C.UTF-8 \
  /usr/bin/pkexec "$tree/libexec/velarion/velarion-grant" "$work/probe/iTunes.app/Contents/Resources/Japanese.lproj") || true
typed=yes
if grep -q 'No session for cookie' <<<"$probe"; then
  # This polkit cannot take a typed password at all; the apply from the terminal is then proven
  # through the same pkexec with the rule granting the action outright, as the window's test does.
  typed=no
  prompt=''  # nothing is asked: the empty prompt is there at once, and its empty line is never read
  sed -i 's/polkit.Result.AUTH_SELF/polkit.Result.YES/' "$rules"
  for _ in $(seq 50); do
    # polkitd takes the changed rule when it notices it: asked for the user's own process.
    setpriv --reuid="$uid" --regid="$gid" --clear-groups -- env -i PATH=/usr/bin:/bin \
      /bin/sh -c 'exec /usr/bin/pkcheck --action-id "$1" --process $$' sh "$id" >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

: >"$runs"  # the probe's run, if it got one, is not the apply's
out=$(apply_typing "$password") || fail "the apply through pkexec from the terminal failed: $out"
grep -q 'iTunes のパッチあてが終了しました。' <<<"$out" || fail "the apply did not say it was done: $out"
for item in "$lproj" "$lproj/TextStyles.plist" "$lproj/Localizable.strings"; do
  [[ "$(stat -c %U "$item")" == "$user" ]] || fail "$item was not handed to $user"
done
[[ -f "$lproj/backup_TextStyles1101.plist" && -f "$home/.config/com.apple.iTunes.plist" ]] ||
  fail "the folder or the preferences were not patched"
[[ $(helper_runs) -eq 1 ]] || fail "the helper ran $(helper_runs) times for one apply"

# --- The folder is the user's now: the next apply needs no password, no agent, no pkexec -------
# A rule that refuses the action outright: any pkexec would fail the apply.
sed -i -e 's/polkit.Result.AUTH_SELF/polkit.Result.NO/' -e 's/polkit.Result.YES/polkit.Result.NO/' "$rules"
out=$(as_user_alone apply --language Japanese --yes) || fail "the second apply, of the user's own folder, failed: $out"
[[ $(helper_runs) -eq 1 ]] || fail "the second apply ran pkexec though nothing needed handing over: $out"
! grep -q '管理者のパスワードを尋ねます' <<<"$out" || fail "the second apply said it would ask for the password: $out"

# --- Two folders with backups, root's again: one password for the restore of both ----------------
sed -i -e 's/polkit.Result.NO/polkit.Result.YES/' "$rules"
[[ $typed == yes ]] && sed -i -e 's/polkit.Result.YES/polkit.Result.AUTH_SELF/' "$rules"
sleep 2  # polkitd takes the changed rule when it notices it
command=(apply --language English)
out=$(apply_typing "$password") || fail "the apply of the English folder failed: $out"
english="$work/Applications/iTunes.app/Contents/Resources/English.lproj"
[[ -f "$english/backup_TextStyles1101.plist" ]] || fail "the English folder was not patched: $out"
chown -R root:root "$lproj" "$english"
before_restore=$(helper_runs)
command=(restore --all-languages --yes)
out=$(apply_typing "$password") || fail "the restore of both folders failed: $out"
[[ $(($(helper_runs) - before_restore)) -eq 1 ]] ||
  fail "the restore of two folders ran the helper $(($(helper_runs) - before_restore)) times: $out"
for folder in "$lproj" "$english"; do
  [[ ! -e "$folder/backup_TextStyles1101.plist" && ! -e "$folder/backup_Localizable1101.strings" ]] ||
    fail "$folder was not put back: $out"
done
if [[ $typed == yes ]]; then
  echo PASS
else
  echo "PASS (the apply from the terminal through the real pkexec, granted by rule: this polkit's own text agent answers a right password with \"No session for cookie\", polkit-org/polkit#423)"
fi
