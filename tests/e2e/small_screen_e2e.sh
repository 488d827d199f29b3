#!/usr/bin/env bash
# The real program on a 1024 x 600 screen, smaller than its window: the window lies wholly on the
# screen, its menu bar and its form within it, and the form scrolls to "適用" and "閉じる".
#   small_screen_e2e.sh VELARION_EXECUTABLE ARTEFACT_FOLDER
set -euo pipefail

source "$(dirname "$0")/drive.sh"

if [[ "${1:-}" != --inner ]]; then
  exe=$(realpath "$1")
  artefacts=$(realpath -m "$2")
  mkdir -p "$artefacts"
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/Applications/iTunes.app/Contents/Resources"
  export HOME="$home"
  unset XDG_CONFIG_HOME QT_QPA_PLATFORM
  export LC_ALL=C.UTF-8
  xvfb-run -a -s "-screen 0 1024x600x24 -noreset" bash "$0" --inner "$exe" "$artefacts"
  exit $?
fi

exe=$2
artefacts=$3

start_program "$exe"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "settings window: ${WIDTH} x ${HEIGHT} at ${X},${Y}"
import -window root "$artefacts/small-screen-e2e.png"
((X >= 0 && Y >= 0)) || fail "the window starts off the screen, at $X,$Y"
((X + WIDTH <= 1024 && Y + HEIGHT <= 600)) || fail "the window ends off the screen: $WIDTH x $HEIGHT at $X,$Y"
((HEIGHT >= 590)) || fail "the window is $HEIGHT high on a screen 600 high"
# The form scrolls: the wheel over it brings "閉じる" (725,617 in the form) to the window's
# bottom, where a click ends the program.
xdotool mousemove --window "$main" 500 300
for ((k = 0; k < 10; k++)); do xdotool click 5; sleep 0.05; done
sleep 0.5
import -window root "$artefacts/small-screen-scrolled-e2e.png"
# Scrolled to its end, the form's bottom is the window's bottom (less a horizontal bar if any).
xdotool mousemove --window "$main" $((725 + 54)) $((HEIGHT - (657 - 617) + 10)) click 1
ended_with_zero "\"閉じる\" scrolled into view"
echo "PASS"
