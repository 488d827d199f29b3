#!/usr/bin/env bash
# velarion-sample-bundle's command line: --help prints the usage and makes nothing; an option it
# does not know is refused and never taken for the folder; options stand before or after it.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

out="$("$tool" --help)" || fail "--help exited with $?"
[[ "$out" == usage:* ]] || fail "--help printed: $out"
[[ -z "$(ls -A)" ]] || fail "--help made: $(ls -A)"

for bad in "--bogus" "-x value" "--strings many apps" "" "a b"; do
  set +e
  # shellcheck disable=SC2086
  "$tool" $bad 2>err; status=$?
  set -e
  [[ $status -eq 2 ]] || fail "'$bad' exited with $status"
  grep -q '^usage:' err || fail "'$bad' printed no usage"
  rm -f err
  [[ -z "$(ls -A)" ]] || fail "'$bad' made: $(ls -A)"
done

"$tool" --languages English apps --strings 10
[[ -d apps/iTunes.app/Contents/Resources/English.lproj ]] || fail "no English.lproj"
[[ ! -e apps/iTunes.app/Contents/Resources/Japanese.lproj ]] || fail "a language that was not asked for"
"$tool" -- -dashed
[[ -d ./-dashed/iTunes.app ]] || fail "a folder after -- was not taken"
echo "ok"
