#!/usr/bin/env bash
# The sale screen on a virtual X display, against the stand-in server, operated with xdotool as
# an operator would: log in, open 选座售票 from the function tree, search the session picker
# (first with hostile text, then with a show's name), pick a session with a double click, click
# the stalls in the area picker, then click seats, drag over a block and click a seat again. The
# screen is photographed from the X server and the pictures are checked.
# Usage: sale_on_display.sh <build folder> <folder for the screenshots>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shots="$2"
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
xvfb-run -a -s "-screen 0 1280x800x24" bash -s "$work" "$shots" <<'SESSION'
set -euo pipefail
work="$1"
shots="$2"
cd "$work/install"
# The launcher registers the grid control (through the layer's regsvr32) and starts the client.
WINLAYER_PROGRAMS="$work/install/libexec/winlayer" WINLAYER_HOME="$work/home" ./Tixaro.exe > "$work/client.log" 2>&1 &
pid=$!
fail() { echo "$*"; tail -40 "$work/client.log"; exit 1; }
# The launcher starts the client and ends: the client is the process running the installed
# program.
client_pid() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null || true)" = "$work/install/Quintara.exe" ] && { echo "${p#/proc/}"; return; }
  done
}
shot() { import -window root "$shots/sale-$1.png"; }
window() {
  local found=""
  for i in $(seq 1 300); do found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true); [ -n "$found" ] && break; sleep 0.1; done
  echo "$found"
}
# Seat cells: the number of map pixels whose colour is a price level's (saturated, not the
# selection's pure blue); the map's picture is on the main window at 350,107 below the banner.
level_pixels() {
  convert "$shots/sale-$1.png" -crop 800x520+350+140 +repage \
    -fx '(max(r,max(g,b)) - min(r,min(g,b)) > 0.35) && !(b > 0.95 && r < 0.05 && g < 0.05) ? 1 : 0' \
    -format "%[fx:mean*w*h]" info:
}

login=$(window "售票系统登录")
[ -n "$login" ] || fail "no login dialog"
pid=$(client_pid)
[ -n "$pid" ] || fail "no client process"
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 1
xdotool mousemove --window "$login" 390 222 click 1
sleep 0.3
xdotool mousemove --window "$login" 500 163 click 1
xdotool type --delay 40 "zhangmin"
xdotool key Tab
xdotool type --delay 40 "zm-2024-demo"
xdotool key Return
for i in $(seq 1 300); do xdotool search --name "售票系统登录" >/dev/null 2>&1 || break; sleep 0.1; done
sleep 3
kill -0 $pid || fail "the client ended instead of opening its main window"
shot main

# 选座售票 in the function tree: the module's tab opens with its session picker.
xdotool mousemove 70 76 click --repeat 2 --delay 80 1
picker=$(window "选择场次")
[ -n "$picker" ] || fail "no session picker"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$picker")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/picker-geometry"
shot picker
# Hostile text in the keyword field: quotes, markup, an SQL comment, a percent sign, a long run.
xdotool mousemove --window "$picker" 600 25 click 1
sleep 0.2
xdotool type --delay 20 "'\"<a>&%;--$(printf 'x%.0s' $(seq 1 60))"
xdotool mousemove --window "$picker" 779 27 click 1
sleep 2
kill -0 $pid || fail "the client ended after a hostile search"
# Nothing matches: a message says so; Enter closes it.
shot hostile-said
xdotool key Return
sleep 1
shot hostile
# The show's name, in Chinese: its sessions are listed.
xdotool mousemove --window "$picker" 600 25 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 80 "天鹅湖"
sleep 0.3
xdotool mousemove --window "$picker" 779 27 click 1
sleep 2
shot searched
# A double click on the first row picks its session; the area picker comes up.
xdotool mousemove --window "$picker" 60 120 click --repeat 2 --delay 80 1
area=$(window "选择区域")
[ -n "$area" ] || fail "no area picker after the double click"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$area")"
echo "$X $Y $WIDTH $HEIGHT" > "$work/area-geometry"
shot area
xdotool mousemove --window "$area" 400 335 click 1
# The map comes: wait until its seats are painted.
for i in $(seq 1 60); do
  sleep 0.5
  shot map
  n=$(level_pixels map)
  awk -v n="$n" 'BEGIN { exit !(n > 40000) }' && break
