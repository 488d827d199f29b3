#!/usr/bin/env bash
# The administrator step through the real pkexec, polkitd and a system D-Bus, run as a normal user
# on root-owned sample bundles:
#   a rule allows     -> ok: the language folder and its two files are the user's, modes as they
#                        were, nothing world-writable, nothing else changed owner
#   a rule refuses    -> NotAuthorized, the bundle byte for byte and owner for owner as it was
#   no rule, an agent that answers "dismissed"
#                     -> Cancelled, nothing changed; the agent was shown the action's Japanese
#                        message
#   no rule, no agent -> NoAgent, nothing changed
#
#   pkexec_grant_test.sh DRIVE HELPER SAMPLE_BUNDLE_MAKER POLICY_TEMPLATE AGENT
#
# Needs root: it starts a system bus when none runs and polkitd when none runs, makes a test user
# when there is none, puts root-owned copies of the helper in a root-owned folder, installs a
# polkit policy naming them and rules for them; all of it is removed or ended again on the way
# out, also when a check fails. Not root: skipped (77). Runs of it take turns (a lock file), and
# its names are its own, so it can run beside every other test.
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 5 ]] || fail "usage: $0 DRIVE HELPER SAMPLE_BUNDLE_MAKER POLICY_TEMPLATE AGENT"
drive=$(realpath "$1")
helper=$(realpath "$2")
maker=$(realpath "$3")
template=$(realpath "$4")
agent=$(realpath "$5")

[[ $(id -u) -eq 0 ]] || skip "needs root to start polkitd and a system bus, add a test user and install a policy"
for tool in /usr/bin/pkexec /usr/lib/polkit-1/polkitd /usr/bin/dbus-daemon /usr/bin/dbus-send /usr/bin/python3 \
  /usr/bin/setpriv /usr/sbin/useradd /usr/sbin/userdel /usr/bin/flock /usr/bin/pkaction; do
  [[ -x "$tool" ]] || fail "$tool is missing (scripts/packages.txt or packages-test.txt lists its package)"
done

source "$(dirname "$(realpath "$0")")/system_bus.sh"
take_turns

user=velarion-pktest
id=org.velarion.velarion11.test$$
policies=/usr/share/polkit-1/actions/$id
rules=/etc/polkit-1/rules.d/10-velarion-test-$$.rules
work=

cleanup() {
  local status=$?
  set +e  # every step of the clean-up is tried, whatever the one before it did
  stop_bus_and_polkit
  rm -f "$policies".{allow,refuse,ask}.policy "$rules"
  [[ -n "$work" ]] && rm -rf "$work"
  [[ -n "$made_user" ]] && userdel "$user" 2>/dev/null
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

work=$(mktemp -d /tmp/velarion-pkexec.XXXXXX)
chmod 755 "$work"

# --- A test user, and what it runs ------------------------------------------------------------
make_test_user "$user" /usr/sbin/nologin
# A clean environment as a login would give; pkexec accepts only a SHELL listed in /etc/shells.
as_user() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups -- \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent SHELL=/bin/sh LANG=C.UTF-8 \
    "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}" "$@"
}

# --- Root-owned helpers, a policy naming them, rules for two of them --------------------------
mkdir -m 755 "$work/helpers"
for kind in allow refuse ask; do
  install -m 755 -o root -g root "$helper" "$work/helpers/velarion-grant-$kind"
done
# The project's own template, one action per helper copy (its defaults: auth_admin).
for kind in allow refuse ask; do
  sed -e "s|@VELARION_GRANT_ACTION@|$id.$kind|" -e "s|@VELARION_GRANT_INSTALLED@|$work/helpers/velarion-grant-$kind|" \
    "$template" >"$policies.$kind.policy"
  chmod 644 "$policies.$kind.policy"
done
cat >"$rules" <<EOF
polkit.addRule(function(action, subject) {
    if (action.id == "$id.allow" && subject.user == "$user") return polkit.Result.YES;
    if (action.id == "$id.refuse") return polkit.Result.NO;
});
EOF
chmod 644 "$rules"

# --- A system bus and polkitd, started only when none runs -----------------------------------
start_bus_and_polkit "$work/polkitd.log"
wait_for_action "$id.ask"

# --- Root-owned sample bundles ---------------------------------------------------------------
snapshot() {
  (cd "$1" && find . -printf '%p %U %G %m %s %y\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
make_bundle() {
  "$maker" "$work/$1/Applications" --strings 300 --languages Japanese,English >/dev/null
  chmod 755 "$work/$1"
  echo "$work/$1/Applications/iTunes.app/Contents/Resources/Japanese.lproj"
}
allowed=$(make_bundle allowed)
shared=$(make_bundle shared)
[[ -z "$(find "$work/allowed" "$work/shared" -perm -o+w -print -quit)" ]] || fail "the sample bundle is world-writable"

# Runs the step as the test user; its first line says how it ended.
expect_end() {
  local what=$1 wanted=$2
  shift 2
  local out
  out=$(as_user "$@" 2>"$work/errors") || true
  [[ "$(head -n 1 <<<"$out")" == "$wanted"* ]] ||
    fail "$what: expected $wanted, got: $out $(cat "$work/errors")"
  printf '%s\n' "$out"
}

# A rule allows: the three items are the user's, nothing else changed.
before=$(snapshot "$work/allowed")
expect_end "a rule that allows" ok "$drive" "$work/helpers/velarion-grant-allow" "$allowed/Localizable.strings" >/dev/null
for item in "$allowed" "$allowed/TextStyles.plist" "$allowed/Localizable.strings"; do
  [[ "$(stat -c %U "$item")" == "$user" ]] || fail "$item was not handed to $user"
done
expected=$(sed -E "s#^(\./Applications/iTunes\.app/Contents/Resources/Japanese\.lproj(/TextStyles\.plist|/Localizable\.strings)?) 0 #\1 $uid #" <<<"$before")
[[ "$(snapshot "$work/allowed")" == "$expected" ]] ||
  fail "more than the owner of the three items changed: $(diff <(echo "$expected") <(snapshot "$work/allowed"))"
[[ -z "$(find "$work/allowed" -perm -o+w -print -quit)" ]] || fail "something was made world-writable"

# A rule refuses: nothing changes.
before=$(snapshot "$work/shared")
expect_end "a rule that refuses" NotAuthorized "$drive" "$work/helpers/velarion-grant-refuse" "$shared/Localizable.strings" >/dev/null
[[ "$(snapshot "$work/shared")" == "$before" ]] || fail "a refusal changed the bundle"

# No rule: the agent is asked, with the action's own message, and dismisses it.
out=$(expect_end "a dismissed prompt" Cancelled /usr/bin/python3 "$agent" ja_JP.UTF-8 "$drive" "$work/helpers/velarion-grant-ask" \
  "$shared/Localizable.strings" --wait-for-go)
# The message names the folder: pkexec puts the helper's command line into it.
grep -qxF "asked: $id.ask | iTunes の言語フォルダをあなたのアカウントで変更できるようにします: $work/helpers/velarion-grant-ask $shared" \
  <<<"$out" || fail "the agent was not asked with the action's Japanese message naming the folder: $out"
[[ "$(snapshot "$work/shared")" == "$before" ]] || fail "a dismissed prompt changed the bundle"

# No rule and no agent: nobody can be asked.
expect_end "no agent" NoAgent "$drive" "$work/helpers/velarion-grant-ask" "$shared/Localizable.strings" >/dev/null
[[ "$(snapshot "$work/shared")" == "$before" ]] || fail "a request without an agent changed the bundle"

echo PASS
