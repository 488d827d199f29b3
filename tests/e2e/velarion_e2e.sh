#!/usr/bin/env bash
# The real program in a real X server, driven from outside as a user would drive it.
#   velarion_e2e.sh VELARION_EXECUTABLE ARTEFACT_FOLDER
# First a home without iTunes: the folder chooser comes up in Japanese, a path typed into it and
# Return end it, and the very next click ("閉じる") reaches the settings window. Then a home that
# holds ~/Applications/iTunes.app, so no folder chooser comes up: the settings window must appear
# 972 wide with its 657-high content below the menu bar; the About window opens from the menu
# and closes with OK; "閉じる" ends the program with exit code 0 and no settings file is left
# behind. Screenshots of every window go to the artefact folder.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ "${1:-}" != --inner ]]; then
  exe=$(realpath "$1")
  artefacts=$(realpath -m "$2")
  mkdir -p "$artefacts"
  rm -f "$artefacts"/*.png
  homes=$(mktemp -d)
  trap 'rm -rf "$homes"' EXIT
  mkdir -p "$homes/found/Applications/iTunes.app/Contents/Resources"
  mkdir -p "$homes/asked/sample/iTunes.app/Contents/Resources" "$homes/asked/samples"
  export HOME="$homes/found"
  unset XDG_CONFIG_HOME QT_QPA_PLATFORM
  # xvfb-run's own screen is 640 x 480, smaller than the window.
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inner "$exe" "$artefacts" "$homes"
  exit $?
fi

exe=$2
artefacts=$3
homes=$4
content_width=972
content_height=657

# The first visible window whose title is exactly $1, waiting up to $2 tenths of a second.
window_named() {
  local id
  for ((i = 0; i < $2; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s for the program to end; its exit code must be 0.
ended_with_zero() {
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs after $1"
  trap - EXIT
  local status=0
  wait "$pid" || status=$?
  [[ "$status" == 0 ]] || fail "exit code $status after $1"
}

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
for ((i = 0; i < 50; i++)); do
  [[ -z "$(xdotool search --onlyvisible --name '^iTunes\.app が見つかりません$' 2>/dev/null || true)" ]] && break
  sleep 0.1
done
((i < 50)) || fail "Return did not end the folder chooser"
main=$(window_named 'Velarion 11' 100) || fail "no settings window after the chooser"
sleep 0.5
import -window root "$artefacts/after-chooser-e2e.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
bar=$((HEIGHT - content_height))
# The first click after the chooser: "閉じる" at 725,617, 108 x 20, below the menu bar.
xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
ended_with_zero "the first click after the chooser, on \"閉じる\""

# --- iTunes found: the settings window, its menu bar and the About window ---------------------
"$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
main=$(window_named 'Velarion 11' 600) || fail "the window \"Velarion 11\" did not appear"
sleep 1  # let the opening's yields finish painting
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "settings window: ${WIDTH} x ${HEIGHT} at ${X},${Y}"
[[ "$WIDTH" == "$content_width" ]] || fail "window is $WIDTH wide, not $content_width"
bar=$((HEIGHT - content_height))
echo "menu bar: $bar high"
((bar >= 12 && bar <= 40)) || fail "window is $HEIGHT high: no menu bar of a sane height above $content_height"
import -window "$main" "$artefacts/velarion-e2e.png"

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
# OK at 86,98, 125 x 20.
xdotool mousemove --window "$about" $((86 + 62)) $((98 + 10)) click 1
for ((i = 0; i < 50; i++)); do
  [[ -z "$(xdotool search --onlyvisible --name '^Velarion について\.\.\.$' 2>/dev/null || true)" ]] && break
  sleep 0.1
done
((i < 50)) || fail "OK did not close the About window"
kill -0 "$pid" 2>/dev/null || fail "closing the About window ended the program"

# "閉じる" at 725,617, 108 x 20, below the menu bar. No window manager here, so no close box.
xdotool mousemove --window "$main" $((725 + 54)) $((bar + 617 + 10)) click 1
ended_with_zero "\"閉じる\""

left=$(find "$homes" -name 'Velarion.plist')
[[ -z "$left" ]] || fail "settings file left behind: $left"
echo "PASS"