done
sleep 1
shot map
xdotool search --onlyvisible --name "选择区域" >/dev/null 2>&1 && fail "the area picker is still up"

# Seats that can be sold: cells whose top-left inside pixel has a price level's colour. The
# grid's lines fall every 11 pixels (x = 559 + 11k, y = 143 + 11j at this zoom).
convert "$shots/sale-map.png" -crop 800x520+350+140 +repage txt:- |
  awk 'NR > 1 { split($1, p, /[,:]/); match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/); print p[1] + 350, p[2] + 140, substr($0, RSTART + 1, 6) }' \
  > "$work/map.txt"
awk '
  function byte(hex, at) {
    return (index("0123456789ABCDEF", substr(hex, at, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(hex, at + 1, 1)) - 1
  }
  function level(hex,   r, g, b, hi, lo) {
    hex = toupper(hex); r = byte(hex, 1); g = byte(hex, 3); b = byte(hex, 5)
    hi = r > g ? (r > b ? r : b) : (g > b ? g : b); lo = r < g ? (r < b ? r : b) : (g < b ? g : b)
    return hi - lo > 90 && hex != "0000FF"
  }
  { colour[$1 "," $2] = $3 }
  END {
    for (j = 10; j < 40; ++j) for (k = 0; k < 17; ++k) {
      c = colour[(559 + 11 * k + 2) "," (143 + 11 * j + 2)]
      if (c != "" && level(c)) print k, j
    }
  }' "$work/map.txt" > "$work/open-cells.txt"
[ -s "$work/open-cells.txt" ] || fail "no open seats found on the map"
centre() { echo "$((559 + 11 * $1 + 5)) $((143 + 11 * $2 + 5))"; }
# Two open seats in different rows, and a block of 3 x 2 open seats that holds neither.
read -r ak aj < <(sed -n 1p "$work/open-cells.txt")
read -r bk bj < <(awk -v j="$aj" '$2 > j + 1 { print; exit }' "$work/open-cells.txt")
read -r ck cj < <(awk -v aj="$aj" -v bj="$bj" '
  { open[$1 "," $2] = 1; list[++n] = $1 " " $2 }
  END {
    for (i = 1; i <= n; ++i) {
      split(list[i], p, " "); k = p[1]; j = p[2]
      if (j <= bj + 1) continue
      ok = 1
      for (dk = 0; dk < 3; ++dk) for (dj = 0; dj < 2; ++dj) if (!open[(k + dk) "," (j + dj)]) ok = 0
      if (ok) { print k, j; exit }
    }
  }' "$work/open-cells.txt")
[ -n "${bk:-}" ] && [ -n "${ck:-}" ] || fail "not enough open seats on the map"
echo "$ak $aj $bk $bj $ck $cj" > "$work/cells.txt"
read -r ax ay < <(centre "$ak" "$aj")
read -r bx by < <(centre "$bk" "$bj")
xdotool mousemove "$ax" "$ay" click 1
sleep 0.8
xdotool mousemove "$bx" "$by" click 1
sleep 1
shot two
# A drag over the block.
read -r cx cy < <(centre "$ck" "$cj")
read -r dx dy < <(centre $((ck + 2)) $((cj + 1)))
xdotool mousemove "$cx" "$cy" mousedown 1
sleep 0.2
xdotool mousemove $((cx + 10)) $((cy + 5))
sleep 0.1
xdotool mousemove "$dx" "$dy"
sleep 0.2
xdotool mouseup 1
sleep 1
shot block
# The first seat clicked again: unmarked.
xdotool mousemove "$ax" "$ay" click 1
sleep 1
shot again
# 放大 (zoom in): the cells grow.
xdotool mousemove 504 86 click 1
sleep 2
shot zoomed
kill -0 $pid || fail "the client ended"
SESSION

fail() { echo "$*"; exit 1; }
pixel() { convert "$shots/sale-$1.png" -crop "1x1+$2+$3" +repage -depth 8 -format "%[hex:p{0,0}]" info: | cut -c1-6; }
spread() { convert "$shots/sale-$1.png" -crop "$2" +repage -format "%[fx:standard_deviation]" info:; }
count() { convert "$shots/sale-$1.png" -crop "$2" +repage -fx "$3" -format "%[fx:mean*w*h]" info:; }
crop() { convert "$shots/sale-$1.png" -crop "$2" +repage -format "%#" info:; }

# The session picker is on the screen with its fields; the hostile search left it working (its
# list empty), the show's name listed sessions.
read -r px py pw ph < "$work/picker-geometry"
echo "session picker at $px,$py, $pw x $ph"
s=$(spread picker "${pw}x${ph}+$px+$py")
awk -v s="$s" 'BEGIN { exit !(s > 0.05) }' || fail "the session picker is blank ($s)"
rows="600x60+$((px + 10))+$((py + 110))"
dark() { count "$1" "$2" 'r+g+b < 1.2 ? 1 : 0'; }
awk -v n="$(dark hostile "$rows")" 'BEGIN { exit !(n < 5) }' || fail "the hostile search listed something"
[ "$(crop hostile-said 200x90+540+355)" != "$(crop hostile 200x90+540+355)" ] || fail "no message said that nothing matched"
awk -v n="$(dark searched "$rows")" 'BEGIN { exit !(n > 100) }' || fail "searching for the show listed nothing"
# The area picker showed the hall's picture with its areas.
read -r ax0 ay0 aw ah < "$work/area-geometry"
echo "area picker at $ax0,$ay0, $aw x $ah"
s=$(spread area "${aw}x$((ah - 60))+$ax0+$((ay0 + 50))")
awk -v s="$s" 'BEGIN { exit !(s > 0.05) }' || fail "the area picker shows no picture ($s)"

# The map: seats in the levels' colours, the banner's title, and the buttons above the map
# drawn as buttons (face colour and captions), not covered by the host's background.
n=$(count map 800x520+350+140 '(max(r,max(g,b)) - min(r,min(g,b)) > 0.35) ? 1 : 0')
echo "map: $n pixels in level colours"
awk -v n="$n" 'BEGIN { exit !(n > 40000) }' || fail "no seat map on the sale screen ($n)"
face=$(count map 577x24+171+75 'abs(r - 0.83) < 0.04 && abs(g - 0.816) < 0.04 && abs(b - 0.784) < 0.04 ? 1 : 0')
ink=$(count map 577x24+171+75 'r + g + b < 1.0 ? 1 : 0')
echo "buttons: $face face pixels, $ink ink pixels"
awk -v f="$face" -v i="$ink" 'BEGIN { exit !(f > 5000 && i > 150) }' || fail "the buttons above the map are not shown"

# Clicked seats are marked in the selection's blue; the summary's counts changed; the block
# marked all six; a second click unmarks; the others stay marked.
read -r ak aj bk bj ck cj < "$work/cells.txt"
at() { echo "$((559 + 11 * $1 + 2)) $((143 + 11 * $2 + 2))"; }
is_blue() { [ "$(pixel "$1" $(at "$2" "$3"))" = "0000FF" ]; }
is_blue two "$ak" "$aj" && is_blue two "$bk" "$bj" || fail "the clicked seats are not marked"
summary=170x190+176+104
[ "$(crop map "$summary")" != "$(crop two "$summary")" ] || fail "the summary did not change with the seats"
for dk in 0 1 2; do for dj in 0 1; do
  is_blue block $((ck + dk)) $((cj + dj)) || fail "the dragged block's seat $((ck + dk)),$((cj + dj)) is not marked"
done; done
is_blue block "$ak" "$aj" || fail "the drag unmarked the first seat"
is_blue again "$ak" "$aj" && fail "the second click did not unmark the seat"
[ "$(pixel again $(at "$ak" "$aj"))" = "$(pixel map $(at "$ak" "$aj"))" ] || fail "the unmarked seat has not its level's colour again"
is_blue again "$bk" "$bj" || fail "unmarking one seat unmarked another"
[ "$(crop again "$summary")" != "$(crop block "$summary")" ] || fail "the summary did not change when a seat was unmarked"
# Zoomed in: the picture changed and the marked seats are still blue somewhere.
[ "$(crop zoomed 800x520+350+140)" != "$(crop again 800x520+350+140)" ] || fail "zooming in changed nothing"
blue=$(count zoomed 800x520+350+140 'b > 0.95 && r < 0.05 && g < 0.05 ? 1 : 0')
awk -v n="$blue" 'BEGIN { exit !(n > 400) }' || fail "the marked seats are gone after zooming in ($blue)"
echo "sale screen on the display passed"
