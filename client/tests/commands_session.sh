#!/usr/bin/env bash
# Runs inside the virtual display (see commands_on_display.sh): logs in as lihua, then works the
# server pages from the keyboard (Tab to a link or button, Enter or space), as the pages' command
# links and buttons ask, taking screenshots from the X server into the shots folder and figures
# into the work folder.
set -euo pipefail
work="$1"
shots="$2"
close_request="$3"
cd "$work/install"
# Through the launcher, as an operator starts it: it registers the grid control the modules show.
WINLAYER_HOME="$work/home" WINLAYER_PROGRAMS="$work/install/libexec/winlayer" ./Tixaro.exe > "$work/client.log" 2>&1 &
launcher=$!
pid=""
trap 'kill $launcher ${pid:-} 2>/dev/null || true' EXIT
fail() { echo "$*"; tail -20 "$work/client.log"; exit 1; }
shot() { import -window root "$shots/$1.png"; }
# Waits until the server has answered a request whose log line matches.
answered() {
  for i in $(seq 1 150); do grep -q -- "$1" "$work/server.log" && return 0; sleep 0.1; done
  fail "the server never answered: $1"
}
# A window of that title, once it is on the screen.
window() {
  local w=""
  for i in $(seq 1 100); do w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true); [ -n "$w" ] && break; sleep 0.1; done
  echo "$w"
}
# Into the page shown in the tab area (off its links), then Tab n times and the key.
page_key() {
  xdotool mousemove 1000 700 click 1
  sleep 0.3
  for i in $(seq 1 "$1"); do xdotool key Tab; sleep 0.05; done
  sleep 0.2
  xdotool key "$2"
}
# The tab at a place of the strip; waits until the tab area shows something else (a slow build
# may take a while, and keys meant for the page must not reach the module it covered). A tab
# that is already in front changes nothing: that wait ends after five seconds.
tab_area() { import -window root -crop 1100x600+170+70 png:- | md5sum; }
tab() {
  local before
  before=$(tab_area)
  xdotool mousemove "$1" 57 click 1
  for i in $(seq 1 25); do [ "$(tab_area)" != "$before" ] && break; sleep 0.2; done
  sleep 1
}

login=$(window "售票系统登录")
[ -n "$login" ] || fail "no login dialog"
pid=$(xdotool getwindowpid "$login")
[ -n "$pid" ] || fail "the login dialog names no process"
sleep 1
xdotool mousemove --window "$login" 390 222 click 1
sleep 0.3
xdotool mousemove --window "$login" 500 163 click 1
sleep 0.2
xdotool type --delay 40 "lihua"
xdotool key Tab
xdotool type --delay 40 "lh-2024-demo"
xdotool key Return
for i in $(seq 1 300); do xdotool search --name "售票系统登录" >/dev/null 2>&1 || break; sleep 0.1; done
main=$(window "Quintara 票务售票系统")
[ -n "$main" ] || fail "no main window"
answered "^GET /boxoffice/home.do 200"
sleep 3
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/main-geometry"
shot commands-home

# The test page of odd commands (the home page's last link), whose frame tries to send one as
# soon as it is there: nothing may come of it. Its last link leads home again.
page_key 16 Return
answered "^GET /boxoffice/test/commands.do 200"
sleep 3
shot commands-odd
page_key 11 Return
sleep 1
answered "^GET /boxoffice/home.do 200 *$"
sleep 2

# The home page's focusable things, in order: the three function links, then per session on
# sale (SES-1001, SES-1002, SES-2001, SES-2002) its sale link, sale button and popup link.
# Code 1 from the third session's link, then from the fourth session's button.
page_key 10 Return
answered "^POST /boxoffice/venue/area.do 200 .*session=SES-2001"
sleep 3
shot commands-sale
tab 180
page_key 14 space
answered "^POST /boxoffice/venue/area.do 200 .*session=SES-2002"
sleep 2

