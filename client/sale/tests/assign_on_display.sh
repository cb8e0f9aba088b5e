#!/usr/bin/env bash
# Seat assignment on a virtual X display against the stand-in server, operated as a person would
# with xdotool: a phone number typed as the record query's keyword and searched, the one result
# double-clicked, a drag over five seats of its map, the assign button, the confirmation's OK and
# the server's answer read. Screenshots from the X server show each step; the last one the seats
# taken; the server's database then holds the five seats given to the record.
# Usage: assign_on_display.sh <assign_on_screen> <quintara-server> <demo-data.ini> <skin folder> <shots folder>
set -euo pipefail
program="$1"
server="$2"
demo="$3"
skin="$4"
shots="$5"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/data" "$work/home" "$work/run/skin"
cp "$demo" "$work/data/"
cp "$skin"/panel_*.png "$work/run/skin/"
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
  WINLAYER_HOME="$work/home" "$program" "$url" zhangmin zm-2024-demo > "$work/assign.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  fail() { echo "$*"; cat "$work/assign.log"; exit 1; }
  wait_for() { for i in $(seq 1 600); do grep -q "^$1" "$work/assign.log" && return 0; kill -0 $pid || fail "the program ended"; sleep 0.1; done; fail "no $1"; }
  where() { awk -v a="$1" -v b="$2" "\$1 == a && \$2 == b { print \$3, \$4 }" "$work/assign.log" | head -1; }
  find_window() { local w=""; for i in $(seq 1 100); do w=$(xdotool search --name "$1" 2>/dev/null | head -1 || true); [ -n "$w" ] && break; sleep 0.1; done; echo "$w"; }
  wait_for "query ready"
  query=$(find_window "^查询记录$")
  [ -n "$query" ] || fail "no record query on the screen"
  sleep 0.5
  xdotool windowfocus --sync "$query"
  read -r kx ky <<< "$(where query keyword)"
  read -r sx sy <<< "$(where query search)"
  xdotool mousemove --window "$query" "$kx" "$ky" click 1
  xdotool type --delay 60 "0100"
  xdotool mousemove --window "$query" "$sx" "$sy" click 1
  wait_for "query row"
  sleep 0.5
  import -window root "$shots/assign-query-found.png"
  read -r rx ry <<< "$(where query row)"
  xdotool mousemove --window "$query" "$rx" "$ry" click --repeat 2 --delay 80 1
  wait_for "map ready"
  window=$(find_window "^座位分配$")
  [ -n "$window" ] || fail "no assignment window on the screen"
  sleep 0.5
  import -window root "$shots/assign-map-shown.png"
  read -r ax ay <<< "$(awk "\$1 == \"seat\" { print \$2, \$3 }" "$work/assign.log" | sed -n 1p)"
  read -r bx by <<< "$(awk "\$1 == \"seat\" { print \$2, \$3 }" "$work/assign.log" | sed -n 2p)"
  xdotool mousemove --window "$window" "$ax" "$ay" mousedown 1
  sleep 0.2
  xdotool mousemove --window "$window" "$bx" "$by"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  import -window root "$shots/assign-seats-selected.png"
  read -r gx gy <<< "$(where button assign)"
  xdotool mousemove --window "$window" "$gx" "$gy" click 1
  wait_for "confirm ok"
  confirm=$(find_window "^确认分配$")
  [ -n "$confirm" ] || fail "no confirmation on the screen"
  sleep 0.8
  import -window root "$shots/assign-confirmation-shown.png"
  read -r ox oy <<< "$(where confirm ok)"
  xdotool mousemove --window "$confirm" "$ox" "$oy" click 1
  # The server'"'"'s answer in a message box, read and closed with its OK.
  box=$(find_window "^提示$")
  [ -n "$box" ] || fail "no answer on the screen"
  sleep 0.5
  import -window root "$shots/assign-answer.png"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_for assigned
  sleep 1
  import -window root "$shots/assign-seats-taken.png"
' assign-display "$program" "$url" "$work" "$shots"

# The server gave five seats of the stalls to the record, each sold on the session'"'"'s maps.
db="$work/data/quintara.db"
given=$(sqlite3 "$db" "SELECT COUNT(*) FROM assign_items WHERE record = 'R1001-01' AND seat <> ''")
[ "$given" = 5 ] || { echo "the server holds $given seats for the record, not 5"; exit 1; }
taken=$(sqlite3 "$db" "SELECT COUNT(*) FROM sale_seats WHERE session = 'SES-1001' AND area = 'A01' AND state = '2'")
[ "$taken" = 5 ] || { echo "$taken seats are taken on the session's maps, not 5"; exit 1; }
# The taken seats changed what the map shows.
[ "$(convert "$shots/assign-map-shown.png" -format "%#" info:)" != "$(convert "$shots/assign-seats-taken.png" -format "%#" info:)" ] ||
  { echo "the assignment changed nothing on the screen"; exit 1; }
echo "assignment on the display passed"
