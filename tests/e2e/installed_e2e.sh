#!/usr/bin/env bash
# The installed program in a real X server: it must find its resources beside itself.
#   installed_e2e.sh --install CMAKE BUILD_FOLDER SAMPLE_BUNDLE_MAKER ARTEFACT_FOLDER
#   installed_e2e.sh --prefix PREFIX SAMPLE_BUNDLE_MAKER ARTEFACT_FOLDER
# The first form installs the build into a temporary prefix and then moves that prefix, so only a
# program that looks beside its own executable finds anything; it also marks one genre name in
# the installed "genre.txt", so the patched strings prove which list was read. The second form
# runs an already installed program (for example the Debian package's, with PREFIX /usr) and
# changes nothing under PREFIX.
# In a home with a sample iTunes.app in ~/Applications and settings naming an installed typeface,
# the windows must carry the installed icon and the class the installed desktop entry names, the
# About window (menu bar, first menu, first item) must show the installed logo, and Return must
# apply the whole patch: the settings saved, the genre names replaced with a backup beside, the
# outcome dialog titled "Velarion 11".
set -euo pipefail

source "$(dirname "$0")/drive.sh"

if [[ "${1:-}" != --inner ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  marker=""
  case "${1:-}" in
    --install)
      "$2" --install "$3" --prefix "$work/installed" >/dev/null
      mv "$work/installed" "$work/moved"
      prefix="$work/moved"
      marker=" (installed list)"
      # The sample bundle is made from the repository's list, so its Anime entry is there.
      sed -i "s/^\"Genre.Anime\" = \"Anime\"/\"Genre.Anime\" = \"Anime$marker\"/" \
        "$prefix/share/velarion/genre.txt"
      grep -qF "Anime$marker" "$prefix/share/velarion/genre.txt" || fail "could not mark genre.txt"
      shift 3
      ;;
    --prefix)
      prefix=$(realpath "$2")
      shift 2
      ;;
    *) fail "usage: $0 --install CMAKE BUILD MAKER ARTEFACTS | --prefix PREFIX MAKER ARTEFACTS" ;;
  esac
  maker=$(realpath "$1")
  artefacts=$(realpath -m "$2")
  mkdir -p "$artefacts"
  rm -f "$artefacts"/installed-*.png
  [[ -x "$prefix/bin/velarion" ]] || fail "no program at $prefix/bin/velarion"
  home="$work/home"
  "$maker" "$home/Applications" --strings 800 --languages Japanese,English >/dev/null
  write_settings "$home" "IPAGothic" allFont SmallFont
  export HOME="$home"
  unset XDG_CONFIG_HOME QT_QPA_PLATFORM
  # A desktop session has a UTF-8 locale; in a bare environment (plain C) xdotool cannot match
  # the program's Japanese window titles.
  export LC_ALL=C.UTF-8
  # ctest starts the end-to-end tests together, and two xvfb-run -a that start their search for
  # a free display at the same number can end up on one server; this one starts elsewhere.
  xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1280x1024x24 -noreset" \
    bash "$0" --inner "$prefix" "$artefacts" "$home" "$marker" "$work"
  exit $?
fi

prefix=$2
artefacts=$3
home=$4
marker=$5
work=$6
exe="$prefix/bin/velarion"
content_height=657


start_program "$exe"
eval "$(xdotool getwindowgeometry --shell "$main")"
bar=$((HEIGHT - content_height))

# --- The windows belong to the installed desktop entry and carry its icon -----------------------
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/org.velarion.velarion11.desktop")
[[ -n "$entry_class" ]] || fail "the installed desktop entry names no StartupWMClass"
[[ "$(window_class "$main")" == "$entry_class" ]] \
  || fail "WM_CLASS $(xprop -id "$main" WM_CLASS) is not the desktop entry's StartupWMClass $entry_class"
# The icon is found beside the moved program: its pixels are the installed 48x48 icon's.
has_icon "$main" "the settings window"
icon_is "$main" "$prefix/share/icons/hicolor/48x48/apps/org.velarion.velarion11.png" \
  || fail "the settings window's icon is not the installed one"

# --- The About window shows the installed logo ------------------------------------------------
xdotool mousemove --window "$main" 30 $((bar / 2)) click 1
sleep 0.5
xdotool key Down Return
about=$(window_named 'Velarion について...' 100) || fail "the About window did not open from the menu"
sleep 0.5
import -window "$about" "$artefacts/installed-about.png"
has_icon "$about" "the About window"
# The picture area is at 5,5; its lowest rows lie under the version text, so the upper 60 rows
# are compared with the installed picture, flattened on the window's white.
[[ -f "$prefix/share/velarion/Velarion11.png" ]] || fail "no logo in $prefix/share/velarion"
convert "$artefacts/installed-about.png" -crop 285x60+5+5 +repage "$work/shown.png"
convert "$prefix/share/velarion/Velarion11.png" -background white -alpha remove -alpha off \
  -crop 285x60+0+0 +repage "$work/logo.png"
differing=$(compare -metric AE -fuzz 10% "$work/shown.png" "$work/logo.png" null: 2>&1 || true)
echo "logo pixels differing from the installed picture: $differing of $((285 * 60))"
[[ "$differing" =~ ^[0-9]+$ ]] || fail "could not compare the logo: $differing"
((differing < 285 * 60 / 50)) || fail "the About window does not show the installed logo"
xdotool mousemove --window "$about" $((86 + 62)) $((98 + 10)) click 1  # OK at 86,98, 125 x 20
gone 'Velarion について\.\.\.' || fail "OK did not close the About window"

# --- Return applies the whole patch -----------------------------------------------------------
lproj="$home/Applications/iTunes.app/Contents/Resources/Japanese.lproj"
settings_before=$(cat "$home/.config/Velarion.plist")
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key Return
for ((i = 0; i < 300; i++)); do
  [[ -e "$lproj/backup_Localizable1101.strings" &&
     "$(cat "$home/.config/Velarion.plist")" != "$settings_before" ]] && break
  sleep 0.1
done
sleep 1  # the outcome dialog comes up
import -window root "$artefacts/installed-apply.png"
outcome=$(alert_window 50) || fail "no dialog titled \"Velarion 11\" after the patch"
[[ "$(window_class "$outcome")" == "$entry_class" ]] || fail "the outcome dialog's WM_CLASS is not $entry_class"
has_icon "$outcome" "the outcome dialog"
[[ -e "$lproj/backup_Localizable1101.strings" ]] || fail "the genre step made no backup"
grep -q '<key>langageIndex</key>' "$home/.config/Velarion.plist" || fail "settings not saved after the patch"
xdotool key Return  # dismisses the outcome dialog
sleep 0.5
click_close
ended_with_zero "\"閉じる\""

[[ "$(head -c 6 "$lproj/Localizable.strings")" == bplist ]] || fail "Localizable.strings not binary after the patch"
cmp -s "$lproj/Localizable.strings" "$lproj/backup_Localizable1101.strings" \
  && fail "Localizable.strings equals its backup"
grep -q '<string>IPAGothic</string>' "$lproj/TextStyles.plist" || fail "TextStyles.plist not rewritten"
if [[ -n "$marker" ]]; then
  grep -aqF "Anime$marker" "$lproj/Localizable.strings" \
    || fail "the genre names do not come from the installed genre.txt"
fi
echo "PASS"