# Code 3 from the first session's popup link: a window of its own, the page fetched with the
# session; its close link (the second link of its page) ends it.
tab 180
page_key 6 Return
answered "^GET /boxoffice/session/detail.do 200 from=home ses=SES-1001"
popup=$(window "票务信息")
[ -n "$popup" ] || fail "no popup window"
sleep 2
xdotool getwindowname "$popup" > "$work/popup-title"
eval "$(xdotool getwindowgeometry --shell "$popup")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/popup-geometry"
shot commands-popup
xdotool mousemove --window "$popup" 700 500 click 1
sleep 0.3
xdotool key Tab Tab
sleep 0.2
xdotool key Return
for i in $(seq 1 50); do xdotool search --onlyvisible --name "票务信息" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "票务信息" >/dev/null 2>&1 || echo closed > "$work/popup-closed"

# The layouts page (the home page's second link), in the home tab. Its focusable things: per
# hall area with a map (A01, A02, B01) a link and a button, per session and area a composed link
# (SES-1001 A01 first), the self-sending page's link, the price-level page's link.
tab 180
page_key 2 Return
answered "^GET /boxoffice/venue/layouts.do 200"
sleep 2
shot commands-layouts
# Code 2 from the first area's button.
page_key 2 space
answered "^POST /boxoffice/layout/hall/layout-load.do 200 area=A01 layout=L-A01$"
sleep 3
shot commands-editor
# Code 4 from the first session's link: the page hides itself, the editor loads the session's own.
tab 180
page_key 7 Return
answered "^POST /boxoffice/layout/session/layout-load.do 200 area=A01"
sleep 3
shot commands-composed
# The page that sends its command by itself once loaded (code 2 again).
tab 180
page_key 13 Return
for i in $(seq 1 150); do
  [ "$(grep -c "^POST /boxoffice/layout/hall/layout-load.do 200 area=A01 layout=L-A01$" "$work/server.log")" -ge 2 ] && break
  sleep 0.1
done
sleep 2
shot commands-self-sent

# The price-level page (the self-sending page's second link, then the layouts page's last). The
# first session's rows: its two all-areas links, A01 and A02 with a link, a button and a seat-map
# link each, then A03 (sold by quantity): code 5 opens the modal page, which the window manager's
# close ends.
tab 180
page_key 2 Return
answered "^GET /boxoffice/venue/layouts.do 200"
sleep 2
page_key 14 Return
answered "^GET /boxoffice/venue/pricelevels.do 200"
sleep 2
page_key 9 Return
answered "^GET /boxoffice/venue/level-page.do 200 area=A03 session=SES-1001"
modal=$(window "^票价等级$")
[ -n "$modal" ] || fail "no modal page"
sleep 2
xdotool getwindowname "$modal" > "$work/modal-title"
eval "$(xdotool getwindowgeometry --shell "$modal")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/modal-geometry"
shot commands-modal
"$close_request" "$modal"
for i in $(seq 1 50); do xdotool search --onlyvisible --name "^票价等级$" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name "^票价等级$" >/dev/null 2>&1 || echo closed > "$work/modal-closed"

# Code 5 from the stalls' button: the price-level map in its tab; code 6 from the circle's
# seat-map link: the session seat map in its tab.
page_key 4 space
answered "^POST /boxoffice/venue/level-map.do 200 area=A01 .*layout=L-A01@SES-1001 session=SES-1001"
sleep 3
shot commands-levels
tab 180
page_key 8 Return
answered "^POST /boxoffice/venue/session-map.do 200 area=A02 .*layout=L-A02@SES-1001 session=SES-1001"
sleep 3
shot commands-seatmap

kill -0 $pid || fail "the client ended"
# The operator leaves by the exit link and says yes: the client ends and its debug log is
# written out.
xdotool mousemove 1245 21 click 1
sleep 1
xdotool key Return  # yes to the question whether to leave
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { shot commands-exit; fail "the exit link left the client running"; }
true
