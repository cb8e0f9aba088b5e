#!/usr/bin/env bash
# The named buyer of a sale with printing on a virtual X display, operated as a person would with
# xdotool: two seats of session SES-2002 (one buyer for the order) clicked, the sell-and-print
# button, confirm in the checkout, then the buyer-list dialog: a Chinese name and an identity
# number typed on the keyboard, add. The server's database then holds the order with its buyer.
# Usage: buyer_on_display.sh <sale_on_screen> <quintara-server> <demo-data.ini> <skin folder> <shots folder>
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
export SALE_ON_SCREEN_SESSION=SES-2002
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  program="$1"; url="$2"; work="$3"; shots="$4"
  cd "$work/run"
  WINLAYER_HOME="$work/home" "$program" "$url" zhangmin zm-2024-demo > "$work/sale.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  fail() { echo "$*"; cat "$work/sale.log"; exit 1; }
  wait_for() { for i in $(seq 1 600); do grep -q "^$1" "$work/sale.log" && return 0; kill -0 $pid || fail "the program ended"; sleep 0.1; done; fail "no $1"; }
  at() { awk -v a="$1" -v b="$2" "\$1 == a && \$2 == b { print \$3, \$4 }" "$work/sale.log"; }
  find_window() { for i in $(seq 1 100); do w=$(xdotool search --name "$1" 2>/dev/null | head -1 || true); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
  wait_for ready
  window=$(find_window "选座售票") || fail "no sale window on the screen"
  sleep 1
  while read -r _ r c x y; do
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.4
  done < <(grep "^cell" "$work/sale.log")
  read -r bx by <<< "$(at button sell)"
  xdotool mousemove --window "$window" "$bx" "$by" click 1
  wait_for "checkout ready"
  dialog=$(find_window "^结账$") || fail "no checkout on the screen"
  sleep 1
  read -r cx cy <<< "$(at checkout confirm)"
  xdotool mousemove --window "$dialog" "$cx" "$cy" click 1
  wait_for "buyers ready"
  buyers=$(find_window "^购票人信息$") || fail "no buyer list on the screen"
  sleep 1
  xdotool windowfocus --sync "$buyers"
  read -r nx ny <<< "$(at buyers name)"
  read -r ix iy <<< "$(at buyers identity)"
  read -r ax ay <<< "$(at buyers add)"
  xdotool mousemove --window "$buyers" "$nx" "$ny" click 1
  sleep 0.3
  xdotool type --delay 80 "欧阳 O&K=1"
  xdotool mousemove --window "$buyers" "$ix" "$iy" click 1
  sleep 0.3
  xdotool type --delay 80 "11010119900307123X"
  sleep 0.5
  import -window root "$shots/buyer-list-typed.png"
  xdotool mousemove --window "$buyers" "$ax" "$ay" click 1
  wait_for ordered
  sleep 1
  import -window root "$shots/buyer-sale-ordered.png"
' buyer-display "$program" "$url" "$work" "$shots"

db="$work/data/quintara.db"
buyer=$(sqlite3 "$db" "SELECT name || '/' || idno || '/' || seat FROM order_buyers")
[ "$buyer" = "欧阳 O&K=1/11010119900307123X/" ] || { echo "unexpected buyer in the server's database: '$buyer'"; exit 1; }
order=$(sqlite3 "$db" "SELECT kind || ' ' || COUNT(*) FROM checkout_orders o JOIN checkout_tickets t ON t.order_id = o.id GROUP BY o.id")
[ "$order" = "print 2" ] || { echo "unexpected order: '$order'"; exit 1; }
echo "buyer on the display passed"
