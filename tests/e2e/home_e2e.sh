#!/usr/bin/env bash
# The real program started without HOME, as a service or `env -i` starts it, in a real X server.
#   home_e2e.sh VELARION_EXECUTABLE SAMPLE_BUNDLE_MAKER ARTEFACT_FOLDER
# Its files (its settings, the iTunes preferences, Qt's own file-dialog settings) must go to the
# account's home as the password database names it, never into "/".
# The account's entry cannot be faked, and the real home must stay untouched, so the program runs
# in a mount namespace of its own: a fresh folder is mounted over the home the entry names and
# everything else is read-only there. Whatever the program writes can only land in that folder,
# and nothing it does reaches the machine's "/" or the real home, whatever it tries; what it
# must have written is then looked for in the folder. The empty home holds no Applications folder,
# so the folder chooser comes up: a folder of that home holding a sample iTunes.app is typed into
# it, Return applies the patch, the outcome is dismissed and "閉じる" ends the program.
# Runs as root (CI); elsewhere in a user namespace where the user is root, if the system allows
# one; otherwise it is skipped (exit code 77).
set -euo pipefail

source "$(dirname "$0")/drive.sh"

if [[ "${1:-}" != --inner ]]; then
  exe=$(realpath "$1")
  maker=$(realpath "$2")
  artefacts=$(realpath -m "$3")
  mkdir -p "$artefacts"
  rm -f "$artefacts"/home-*.png
  if [[ $(id -u) -eq 0 ]]; then namespace=(unshare --mount --propagation private); else
    namespace=(unshare --user --map-root-user --mount --propagation private)
  fi
  if ! "${namespace[@]}" true 2>/dev/null; then
    echo "SKIP: no mount namespace can be made here (${namespace[*]})"
    exit 77
  fi
  # The home of the account the program runs as inside (root, also in a user namespace).
  account_home=$("${namespace[@]}" sh -c 'getent passwd "$(id -u)" | cut -d: -f6')
  [[ "$account_home" == /?* ]] || fail "the account's entry names no home: '$account_home'"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home/tmp" "$work/home/runtime"
  chmod 700 "$work/home/runtime"
  "$maker" "$work/home/Music" --strings 800 --languages Japanese,English >/dev/null
  unset QT_QPA_PLATFORM
  # xdotool matches the Japanese window titles only in a UTF-8 locale.
  export LC_ALL=C.UTF-8
  xvfb-run -a -n $((100 + $$ % 700)) -s "-screen 0 1280x1024x24 -noreset" \
    bash "$0" --inner "$exe" "$artefacts" "$work/home" "$account_home" "${namespace[@]}"
  exit $?
fi

exe=$2
artefacts=$3
home=$4
account_home=$5
shift 5
namespace=("$@")
content_height=657

# The program alone in its namespace: the fresh home over the account's, "/" read-only, HOME and
# XDG_CONFIG_HOME unset. Temporary files and Qt's run-time folder go to the home too, since /tmp
# is read-only there.
"${namespace[@]}" bash -c '
  mount --bind "$1" "$2" && mount -o remount,bind,ro / || exit 99
  cd "$2"
  exec env -u HOME -u XDG_CONFIG_HOME TMPDIR="$2/tmp" XDG_RUNTIME_DIR="$2/runtime" "$3"
' namespace "$home" "$account_home" "$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

chooser=$(window_named 'iTunes.app が見つかりません' 600) || fail "the folder chooser did not appear"
sleep 1
import -window "$chooser" "$artefacts/home-chooser.png"
xdotool type --delay 40 "$account_home/Music"
sleep 0.5
xdotool key Return
gone 'iTunes\.app が見つかりません' || fail "Return did not end the folder chooser"
main=$(window_named 'Velarion 11' 100) || fail "no settings window after the chooser"
sleep 1
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key Return
for ((i = 0; i < 300; i++)); do
  [[ -e "$home/.config/Velarion.plist" ]] && break
  sleep 0.1
done
sleep 1  # the outcome dialog comes up
import -window root "$artefacts/home-apply.png"
[[ -e "$home/.config/Velarion.plist" ]] || fail "no settings file in the account's home after Return"
xdotool key Return
sleep 0.5
click_close
ended_with_zero "\"閉じる\""

# Everything the program and Qt wrote is in the account's home.
for file in .config/Velarion.plist .config/com.apple.iTunes.plist .config/Velarion-iTunes-folder; do
  [[ -f "$home/$file" ]] || fail "$file is not in the account's home ($account_home)"
done
# Qt keeps nothing of its own there: the program keeps the folder it needs itself.
[[ -e "$home/.config/QtProject.conf" ]] && fail "Qt kept its dialog's state in QtProject.conf"
[[ -e "$home/Applications" ]] && fail "the Applications folder was made; it is only looked in"
[[ -e /.config || -e /Applications || -e /com.apple.iTunes.plist ]] && fail "something was written into /"
grep -q '<key>langageIndex</key>' "$home/.config/Velarion.plist" || fail "the settings file holds no settings"
echo "PASS"
