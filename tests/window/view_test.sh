#!/usr/bin/env bash
# The live window under a virtual X server, worked only through the window
# system: the window opens; a left click on MSU1's knob area turns the knob;
# the window's pixels, read back from the X server, are the host's own
# picture of the same frame, pixel for pixel; with PC keyboard mode on, a
# key typed on the keyboard reaches the CDU; closing the window unloads the
# panel, and the state file then holds what the key did.
#   view_test.sh GAUGEHOST GAUGES_DIR WINDOW_TOOL INSSTATE PANEL OUT_DIR
# Exit 77 (skipped) only when the virtual X server or xdotool is missing.
set -uo pipefail
GAUGEHOST=$1 GAUGES=$2 TOOL=$3 INSSTATE=$4 PANEL=$5 OUT=$6

for program in Xvfb xdotool; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is not installed (./run installs it)"
    exit 77
  fi
done

rm -rf "$OUT"
mkdir -p "$OUT/sim/orva" "$OUT/pictures"
cd "$OUT/sim"
XVFB_PID= VIEW_PID=
finish() {
  [ -n "$VIEW_PID" ] && kill "$VIEW_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  echo "--- gaugehost said:"; cat "$OUT/view.log" 2>/dev/null
  exit 1
}

# A display of our own: the server picks a free number and writes it to fd 3.
exec 3> "$OUT/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$OUT/display" ] && break; sleep 0.1; done
[ -s "$OUT/display" ] || fail "Xvfb did not start: $(cat "$OUT/xvfb.log")"
export DISPLAY=:$(head -n1 "$OUT/display")

"$GAUGEHOST" view "$PANEL" --gauges "$GAUGES" --out "$OUT/pictures" --seed 1 --block-name "_Orva120.window.view.$$" \
  > "$OUT/view.log" 2>&1 &
VIEW_PID=$!

# The window opens.
WINDOW=$(timeout 15 xdotool search --sync --name '^Navigation unit 1$' | head -n1)
[ -n "$WINDOW" ] || fail "the window did not open"
echo "window $WINDOW opened"

# Waits until the window's pixels in a rectangle differ from a picture taken
# before; the view handles events in order, so what came before is done.
shots=0
wait_change() {  # BEFORE.png X Y W H WHAT
  for _ in $(seq 100); do
    shots=$((shots + 1))
    "$TOOL" save "$WINDOW" "$OUT/shot$shots.png" || fail "cannot read the window"
    if "$TOOL" differ "$1" "$OUT/shot$shots.png" "$2" "$3" "$4" "$5" > /dev/null; then
      echo "$6"
      return 0
    fi
    sleep 0.1
  done
  fail "$6: no change in $2,$3 $4x$5 within 10 s"
}
sleep 0.5
"$TOOL" save "$WINDOW" "$OUT/before.png" || fail "cannot read the window"

# A left click on the knob's right-hand area (MSU1 at 30,0; the area at
# 96,21 30x65 in the gauge): OFF to STANDBY, and the unit starts running.
# The knob is drawn at the gauge's 34,21 to 126,86.
xdotool mousemove --window "$WINDOW" 141 53 click 1
wait_change "$OUT/before.png" 64 21 92 65 "the knob turned"

# PC keyboard mode on CDU1's KBD area (CDU1 at 0,91; the area at 4,6 18x41):
# its lamp lights.
xdotool mousemove --window "$WINDOW" 13 117 click 1
wait_change "$OUT/before.png" 0 97 24 41 "PC keyboard mode is on"
"$TOOL" save "$WINDOW" "$OUT/keyboard.png"

# The right arrow key on the keyboard: the data selector (drawn at the
# gauge's 20,170 110x90) one position on.
xdotool key --window "$WINDOW" Right
wait_change "$OUT/keyboard.png" 20 261 110 90 "the key turned the data selector"

# Paused, the window keeps the frame the host's picture (F12) is made of.
xdotool key --window "$WINDOW" F5
xdotool key --window "$WINDOW" F12
for _ in $(seq 100); do [ -s "$OUT/pictures/window00.png" ] && break; sleep 0.1; done
[ -s "$OUT/pictures/window00.png" ] || fail "no picture after F12"
sleep 0.3
"$TOOL" compare "$WINDOW" "$OUT/pictures/window00.png" || fail "the window is not the host's picture"

# Closing the window ends the view and unloads the panel: the state file is
# saved with the data selector the key moved.
"$TOOL" close "$WINDOW"
for _ in $(seq 100); do kill -0 "$VIEW_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$VIEW_PID" 2>/dev/null && fail "gaugehost still runs after its window was closed"
wait "$VIEW_PID"; CODE=$?; VIEW_PID=
[ "$CODE" = 0 ] || fail "gaugehost view exited with $CODE"
STATE="$OUT/sim/orva/view.Isd"
[ -s "$STATE" ] || fail "no state file $STATE"
SELECTOR=$("$INSSTATE" show "$STATE" | awk '/^unit 1/{u=1} /^unit 2/{u=0} u && $1=="dataSelector"{print $2}')
[ "$SELECTOR" = 1 ] || fail "unit 1's data selector in the state file is '$SELECTOR', not 1"
echo "--- gaugehost said:"; cat "$OUT/view.log"
echo "PASS"
