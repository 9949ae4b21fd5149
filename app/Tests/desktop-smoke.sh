#!/usr/bin/env bash
# The desktop smoke test: installs texelforge into a temporary prefix, starts the installed program under
# Xvfb with one WAD, then a second launch with another WAD, which must hand it over and exit 0; both windows
# must turn up, in the one first process. Then two launches at once from nothing: one serves, the other
# hands over. Everything it starts it ends; it writes only into its own temporary folder.
#   desktop-smoke.sh BUILD_DIR SHARED_DATA_DIR (the build's TEXELFORGE_SHARED_DATA)
set -euo pipefail

build=$1
data=${2:-}
first=$data/wad2/librequake_gfx.wad
second=$data/wad3/ericw_hlwad.wad
if [ -z "$data" ] || [ ! -f "$first" ] || [ ! -f "$second" ]; then
  echo "skipped: the shared data folder is absent (${data:-none given}; the build's TEXELFORGE_SHARED_DATA names it)"
  exit 77
fi

work=$(mktemp -d)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  xwininfo -root -tree 2>/dev/null | grep -E '"[^"]+"' | head -20 || true
  # Whether the display server itself went away, and how.
  if [ -n "${xvfb:-}" ] && ! kill -0 "$xvfb" 2>/dev/null; then
    status=0
    wait "$xvfb" 2>/dev/null || status=$?
    echo "Xvfb (process $xvfb) has ended, status $status"
  fi
  # What each launch said, so that a rare failure can be told from its log alone.
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
program=$work/prefix/bin/texelforge
[ -x "$program" ] || fail "no installed program at $program"

# A session of its own: socket folder, settings, temporary files.
mkdir -m 0700 "$work/runtime" "$work/config" "$work/tmp"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config TMPDIR=$work/tmp HOME=$work
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Xvfb picks a free display itself. Servers started at the same moment (other test runs) can race for one
# number, and the loser may report a display nobody answers on: such a server is replaced. Without
# -noreset an X server resets whenever its last client leaves and drops a client that connects meanwhile:
# here every look by xwininfo, and the killed instance, is such a last client, so a launch could find no
# display.
served=""
for attempt in 1 2 3 4 5; do
  : >"$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  started+=("$xvfb")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ -s "$work/display" ]; then
    export DISPLAY=":$(head -n1 "$work/display")"
    for _ in $(seq 20); do
      kill -0 "$xvfb" 2>/dev/null && xwininfo -root >/dev/null 2>&1 && { served=yes; break; }
      sleep 0.1
    done
  fi
  [ -n "$served" ] && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  sleep 0.$((RANDOM % 9 + 1))
done
[ -n "$served" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Waits until the check holds, for at most a minute however slowly a busy machine runs the checks.
waitFor() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# Whether a window's title starts with the text; its id goes to $found.
shown() {
  found=$(xwininfo -root -tree | grep -F "\"$1" | head -n1 | awk '{print $1}') && [ -n "$found" ]
}
# Whether the display answers and has no window whose title starts with the text.
notShown() {
  local tree
  tree=$(xwininfo -root -tree) && ! grep -qF "\"$1" <<<"$tree"
}
# Whether a window carries its process identifier; that goes to $owner.
owned() {
  owner=$(xprop -id "$1" _NET_WM_PID 2>/dev/null | awk '/= [0-9]+$/ {print $3}') && [ -n "$owner" ]
}
ended() { ! kill -0 "$1" 2>/dev/null; }
# The id of the first window whose title starts with the text, once it is there.
window() { if waitFor shown "$1"; then echo "$found"; fi; }
# The process of a window, once the window carries it.
pidOf() { if waitFor owned "$1"; then echo "$owner"; fi; }

"$program" "$first" >"$work/first.log" 2>&1 &
instance=$!
started+=("$instance")
one=$(window "$(basename "$first")")
[ -n "$one" ] || fail "no window for $(basename "$first"): $(cat "$work/first.log")"

timeout 60 "$program" "$second" >"$work/second.log" 2>&1 || fail "the second launch ended with $?: $(cat "$work/second.log")"
two=$(window "$(basename "$second")")
[ -n "$two" ] || fail "no window for $(basename "$second")"
[ "$(pidOf "$one")" = "$instance" ] || fail "the first window is not the first process's"
[ "$(pidOf "$two")" = "$instance" ] || fail "the second WAD opened in another process"
kill -0 "$instance" || fail "the first process is gone"

# Killed, as by a crash: its socket file stays behind for the next launch to take over.
kill -9 "$instance"
wait "$instance" 2>/dev/null || true
waitFor notShown "$(basename "$first")" || fail "the killed process's window stayed"
[ -S "$XDG_RUNTIME_DIR/texelforge/instance.socket" ] || fail "no socket file left behind"

# Two launches at once: one serves, the other hands over.
"$program" "$first" >"$work/a.log" 2>&1 &
a=$!
"$program" "$second" >"$work/b.log" 2>&1 &
b=$!
started+=("$a" "$b")
one=$(window "$(basename "$first")")
two=$(window "$(basename "$second")")
[ -n "$one" ] && [ -n "$two" ] || fail "not both windows after two launches at once"
[ "$(pidOf "$one")" = "$(pidOf "$two")" ] || fail "two launches at once made two instances"
server=$(pidOf "$one")
[ "$server" = "$a" ] || [ "$server" = "$b" ] || fail "the windows belong to neither launch"
other=$a
[ "$server" = "$a" ] && other=$b
waitFor ended "$other" || fail "the launch that handed over is still running"
wait "$other" || fail "the launch that handed over ended with $?"
echo "passed: both WADs in process $(pidOf "$one")"
