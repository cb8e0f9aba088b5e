#!/usr/bin/env bash
# Runs inside the virtual display (see login_on_display.sh): starts the installed client and
# operates it with xdotool, taking screenshots from the X server into the shots folder and
# figures into the work folder.
set -euo pipefail
work="$1"
shots="$2"
cd "$work/install"
WINLAYER_HOME="$work/home" WINLAYER_PAINT_TRACE="$work/paint.log" ./Quintara.exe > "$work/client.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
fail() { echo "$*"; cat "$work/client.log"; exit 1; }
shot() { import -window root "$shots/$1.png"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

login=""
for i in $(seq 1 100); do login=$(xdotool search --name "售票系统登录" 2>/dev/null | head -1 || true); [ -n "$login" ] && break; sleep 0.1; done
[ -n "$login" ] || fail "no login dialog"
sleep 1
xdotool getwindowname "$login" > "$work/login-title.txt"
shot login
# Where the dialog opened (centred on the screen): the checks look at its fields from there.
eval "$(xdotool getwindowgeometry --shell "$login")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/login-geometry"
# The dialog starts in USB-key mode without a key: untick it, then type into the user field,
# Chinese first.
xdotool mousemove --window "$login" 390 222 click 1
sleep 0.3
xdotool mousemove --window "$login" 500 163 click 1
sleep 0.2
xdotool type --delay 60 "张敏"
sleep 0.3
shot chinese
xdotool key ctrl+a BackSpace
xdotool type --delay 40 "zhangmin"
xdotool key Tab
xdotool type --delay 40 "zm-2024-demo"
xdotool key Return
# Slow builds (the sanitizer pass) take a while to log in and build the main window.
for i in $(seq 1 300); do
  xdotool search --name "售票系统登录" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --name "售票系统登录" >/dev/null 2>&1 && fail "the login dialog is still open"
sleep 5
kill -0 $pid || fail "the client ended instead of opening its main window"
shot main
for w in $(xdotool search --onlyvisible --name "Quintara" 2>/dev/null || true); do xdotool getwindowname "$w"; done \
  > "$work/main-titles.txt"

# Idle for 5 s: processor time from /proc and the paints the layer traced.
xdotool mousemove 700 500
sleep 1
: > "$work/paint.log"
before=$(ticks)
sleep 5
after=$(ticks)
echo "$((after - before)) $(grep -c '^paint' "$work/paint.log" || true) $(getconf CLK_TCK)" > "$work/idle.txt"

# A link of the home page, clicked on the screen: the page goes through before-navigate and the
# next page is shown.
area() { convert "$shots/$1.png" -crop 1100x500+170+70 +repage -format "%#" info:; }
cp "$shots/main.png" "$shots/page.png"
for attempt in $(seq 1 4); do
  xdotool mousemove 238 192 click 1
  sleep 3
  shot page
  [ "$(area page)" != "$(area main)" ] && break
done

# The pointer over a toolbar link: underlined, with its tooltip; then onto the page: both go.
xdotool mousemove 1090 20
sleep 0.2
xdotool mousemove 1095 24
sleep 0.6
xdotool search --onlyvisible --name "^关闭全部$" > "$work/tip-shown" 2>/dev/null || true
shot hover
xdotool mousemove 1095 60
sleep 0.05
xdotool mousemove 900 400
sleep 0.6
xdotool search --onlyvisible --name "^关闭全部$" > "$work/tip-after" 2>/dev/null || true
shot left

# The server goes away: a refresh (a double click on the tab) shows the browser's failure page;
# the server comes back: a refresh shows the page again.
shot before-stop
kill "$(cat "$work/server.pid")"
sleep 0.5
xdotool mousemove 180 57 click --repeat 2 --delay 80 1
sleep 2
shot failed
"$work/restart-server.sh" || fail "the stand-in server did not start again"
xdotool mousemove 180 57 click --repeat 2 --delay 80 1
sleep 2
shot back

# The order search on that page (the server is back), typed into (Chinese) and sent with Enter: a form post that
# reaches the server with its fields, and the page that answers is shown.
xdotool mousemove 900 450 click 1
sleep 0.3
xdotool key Tab
sleep 0.2
xdotool type --delay 80 "张敏"
sleep 0.2
xdotool key Return
for i in $(seq 1 100); do grep -q "^POST .*/order/query.do 200 buyer=张敏 " "$work/server2.log" && break; sleep 0.1; done
sleep 2
shot searched

# A middle click on the tab closes it.
xdotool mousemove 180 57 click 2
sleep 1
shot closed
kill -0 $pid || fail "the client ended"
