#!/usr/bin/env bash
# The session seat map on a virtual X display against the stand-in server, operated as a person
# would with xdotool: a drag over ten seats of the stalls, the category picked in its box with
# the keyboard, the assign button, Enter on the server's message. Screenshots from the X server
# show each step; the map's own report and the screen show the seats with their new category.
# Usage: seatmap_on_display.sh <seatmap_on_screen> <quintara-server> <demo-data.ini> <shots folder>
set -euo pipefail
program="$1"
server="$2"
demo="$3"
shots="$4"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/data" "$work/home" "$work/run"
cp "$demo" "$work/data/"
"$server" --port 0 --data "$work/data" > "$work/server.log" 2>&1 &
server_pid=$!
for i in $(seq 1 50); do grep -q "listening on" "$work/server.log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$work/server.log" | head -1)
[ -n "$url" ] || { echo "the stand-in server did not start"; cat "$work/server.log"; exit 1; }

export NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  program="$1"; url="$2"; work="$3"; shots="$4"
  cd "$work/run"
  WINLAYER_HOME="$work/home" "$program" "$url" lihua lh-2024-demo > "$work/map.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  fail() { echo "$*"; cat "$work/map.log"; exit 1; }
  for i in $(seq 1 600); do grep -q "^ready" "$work/map.log" && break; kill -0 $pid || fail "the map ended"; sleep 0.1; done
  grep -q "^ready" "$work/map.log" || fail "the map was not shown"
  window=""
  for i in $(seq 1 100); do window=$(xdotool search --name "场次座位图" 2>/dev/null | head -1 || true); [ -n "$window" ] && break; sleep 0.1; done
  [ -n "$window" ] || fail "no map window on the screen"
  sleep 1
  import -window root "$shots/seatmap-before.png"
  at() { awk -v r="$1" -v c="$2" "\$1 == \"cell\" && \$2 == r && \$3 == c { print \$4, \$5 }" "$work/map.log"; }
  place() { awk -v n="$1" "\$1 == n { print \$2, \$3 }" "$work/map.log"; }
  read -r x1 y1 <<< "$(at 10 20)"
  read -r x2 y2 <<< "$(at 11 24)"
  read -r cx cy <<< "$(place choice)"
  read -r bx by <<< "$(place assign)"
  # A drag over rows 10 and 11, columns 20 to 24.
  xdotool mousemove --window "$window" "$x1" "$y1"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove --window "$window" "$((x2 - 2))" "$y2"
  sleep 0.2
  xdotool mousemove --window "$window" "$x2" "$y2"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  import -window root "$shots/seatmap-marked.png"
  # The category box: opened with a click, the fourth item (乙等) chosen with the keys.
  xdotool mousemove --window "$window" "$cx" "$cy" click 1
  sleep 0.4
  xdotool key Down Down Down
  sleep 0.2
  xdotool key Return
  sleep 0.4
  import -window root "$shots/seatmap-category-chosen.png"
  xdotool mousemove --window "$window" "$bx" "$by" click 1
  box=""
  for i in $(seq 1 200); do box=$(xdotool search --name "提示" 2>/dev/null | head -1 || true); [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || fail "no message from the server"
  sleep 0.5
  import -window root "$shots/seatmap-message.png"
  xdotool windowfocus --sync "$box"
  sleep 0.3
  xdotool key Return
  for i in $(seq 1 300); do grep -q "^state 10:20=C480" "$work/map.log" && break; sleep 0.1; done
  sleep 1
  import -window root "$shots/seatmap-after.png"
' seatmap-display "$program" "$url" "$work" "$shots"

# The ten seats hold the category picked, the one beside them keeps its own.
first=$(grep "^state" "$work/map.log" | head -1)
last=$(grep "^state" "$work/map.log" | tail -1)
[ "$first" = "state 10:20=C680 10:24=C680 11:20=C680 11:24=C680 11:25=C680" ] || { echo "unexpected first state: $first"; cat "$work/map.log"; exit 1; }
[ "$last" = "state 10:20=C480 10:24=C480 11:20=C480 11:24=C480 11:25=C680" ] || { echo "the category was not given: $last"; cat "$work/map.log"; exit 1; }
echo "session seat map on the display passed"
