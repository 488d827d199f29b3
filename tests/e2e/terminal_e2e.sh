#!/usr/bin/env bash
# The three commands from a terminal, as built, with no display at all (DISPLAY, WAYLAND_DISPLAY
# and QT_QPA_PLATFORM unset): no GUI platform plugin is loaded (checked with Qt's plugin log and in
# the process's memory map while it asks), the exit statuses, nothing written by the preview or
# by anything refused, the apply and the restore of one and of every language folder, and the
# questions answered on a pseudo-terminal (Ctrl-C at one writes nothing).
#   terminal_e2e.sh VELARION_EXECUTABLE SAMPLE_BUNDLE_MAKER PTY_ANSWER
set -euo pipefail

source "$(dirname "$0")/drive.sh"  # fail, write_settings

exe=$(realpath "$1")
maker=$(realpath "$2")
answer=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME
export LC_ALL=C.UTF-8
export HOME="$work/home"
mkdir -p "$HOME"
"$maker" "$HOME/Applications" --strings 300 --languages Japanese,English >/dev/null
lproj="$HOME/Applications/iTunes.app/Contents/Resources"

snapshot() { (cd "$HOME" && find . -printf '%p %m %s %T@\n' | sort); }

# Runs the program with no terminal on its input; sets $status, $out and $err.
run() {
  set +e
  "$exe" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
expect() {  # expect STATUS WHAT
  [[ $status -eq $1 ]] || fail "$2: exit status $status, not $1; stderr: $err"
}

# --- No GUI platform -------------------------------------------------------------------------
QT_DEBUG_PLUGINS=1 run preview
expect 0 "preview without a display"
! grep -q 'platforms' <<<"$err" || fail "the preview looked for a GUI platform plugin: $err"
[[ "$out" == *"文字スタイル（TextStyles.plist）"* ]] || fail "the preview printed no styles: $out"
# The same log shows the window's search for one, so the check above can see it.
QT_DEBUG_PLUGINS=1 run
[[ $status -ne 0 ]] && grep -q 'platforms' <<<"$err" || fail "the window started without a display, or Qt's plugin log says nothing"

# --- Usage: exit 2, the usage on stderr, nothing written -------------------------------------
before=$(snapshot)
for args in "apply --frobnicate" "preview --bundle" "apply --language Japanese --all-languages" "frobnicate" \
  "-platform offscreen" "restore" "preview --language Klingon" "apply --language Klingon --yes"; do
  # shellcheck disable=SC2086
  run $args
  expect 2 "velarion $args"
  [[ "$err" == *"velarion --help"* && -z "$out" ]] || fail "velarion $args: no usage on stderr: $err"
done
[[ "$(snapshot)" == "$before" ]] || fail "a usage error wrote something"

# --- Unusable bundle, language or settings: exit 1, named, nothing written -------------------
echo '<plist><dict><key>' >"$work/broken.plist"
for args in "--bundle $work/nowhere" "--language ko" "--settings $work/broken.plist" \
  "--settings $work/missing.plist"; do
  for command in preview apply; do
    # shellcheck disable=SC2086
    run $command $args --yes
    expect 1 "velarion $command $args"
    named=${args##* }
    [[ "$err" == *"$named"* ]] || fail "velarion $command $args: the message does not name $named: $err"
  done
done
[[ "$(snapshot)" == "$before" ]] || fail "an unusable input wrote something"

# --- The preview writes nothing; the apply writes; --settings is read, never written ----------
run preview --all-languages
expect 0 "preview of every folder"
[[ "$out" == *"== 日本語（Japanese.lproj）=="*"== 英語（English.lproj）=="* ]] || fail "the folders are not told apart: $out"
[[ "$(snapshot)" == "$before" ]] || fail "the preview wrote something"

cp "$lproj/Japanese.lproj/TextStyles.plist" "$work/shipped-styles"
run apply
expect 0 "apply"
[[ "$out" == "iTunes のパッチあてが終了しました。"$'\n'"iTunes の言語環境「日本語」のフォルダ（$lproj/Japanese.lproj）にパッチをあてました。iTunes を起動し直すと、変更が表示されます。" ]] ||
  fail "apply said: $out"
[[ -f "$HOME/.config/Velarion.plist" && -f "$HOME/.config/com.apple.iTunes.plist" ]] || fail "apply saved no settings or preferences"
[[ -f "$lproj/Japanese.lproj/backup_TextStyles1101.plist" && ! -e "$lproj/English.lproj/backup_TextStyles1101.plist" ]] ||
  fail "apply did not patch the first folder alone"
grep -q IPAGothic "$lproj/Japanese.lproj/TextStyles.plist" || fail "the text styles were not rewritten"

cp "$HOME/.config/Velarion.plist" "$work/own.plist"
rm "$HOME/.config/Velarion.plist"
own=$(sha256sum <"$work/own.plist")
run apply --language English --settings "$work/own.plist"
expect 0 "apply with settings of one's own"
[[ "$(sha256sum <"$work/own.plist")" == "$own" && ! -e "$HOME/.config/Velarion.plist" ]] ||
  fail "--settings wrote a settings file"
[[ -f "$lproj/English.lproj/backup_TextStyles1101.plist" ]] || fail "the English folder was not patched"

# --- The restore: asked on a terminal, --yes without one -------------------------------------
"$answer" '[y]' n --maps "$work/maps" -- "$exe" restore --all-languages >"$work/said" || true
grep -q 'を出荷時の状態に戻しますか？' "$work/said" || fail "the restore did not ask: $(cat "$work/said")"
[[ -f "$lproj/Japanese.lproj/backup_TextStyles1101.plist" ]] || fail "a restore answered no put something back"
grep -q 'libQt6Core' "$work/maps" || fail "no memory map taken at the question"
! grep -Eq 'plugins/platforms/|libqxcb|libQt6XcbQpa' "$work/maps" || fail "a GUI platform plugin is loaded"

"$answer" '[y]' y -- "$exe" restore --language Japanese >"$work/said" || fail "restore on a terminal: $(cat "$work/said")"
grep -q '文字スタイル（TextStyles.plist）：バックアップから戻しました。' "$work/said" ||
  fail "the restore did not say what it put back: $(cat "$work/said")"
cmp -s "$work/shipped-styles" "$lproj/Japanese.lproj/TextStyles.plist" || fail "the shipped text styles are not back"

run restore --language English --yes
expect 0 "restore with --yes"
[[ "$out" == *"バックアップから戻しました。"* && ! -e "$lproj/English.lproj/backup_TextStyles1101.plist" ]] ||
  fail "restore --yes: $out"

# --- Faces without Japanese letters: asked on the terminal; Ctrl-C there writes nothing ---------
own_home=$HOME
export HOME="$work/latin"
"$maker" "$HOME/Applications" --strings 100 --languages Japanese >/dev/null
write_settings "$HOME" "DejaVu Sans" allFont SmallFont
before=$(snapshot)
# ETX, as Ctrl-C types it: the terminal sends SIGINT, which stops the apply at the question.
set +e
"$answer" '[y]' $'\x03' -- "$exe" apply >"$work/said"
status=$?
set -e
grep -q '「DejaVu Sans」' "$work/said" || fail "the faces question did not name DejaVu Sans: $(cat "$work/said")"
[[ $status -eq 130 ]] || fail "Ctrl-C at the question: exit status $status, not 130: $(cat "$work/said")"
grep -q '何も書き込まれていません' "$work/said" || fail "Ctrl-C at the question did not say nothing was written"
[[ "$(snapshot)" == "$before" ]] || fail "Ctrl-C at the question wrote something"
run apply
expect 1 "apply without a terminal, faces without the letters"
[[ "$err" == *"--yes"* && "$(snapshot)" == "$before" ]] || fail "the question was not refused without a terminal: $err"
run apply --yes
expect 0 "apply --yes, faces without the letters"
grep -q DejaVuSans "$HOME/Applications/iTunes.app/Contents/Resources/Japanese.lproj/TextStyles.plist" ||
  fail "--yes did not apply the faces"
export HOME=$own_home

# --- --help and --version --------------------------------------------------------------------
run --help
expect 0 "--help"
[[ "$out" == *"終了ステータス:"* && -z "$err" ]] || fail "--help: $out"
# The README quotes it byte for byte: the block after "`velarion --help` prints this".
awk '/`velarion --help` prints this/ { intro = 1 } intro && /^```$/ { exit } inside { print } intro && /^```text$/ { inside = 1 }' \
  "$(dirname "$0")/../../README.md" >"$work/readme-help"
cmp -s "$work/out" "$work/readme-help" || fail "--help differs from the README's block: $(diff "$work/readme-help" "$work/out")"
run --version
expect 0 "--version"
[[ "$out" == "velarion (Velarion 11) "* ]] || fail "--version: $out"

echo PASS
