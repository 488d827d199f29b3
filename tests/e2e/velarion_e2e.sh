#!/usr/bin/env bash
# The real program in a real X server, driven from outside as a user would drive it.
#   velarion_e2e.sh VELARION_EXECUTABLE SAMPLE_BUNDLE_MAKER ARTEFACT_FOLDER
# First a home without iTunes: the folder chooser comes up in Japanese, a path typed into it and
# Return end it, and the very next click ("閉じる") reaches the settings window. Then a home that
# holds ~/Applications/iTunes.app, so no folder chooser comes up: the settings window must appear
# 972 wide with its 657-high content below the menu bar; the About window opens from the menu
# and closes with OK; "閉じる" ends the program with exit code 0 and no settings file is left
# behind. Last, two homes with a sample iTunes.app and a settings file: in one, Return applies the
# patch (the process runs as root in CI, so no password is asked) and every file it writes is
# checked, after a preview opened from the menu has written nothing, and the restore from the menu
# then puts the shipped files back and removes the nine keys; in the other the settings name a
# typeface that is not installed, so the patch fails and nothing of the settings is written.
# Every window and dialog carries the program's icon and class; those without a title of their
# own are titled "Velarion 11", the others are shown with " — Velarion 11" after theirs. The
# preview is reached from the keyboard (F10). Screenshots of every window go to the artefact
# folder.
set -euo pipefail

source "$(dirname "$0")/drive.sh"

