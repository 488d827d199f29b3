# Driving the real program in an X server with xdotool, for the end-to-end scripts (sourced).
# They set $pid (the program) and $main (its settings window) and $content_height (657).

fail() { echo "FAIL: $*" >&2; exit 1; }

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
