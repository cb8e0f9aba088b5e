#!/usr/bin/env bash
# The sale screen on a virtual X display against the stand-in server, operated as a person would
# with xdotool: two seats clicked on the map, the sell-and-print button, the checkout shown with
# its data, another category chosen in its list with the keyboard, and confirm; the tickets are
# then printed through the grid template, the sale screen's progress bar showing meanwhile.
# Screenshots from the X server show each step; the server's database then holds the order with
# its tickets and its print job, and the printed pages are in the layer's printers folder.
# Usage: sale_on_display.sh <sale_on_screen> <quintara-server> <demo-data.ini> <skin folder> <shots folder>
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
  cp "$work/sale.log" "$shots/sale.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/data" "$work/home" "$work/run/skin" "$work/windows/system32"
cp "$demo" "$work/data/"
cp "$skin"/panel_*.png "$skin"/login_logo.png "$work/run/skin/"
# The page the sale screen shows while it waits for the order, beside the program as installed.
cp "$skin/../wait.html" "$work/run/"
# Grid-mode printing, as the install sets it.
printf '[Print]\r\nMode=0\r\nDevice=\r\n' > "$work/windows/system32/qnSetPrint.ini"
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
  WINLAYER_HOME="$work/home" WINLAYER_WINDOWS_DIR="$work/windows" "$program" "$url" zhangmin zm-2024-demo > "$work/sale.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  fail() { echo "$*"; cat "$work/sale.log"; exit 1; }
  wait_for() { for i in $(seq 1 600); do grep -q "^$1" "$work/sale.log" && return 0; kill -0 $pid || fail "the program ended"; sleep 0.1; done; fail "no $1"; }
  wait_for ready
  window=""
  for i in $(seq 1 100); do window=$(xdotool search --name "选座售票" 2>/dev/null | head -1 || true); [ -n "$window" ] && break; sleep 0.1; done
  [ -n "$window" ] || fail "no sale window on the screen"
  sleep 1
  import -window root "$shots/sale-before.png"
  while read -r _ r c x y; do
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.4
  done < <(grep "^cell" "$work/sale.log")
  sleep 0.5
  import -window root "$shots/sale-selected.png"
  read -r bx by <<< "$(awk "\$1 == \"button\" && \$2 == \"sell\" { print \$3, \$4 }" "$work/sale.log")"
  xdotool mousemove --window "$window" "$bx" "$by" click 1
  wait_for "checkout ready"
  dialog=""
  for i in $(seq 1 100); do dialog=$(xdotool search --name "^结账$" 2>/dev/null | head -1 || true); [ -n "$dialog" ] && break; sleep 0.1; done
  [ -n "$dialog" ] || fail "no checkout on the screen"
  sleep 1
  import -window root "$shots/checkout-shown.png"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  echo "$X $Y $WIDTH $HEIGHT" > "$work/checkout-geometry"
  # No window manager gives the new dialog the keyboard: it is focused as one would.
  xdotool windowfocus --sync "$dialog"
  read -r tx ty <<< "$(awk "\$1 == \"checkout\" && \$2 == \"type\" { print \$3, \$4 }" "$work/sale.log")"
  read -r cx cy <<< "$(awk "\$1 == \"checkout\" && \$2 == \"confirm\" { print \$3, \$4 }" "$work/sale.log")"
  xdotool mousemove --window "$dialog" "$tx" "$ty" click 1
  sleep 0.5
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 0.8
  import -window root "$shots/checkout-category.png"
  xdotool mousemove --window "$dialog" "$cx" "$cy" click 1
  wait_for printing
  sleep 0.8
  import -window root "$shots/sale-printing.png"
  grep "^printing" "$work/sale.log" | head -1 | cut -d" " -f2- > "$work/progress-geometry"
  wait_for ordered
  sleep 1
  import -window root "$shots/sale-ordered.png"
' sale-display "$program" "$url" "$work" "$shots"

# The server stored one order of the chosen category with both tickets, the seats sold.
db="$work/data/quintara.db"
order=$(sqlite3 "$db" "SELECT o.type || ' ' || o.kind || ' ' || COUNT(t.key) FROM checkout_orders o JOIN checkout_tickets t ON t.order_id = o.id GROUP BY o.id")
[ "$order" = "T2 print 2" ] || { echo "unexpected order in the server's database: '$order'"; exit 1; }
sold=$(sqlite3 "$db" "SELECT COUNT(*) FROM sale_seats s JOIN checkout_tickets t ON t.session = s.session AND t.row = s.row AND t.col = s.col WHERE s.state = '1'")
[ "$sold" = 2 ] || { echo "the ordered seats are not sold: $sold"; exit 1; }
# The checkout was on the screen, centred, and not of one colour.
read -r x y w h < "$work/checkout-geometry"
echo "checkout at $x,$y, $w x $h"
[ "$w" -ge 800 ] && [ "$h" -ge 700 ] || { echo "the checkout is not at its full size"; exit 1; }
spread=$(convert "$shots/checkout-shown.png" -crop "${w}x${h}+$x+$y" +repage -format "%[fx:standard_deviation]" info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "the checkout is blank ($spread)"; exit 1; }
# Choosing the category changed what the checkout shows (the amount, the category's name).
[ "$(convert "$shots/checkout-shown.png" -crop "${w}x${h}+$x+$y" +repage -format "%#" info:)" != \
  "$(convert "$shots/checkout-category.png" -crop "${w}x${h}+$x+$y" +repage -format "%#" info:)" ] ||
  { echo "choosing the category changed nothing on the screen"; exit 1; }
# Printed: one grid-mode job of both tickets, a page each, the operator told so, and the progress
# bar drawn on the screen while it printed.
job=$(sqlite3 "$db" "SELECT mode || ' ' || (length(tickets) - length(replace(tickets, ',', ''))) FROM print_jobs")
[ "$job" = "grid 2" ] || { echo "unexpected print job: '$job'"; exit 1; }
[ -f "$work/home/printers/default/page-0001.png" ] && [ -f "$work/home/printers/default/page-0002.png" ] ||
  { echo "the printed pages are missing"; ls -R "$work/home"; exit 1; }
grep -q "^message 售票成功，票已全部打印。" "$work/sale.log" || { echo "the operator was not told the tickets printed"; cat "$work/sale.log"; exit 1; }
grep -q "^ordered 0" "$work/sale.log" || { echo "the selection was not emptied after printing"; exit 1; }
read -r px py pw ph < "$work/progress-geometry"
[ "$pw" -gt 50 ] && [ "$ph" -gt 5 ] || { echo "no progress bar: $pw x $ph"; exit 1; }
bar=$(convert "$shots/sale-printing.png" -crop "${pw}x${ph}+$px+$py" +repage -format "%[fx:standard_deviation]" info:)
awk -v s="$bar" 'BEGIN { exit !(s > 0.02) }' || { echo "the progress bar is not drawn ($bar)"; exit 1; }
cp "$work/home/printers/default/page-0001.png" "$shots/printed-page.png"
echo "sale on the display passed"
