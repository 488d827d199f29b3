# Driving the real program in an X server with xdotool, for the end-to-end scripts (sourced).
# They set $pid (the program) and $main (its settings window) and $content_height (657).

fail() { echo "FAIL: $*" >&2; exit 1; }

# The first visible window whose own title (WM_NAME) is exactly $1, waiting up to $2 tenths of a
# second. Desktops show _NET_WM_NAME, where Qt adds " — Velarion 11" to a title of the window's own.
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

# Starts the command given (the program, perhaps behind env) and waits for its settings window:
# sets $pid and $main.
start_program() {
  "$@" &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  main=$(window_named 'Velarion 11' 600) || fail "the window \"Velarion 11\" did not appear"
  sleep 1  # let the opening's yields finish painting
}

gone() {  # waits up to 5 s for the window titled $1 (a pattern) to disappear
  for ((i = 0; i < 50; i++)); do
    [[ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]] && return 0
    sleep 0.1
  done
  return 1
}

# An alert of the program: a visible window titled "Velarion 11" other than the settings window
# $main, waiting up to $1 tenths of a second.
alert_window() {
  local id
  for ((i = 0; i < $1; i++)); do
    for id in $(xdotool search --onlyvisible --name '^Velarion 11$' 2>/dev/null || true); do
      [[ "$id" != "$main" ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# The title desktops show for a window (_NET_WM_NAME).
shown_title() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# The class of a window's WM_CLASS, which a desktop entry's StartupWMClass names.
window_class() { xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'; }

# The window $1 carries an icon for task bars and switchers (_NET_WM_ICON), or the test fails
# saying which window $2 it is.
has_icon() {
  # Not grep -q: it stops reading, and xprop's broken pipe fails the pipeline.
  xprop -id "$1" _NET_WM_ICON | grep 'Icon (' >/dev/null || fail "$2 has no icon (_NET_WM_ICON)"
}

# Whether the first image of window $1's _NET_WM_ICON is the PNG picture $2: the same size, the
# same alpha everywhere and the same colour where the picture is opaque (X keeps ARGB numbers;
# Qt's premultiplied copy blurs the colour of faint pixels).
icon_is() {
  local size
  size=$(identify -format '%w %h' "$2")
  paste <(xprop -notype -id "$1" 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n') \
        <(printf '%s\n' $size; convert "$2" -depth 8 rgba:- | od -An -v -tu1 -w4 |
          awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }') |
    awk -v size="$size" '
      BEGIN { split(size, s, " "); last = 2 + s[1] * s[2] }
      NR <= 2 && $1 != $2 { exit 1 }
      NR > 2 && NR <= last {
        shown = int($1 / 16777216); wanted = int($2 / 16777216)
        if (shown != wanted || (wanted == 255 && $1 != $2)) exit 1
        seen++
      }
      END { exit seen == s[1] * s[2] ? 0 : 1 }'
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

click_close() {  # "閉じる" at 725,617, 108 x 20, below the menu bar
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove --window "$main" $((725 + 54)) $((HEIGHT - content_height + 617 + 10)) click 1
}

# The settings file of home $1, naming typeface $2 for each style key that follows.
write_settings() {
  local home=$1 face=$2 style
  shift 2
  mkdir -p "$home/.config"
  {
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
      '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">' \
      '<plist version="1.0">' '<dict>'
    printf '\t<key>fontSettings</key>\n\t<dict>\n'
    for style; do
      printf '\t\t<key>%s</key>\n\t\t<dict>\n\t\t\t<key>name</key>\n\t\t\t<string>%s</string>\n\t\t</dict>\n' "$style" "$face"
    done
    printf '\t</dict>\n</dict>\n</plist>\n'
  } > "$home/.config/Velarion.plist"
}