if [[ "${1:-}" != --inner ]]; then
  exe=$(realpath "$1")
  maker=$(realpath "$2")
  artefacts=$(realpath -m "$3")
  mkdir -p "$artefacts"
  rm -f "$artefacts"/*.png
  homes=$(mktemp -d)
  trap 'rm -rf "$homes"' EXIT
  mkdir -p "$homes/found/Applications/iTunes.app/Contents/Resources"
  mkdir -p "$homes/asked/sample/iTunes.app/Contents/Resources" "$homes/asked/samples"
  for h in patched failing; do
    "$maker" "$homes/$h/Applications" --strings 800 --languages Japanese,English >/dev/null
  done
  write_settings "$homes/patched" "IPAGothic" allFont SmallFont
  write_settings "$homes/failing" "No Such Face" allFont SmallFont
  export HOME="$homes/found"
  unset XDG_CONFIG_HOME QT_QPA_PLATFORM
  # xdotool matches the Japanese window titles only in a UTF-8 locale.
  export LC_ALL=C.UTF-8
  # A screen with room for the window and the dialogs beside it. -noreset: an X server resets when
  # its last client leaves, and a program started during the reset finds no display.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" --inner "$exe" "$artefacts" "$homes"
  exit $?
fi

exe=$2
artefacts=$3
homes=$4
content_width=972
content_height=657


# --- No iTunes in ~/Applications: the folder chooser ------------------------------------------
HOME="$homes/asked" "$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
chooser=$(window_named 'iTunes.app が見つかりません' 600) || fail "the folder chooser did not appear"
sleep 1
import -window "$chooser" "$artefacts/chooser-e2e.png"
# The path field has the focus. Typing a path brings up the completion list ("sample" and
# "samples" both match); Return then ends the chooser with the list still up.
xdotool type --delay 40 "$homes/asked/sampl"
sleep 0.7
import -window root "$artefacts/chooser-completion-e2e.png"
xdotool type --delay 40 "e"
sleep 0.5
xdotool key Return
gone 'iTunes\.app が見つかりません' || fail "Return did not end the folder chooser"
main=$(window_named 'Velarion 11' 100) || fail "no settings window after the chooser"
sleep 0.5
import -window root "$artefacts/after-chooser-e2e.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
bar=$((HEIGHT - content_height))
# The first click after the chooser: "閉じる" at 725,617, 108 x 20, below the menu bar.
xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
ended_with_zero "the first click after the chooser, on \"閉じる\""
# The second start in that home finds iTunes.app in the folder chosen the first time: no chooser.
# The folder is kept in a file of the program's own; Qt keeps nothing of its dialog.
[[ "$(cat "$homes/asked/.config/Velarion-iTunes-folder")" == "$homes/asked/sample" ]] \
  || fail "the folder chosen is not kept"
[[ -e "$homes/asked/.config/QtProject.conf" ]] && fail "Qt kept its dialog's state in QtProject.conf"
HOME="$homes/asked" "$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
main=$(window_named 'Velarion 11' 600) || fail "no settings window at the second start"
[[ -n "$(xdotool search --onlyvisible --name '^iTunes\.app が見つかりません$' 2>/dev/null || true)" ]] \
  && fail "the folder chooser came up again at the second start"
sleep 1
click_close
ended_with_zero "\"閉じる\" at the second start"

# --- iTunes found: the settings window, its menu bar and the About window ---------------------
start_program "$exe"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "settings window: ${WIDTH} x ${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" == "$content_width" ]] || fail "window is $WIDTH wide, not $content_width"
bar=$((HEIGHT - content_height))
echo "menu bar: $bar high"
((bar >= 12 && bar <= 40)) || fail "window is $HEIGHT high: no menu bar of a sane height above $content_height"
import -window "$main" "$artefacts/velarion-e2e.png"
# What title bars, task bars and switchers show: the program's name, class and icon.
[[ "$(shown_title "$main")" == 'Velarion 11' ]] || fail "the settings window is shown as \"$(shown_title "$main")\""
[[ "$(window_class "$main")" == velarion ]] || fail "the settings window's WM_CLASS is $(xprop -id "$main" WM_CLASS)"
has_icon "$main" "the settings window"

# The About window through the menu bar: open the first menu, take its first item.
xdotool mousemove --window "$main" 30 $((bar / 2)) click 1
sleep 0.5
xdotool key Down Return
about=$(window_named 'Velarion について...' 100) || fail "the About window did not open from the menu"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$about")"
echo "About window: ${WIDTH} x ${HEIGHT}"
[[ "$WIDTH" == 297 && "$HEIGHT" == 138 ]] || fail "About window is ${WIDTH} x ${HEIGHT}, not 297 x 138"
import -window "$about" "$artefacts/about-e2e.png"
has_icon "$about" "the About window"
[[ "$(shown_title "$about")" == 'Velarion について... — Velarion 11' ]] \
  || fail "the About window is shown as \"$(shown_title "$about")\""
# OK at 86,98, 125 x 20.
xdotool mousemove --window "$about" $((86 + 62)) $((98 + 10)) click 1
gone 'Velarion について\.\.\.' || fail "OK did not close the About window"
kill -0 "$pid" 2>/dev/null || fail "closing the About window ended the program"

# A change not applied: "閉じる" asks first. Escape (キャンセル) keeps the window as it was;
# "適用せずに閉じる", the button before キャンセル, ends the program without a word more.
xdotool mousemove --window "$main" $((345 + 20)) $((bar + 68 + 10)) click 1  # genreOff
sleep 0.3
# "閉じる" at 725,617, 108 x 20, below the menu bar. No window manager here, so no close box.
xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
question=$(alert_window 50) || fail "closing with a change not applied asked nothing"
sleep 0.3
import -window "$question" "$artefacts/close-question-e2e.png"
xdotool key Escape
gone_id() { for ((i = 0; i < 50; i++)); do xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
  [[ -z "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -x "$1")" ]] && return 0; sleep 0.1; done; return 1; }
gone_id "$question" || fail "Escape did not dismiss the question"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "キャンセル ended the program"
xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
question=$(alert_window 50) || fail "closing again asked nothing"
sleep 0.3
xdotool key shift+Tab space
ended_with_zero "\"適用せずに閉じる\""

left=$(find "$homes/found" "$homes/asked" -name 'Velarion.plist')
[[ -z "$left" ]] || fail "settings file left behind: $left"

# --- Return applies the patch --------------------------------------------------------------------
# Starts the program in home $1 (unless it runs already) and presses Return in its window; waits
# until file $2 exists.
start_in() {
  start_program env HOME="$1" "$exe"
  xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
  sleep 0.3
}
# Item $1 (from 1, separators not counted) of the "Velarion" menu: About, the preview, the restore.
menu_item() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  bar=$((HEIGHT - content_height))
  xdotool mousemove --window "$main" 30 $((bar / 2)) click 1
  sleep 0.5
  for ((k = 0; k < $1; k++)); do xdotool key Down; done
  xdotool key Return
}
# Presses Return in the window of the program run in $1 and waits for $2: a file to appear, or
# "dialog" for a window of the program besides its main one.
apply_in() {
  [[ "${2:-}" ]] || fail "apply_in needs something to wait for"
  if [[ -n "${main:-}" ]] && kill -0 "${pid:-0}" 2>/dev/null; then
    # No window manager gives the focus back when a dialog closes.
    xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    sleep 0.3
  else
    start_in "$1"
  fi
  xdotool key Return
  arrived() {
    if [[ "$2" == dialog ]]; then
      (($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) > 1))
    else
      [[ -e "$2" ]]
    fi
  }
  for ((i = 0; i < 300; i++)); do
    arrived "$@" && break
    sleep 0.1
  done
  arrived "$@" || fail "no $2 after Return in $1"
  sleep 1  # the outcome dialog comes up
}
# Dismisses the outcome dialog with Return and closes the program with "閉じる".
dismiss_and_close() {
  xdotool key Return
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$main")"
  bar=$((HEIGHT - content_height))
  xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
  ended_with_zero "\"閉じる\" after the outcome dialog"
}
is_binary_plist() { [[ "$(head -c 6 "$1")" == bplist ]]; }

home="$homes/patched"
lproj="$home/Applications/iTunes.app/Contents/Resources/Japanese.lproj"
settings_before=$(cat "$home/.config/Velarion.plist")
cp "$lproj/TextStyles.plist" "$homes/shipped-styles"
cp "$lproj/Localizable.strings" "$homes/shipped-strings"
# The preview from the menu: its listing comes up and nothing is written.
start_in "$home"
ls -la --time-style=full-iso -R "$home/Applications" "$home/.config" > "$homes/before-preview"
# The menu from the keyboard: F10 opens it on its first item (About); Down reaches the preview.
xdotool key F10 Down Return
preview=$(window_named '適用のプレビュー' 300) || fail "the preview did not open from the menu with F10"
sleep 0.5
import -window "$preview" "$artefacts/preview-e2e.png"
xdotool key Return
gone '適用のプレビュー' || fail "Return did not close the preview"
ls -la --time-style=full-iso -R "$home/Applications" "$home/.config" > "$homes/after-preview"
diff "$homes/before-preview" "$homes/after-preview" >&2 || fail "the preview changed files"
# Return in an open list takes the row and nothing else: the list of the size menu of
# "リスト表示「小」" (31,413, 65 x 18) opened with a click, then Down and Return.
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
bar=$((HEIGHT - content_height))
xdotool mousemove --window "$main" $((31 + 30)) $((bar + 413 + 9)) click 1
sleep 0.7
(($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) > 1)) || fail "the size menu's list did not open"
import -window root "$artefacts/open-list-e2e.png"
xdotool key Down Return
sleep 1.5
(($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) == 1)) || fail "a window is up after Return in the open list"
[[ -e "$lproj/backup_TextStyles1101.plist" ]] && fail "Return in the open list applied the patch"
apply_in "$home" "$lproj/backup_Localizable1101.strings"
for ((i = 0; i < 100; i++)); do
  [[ "$(cat "$home/.config/Velarion.plist")" != "$settings_before" ]] && break
  sleep 0.1
done
import -window root "$artefacts/apply-success-e2e.png"
# The outcome dialog is the program's: its name as the title, its class and its icon.
outcome=$(alert_window 50) || fail "no dialog titled \"Velarion 11\" after the patch"
[[ "$(shown_title "$outcome")" == 'Velarion 11' ]] || fail "the outcome dialog is shown as \"$(shown_title "$outcome")\""
[[ "$(window_class "$outcome")" == velarion ]] || fail "the outcome dialog's WM_CLASS is $(xprop -id "$outcome" WM_CLASS)"
has_icon "$outcome" "the outcome dialog"
dismiss_and_close
grep -q '<key>langageIndex</key>' "$home/.config/Velarion.plist" || fail "settings not saved after the patch"
# The row the open list took: "12" (row 5) below the default "11".
python3 -c 'import plistlib, sys
sys.exit(plistlib.load(open(sys.argv[1], "rb"))["fontSettings"]["SmallFont"]["size"] != 5)' \
  "$home/.config/Velarion.plist" || fail "the row taken in the open list is not the one saved"
grep -q '<string>IPAGothic</string>' "$home/.config/Velarion.plist" || fail "settings do not name the typeface shown"
is_binary_plist "$home/.config/com.apple.iTunes.plist" || fail "no binary preference file"
grep -q 'full-window' "$home/.config/com.apple.iTunes.plist" || fail "the preference file lacks full-window"
grep -q '<string>IPAGothic</string>' "$lproj/TextStyles.plist" || fail "TextStyles.plist not rewritten with the PostScript name"
[[ -f "$lproj/backup_TextStyles1101.plist" ]] || fail "no text-style backup"
cmp -s "$lproj/TextStyles.plist" "$lproj/backup_TextStyles1101.plist" && fail "TextStyles.plist equals its backup"
is_binary_plist "$lproj/Localizable.strings" || fail "Localizable.strings not binary after the patch"
cmp -s "$lproj/Localizable.strings" "$lproj/backup_Localizable1101.strings" && fail "Localizable.strings equals its backup"
# The language folder was handed over, never opened to everyone.
[[ -z "$(find "$lproj" -perm -o+w -print -quit)" ]] || fail "the patch left something in the language folder world-writable"

# --- The restore from the menu puts the shipped files back and removes the nine keys ------------
main=
start_in "$home"
menu_item 3
sleep 1
import -window root "$artefacts/restore-question-e2e.png"
# "キャンセル" is the default button: Tab moves to "戻す", Space presses it.
xdotool key Tab space
for ((i = 0; i < 300; i++)); do
  [[ ! -e "$lproj/backup_Localizable1101.strings" && ! -e "$lproj/backup_TextStyles1101.plist" ]] && break
  sleep 0.1
done
sleep 1  # the outcome dialog comes up
import -window root "$artefacts/restore-e2e.png"
dismiss_and_close
cmp -s "$lproj/TextStyles.plist" "$homes/shipped-styles" || fail "TextStyles.plist not as shipped after the restore"
cmp -s "$lproj/Localizable.strings" "$homes/shipped-strings" || fail "Localizable.strings not as shipped after the restore"
[[ -e "$lproj/backup_TextStyles1101.plist" || -e "$lproj/backup_Localizable1101.strings" ]] && fail "a backup is left after the restore"
is_binary_plist "$home/.config/com.apple.iTunes.plist" || fail "the preference file is gone or not binary after the restore"
grep -q 'full-window' "$home/.config/com.apple.iTunes.plist" && fail "the restore left full-window in the preferences"
grep -q '<key>langageIndex</key>' "$home/.config/Velarion.plist" || fail "settings not saved after the restore"

# --- A typeface that is not installed: the patch fails, nothing of the settings is written --------
home="$homes/failing"
main=
lproj="$home/Applications/iTunes.app/Contents/Resources/Japanese.lproj"
cp "$home/.config/Velarion.plist" "$homes/failing-settings-before"
cp "$lproj/TextStyles.plist" "$homes/failing-styles-before"
apply_in "$home" dialog
import -window root "$artefacts/apply-failure-e2e.png"
dismiss_and_close
cmp -s "$home/.config/Velarion.plist" "$homes/failing-settings-before" || fail "settings written after a failed patch"
cmp -s "$lproj/TextStyles.plist" "$homes/failing-styles-before" || fail "TextStyles.plist changed by a failed patch"
[[ -e "$lproj/backup_Localizable1101.strings" ]] && fail "the genre step ran after the text styles failed"
# All or nothing: not even the preferences are written when a step would fail.
[[ -e "$home/.config/com.apple.iTunes.plist" ]] && fail "preferences written by a failed patch"
echo "PASS"
