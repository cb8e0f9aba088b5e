#!/usr/bin/env bash
# The seat-layout editor on a virtual X display against the stand-in server, operated as a person
# would with xdotool: a drag over three seats of a column, the move button, "1" typed into the
# dialog and Enter. Screenshots from the X server before and after show the seats one row up.
# Usage: layout_on_display.sh <layout_on_screen> <quintara-server> <demo-data.ini> <shots folder>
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
  WINLAYER_HOME="$work/home" "$program" "$url" lihua lh-2024-demo > "$work/editor.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  fail() { echo "$*"; cat "$work/editor.log"; exit 1; }
  for i in $(seq 1 600); do grep -q "^ready" "$work/editor.log" && break; kill -0 $pid || fail "the editor ended"; sleep 0.1; done
  grep -q "^ready" "$work/editor.log" || fail "the layout was not shown"
  window=""
  for i in $(seq 1 100); do window=$(xdotool search --name "座位图编辑" 2>/dev/null | head -1 || true); [ -n "$window" ] && break; sleep 0.1; done
  [ -n "$window" ] || fail "no editor window on the screen"
  sleep 1
  import -window root "$shots/layout-before.png"
  at() { awk -v r="$1" -v c="$2" "\$1 == \"cell\" && \$2 == r && \$3 == c { print \$4, \$5 }" "$work/editor.log"; }
  read -r x2 y2 <<< "$(at 2 3)"
  read -r x4 y4 <<< "$(at 4 3)"
  read -r bx by <<< "$(awk "\$1 == \"button\" && \$2 == \"move\" { print \$3, \$4 }" "$work/editor.log")"
  # A drag down the column over rows 2 to 4.
  xdotool mousemove --window "$window" "$x2" "$y2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove --window "$window" "$x4" "$((y4 - 2))"
  sleep 0.2
  xdotool mousemove --window "$window" "$x4" "$y4"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  import -window root "$shots/layout-selected.png"
  xdotool mousemove --window "$window" "$bx" "$by" click 1
  dialog=""
  for i in $(seq 1 100); do dialog=$(xdotool search --name "移动座位" 2>/dev/null | head -1 || true); [ -n "$dialog" ] && break; sleep 0.1; done
  [ -n "$dialog" ] || fail "the move dialog did not open"
  sleep 0.5
  import -window root "$shots/layout-move-dialog.png"
  # The virtual display has no window manager to give the new dialog the keyboard: it is focused
  # as one would.
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool type --delay 80 "1"
  xdotool key Return
  # The server says what it did in a message box; the operator takes note with Enter.
  box=""
  for i in $(seq 1 200); do box=$(xdotool search --name "提示" 2>/dev/null | head -1 || true); [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || fail "no message from the server"
  sleep 0.5
  import -window root "$shots/layout-message.png"
  xdotool windowfocus --sync "$box"
  sleep 0.3
  xdotool key Return
  for i in $(seq 1 300); do [ "$(grep -c "^loaded" "$work/editor.log")" -ge 2 ] && break; sleep 0.1; done
  [ "$(grep -c "^loaded" "$work/editor.log")" -ge 2 ] || fail "the layout was not loaded again after the move"
  sleep 1
  import -window root "$shots/layout-after.png"
' layout-display "$program" "$url" "$work" "$shots"

# The editor holds the three seats one row up: row 1 gained the first, row 4 is empty.
last=$(grep "^loaded" "$work/editor.log" | tail -1)
first=$(grep "^loaded" "$work/editor.log" | head -1)
[ "$first" = "loaded 1:3= 2:3=A01-2-3 3:3=A01-3-3 4:3=A01-4-3" ] || { echo "unexpected first layout: $first"; exit 1; }
[ "$last" = "loaded 1:3=A01-2-3 2:3=A01-3-3 3:3=A01-4-3 4:3=" ] || { echo "the seats did not move: $last"; cat "$work/editor.log"; exit 1; }
# And the screen shows it: the empty cell above the column is painted now, the last one is not.
pixel() { convert "$shots/$1.png" -format "%[hex:u.p{$2,$3}]" info:; }
read -r x1 y1 <<< "$(awk '$1 == "cell" && $2 == 1 && $3 == 3 { print $4, $5 }' "$work/editor.log")"
read -r x4 y4 <<< "$(awk '$1 == "cell" && $2 == 4 && $3 == 3 { print $4, $5 }' "$work/editor.log")"
# The window opened at the top left of the screen (no window manager moves it).
[ "$(pixel layout-before "$x1" "$y1")" = "FFFFFF" ] || { echo "row 1 was not empty on the screen before"; exit 1; }
[ "$(pixel layout-before "$x4" "$y4")" != "FFFFFF" ] || { echo "row 4 had no seat on the screen before"; exit 1; }
[ "$(pixel layout-after "$x1" "$y1")" != "FFFFFF" ] || { echo "the seat moved up is not on the screen"; exit 1; }
[ "$(pixel layout-after "$x4" "$y4")" = "FFFFFF" ] || { echo "row 4 still shows a seat on the screen"; exit 1; }
echo "layout editor on the display passed"
