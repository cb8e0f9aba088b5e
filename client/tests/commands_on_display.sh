#!/usr/bin/env bash
# Server pages shown by WebKit on a virtual X display sending their commands, operated with
# xdotool: the installed client started against the stand-in server and logged in, command links
# followed and script buttons pressed from the keyboard, the windows they open photographed from
# the X server, the server's request log read for what each module asked for. What is done on the
# screen is in commands_session.sh; this script lays out the install and checks the results.
# Usage: commands_on_display.sh <build folder> <folder for the screenshots> <close_request program>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shots="$2"
close_request="$3"
work="$(mktemp -d)"
cleanup() {
  [ -f "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots"

cmake --install "$build" --prefix "$work/install" >/dev/null
mkdir -p "$work/data"
cp "$work/install/server/demo-data.ini" "$work/data/"
"$work/install/server/quintara-server" --port 0 --data "$work/data" > "$work/server.log" 2>&1 &
echo $! > "$work/server.pid"
for i in $(seq 1 50); do grep -q "listening on" "$work/server.log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$work/server.log" | head -1)
[ -n "$url" ] || { echo "the stand-in server did not start"; cat "$work/server.log"; exit 1; }
sed -i "s#http://127.0.0.1:18080/boxoffice#$url#g" "$work/install/ServerSetting.xml"

export NO_AT_BRIDGE=1
status=0
xvfb-run -a -s "-screen 0 1280x800x24" bash "$here/commands_session.sh" "$work" "$shots" "$close_request" || status=$?
fail() { echo "$*"; echo "--- server log"; grep -v keepalive "$work/server.log" | tail -40; exit 1; }
[ "$status" = 0 ] || fail "the session on the screen stopped"

logged() { grep -q -- "$1" "$work/server.log"; }
count() { grep -c -- "$1" "$work/server.log" || true; }
# Code 1, a link and a script button: the sale screen asked for each session's area and map.
logged "^POST /boxoffice/venue/area.do 200 .*session=SES-2001" || fail "the sale link did not open the sale screen on SES-2001"
logged "^POST /boxoffice/venue/area.do 200 .*session=SES-2002" || fail "the sale button did not feed the sale screen SES-2002"
# Code 2 from a button, code 4 from a link, code 2 again from the page that sends it by itself.
[ "$(count "^POST /boxoffice/layout/hall/layout-load.do 200 area=A01 layout=L-A01$")" -ge 2 ] ||
  fail "the layout button and the self-sending page did not both open the editor on A01"
logged "^POST /boxoffice/layout/session/layout-load.do 200 area=A01 cols=72 hall=H01 layout=L-A01@SES-1001 rows=46 sesref=SES-1001 source=L-A01$" ||
  fail "the composed layout link did not load the session's layout"
# Code 3: the popup's page, with the session; code 5: the modal page of an area sold by quantity.
logged "^GET /boxoffice/session/detail.do 200 from=home ses=SES-1001$" || fail "the popup did not load its page"
logged "^GET /boxoffice/venue/level-page.do 200 area=A03 session=SES-1001$" || fail "the modal price-level page did not load"
# Codes 5 and 6 of areas with a map: both maps loaded with the page's keys.
logged "^POST /boxoffice/venue/level-map.do 200 area=A01 areakind= layout=L-A01@SES-1001 session=SES-1001$" ||
  fail "the price-level button did not open the price-level map on A01"
logged "^POST /boxoffice/venue/session-map.do 200 area=A02 areakind= layout=L-A02@SES-1001 session=SES-1001$" ||
  fail "the seat-map link did not open the session seat map on A02"
# The frame of the test page sent nothing.
logged "area=A02 layout=L-A02" && fail "a frame's command opened the editor"

# What the client read from WebKit's addresses: the Chinese titles of the sale command whole.
debuglog="$work/install/$(sed -n 's/^debug log: //p' "$work/client.log" | tail -1)"
[ -f "$debuglog" ] || fail "no debug log: $(grep -a "debug log" "$work/client.log" | head -3; find "$work" -name "*.log*" -newer "$work/server.pid" | head)"
grep -q 'taken, code 1: .*sesKey="SES-2001" showName="雷雨" hallNm="小剧场"' "$debuglog" ||
  fail "the sale command did not arrive with its Chinese titles: $(grep 'code 1:' "$debuglog" | head -2)"
grep -q 'taken, code 6: .*key="A02"' "$debuglog" || fail "the seat-map command was not taken"

# What the screen showed: each module in its tab, the popup and the modal page as windows of
# their own, 800 x 600, the popup centred on the view.
read -r px py pw ph < "$work/popup-geometry"
echo "popup at $px,$py, $pw x $ph"
[ "$pw" = 800 ] && [ "$ph" = 600 ] || fail "the popup is $pw x $ph"
read -r vx vy vw vh < "$work/main-geometry"
cx=$((px + pw / 2 - (vx + vw / 2))); cy=$((py + ph / 2 - (vy + vh / 2)))
echo "popup centre off the main window's by $cx,$cy"
[ "$cx" -ge -90 ] && [ "$cx" -le 90 ] && [ "$cy" -ge -60 ] && [ "$cy" -le 60 ] || fail "the popup is not centred on the view"
read -r mx my mw mh < "$work/modal-geometry"
[ "$mw" = 800 ] && [ "$mh" = 600 ] || fail "the modal page is $mw x $mh"
[ "$(cat "$work/popup-title")" = "票务信息" ] || fail "the popup's title: $(cat "$work/popup-title")"
[ "$(cat "$work/modal-title")" = "票价等级" ] || fail "the modal page's title: $(cat "$work/modal-title")"
[ -s "$work/popup-closed" ] || fail "the popup's close command left it on the screen"
[ -s "$work/modal-closed" ] || fail "the modal page stayed after it was closed"
spread() { convert "$1" -crop "$2" +repage -format "%[fx:standard_deviation]" info:; }
differs() { [ "$(convert "$1" -crop "$3" +repage -format "%#" info:)" != "$(convert "$2" -crop "$3" +repage -format "%#" info:)" ]; }
area=1100x640+170+70
differs "$shots/commands-home.png" "$shots/commands-sale.png" "$area" || fail "the sale screen is not on the screen"
differs "$shots/commands-layouts.png" "$shots/commands-editor.png" "$area" || fail "the layout editor is not on the screen"
differs "$shots/commands-editor.png" "$shots/commands-composed.png" "$area" || fail "the session's layout is not on the screen"
differs "$shots/commands-modal.png" "$shots/commands-levels.png" "$area" || fail "the price-level map is not on the screen"
differs "$shots/commands-levels.png" "$shots/commands-seatmap.png" "$area" || fail "the session seat map is not on the screen"
awk -v s="$(spread "$shots/commands-popup.png" "${pw}x${ph}+$px+$py")" 'BEGIN { exit !(s > 0.05) }' ||
  fail "the popup shows nothing"
awk -v s="$(spread "$shots/commands-modal.png" "${mw}x${mh}+$mx+$my")" 'BEGIN { exit !(s > 0.05) }' ||
  fail "the modal page shows nothing"
echo "commands on the display passed"
