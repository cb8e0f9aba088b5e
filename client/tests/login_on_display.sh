#!/usr/bin/env bash
# The client on a virtual X display, against the stand-in server, operated as a person would:
# the login is typed and clicked with xdotool, the main window is used with the mouse, and the
# screen is photographed from the X server. What is done on the screen is in display_session.sh;
# this script lays out the install, starts the server and checks the pictures and figures.
# Usage: login_on_display.sh <build folder> <folder for the screenshots>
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
# The session script stops the server and starts it again on the same port.
port=$(echo "$url" | sed -n 's#^http://[^:]*:\([0-9]*\)/.*#\1#p')
cat > "$work/restart-server.sh" <<RESTART
#!/usr/bin/env bash
"$work/install/server/quintara-server" --port $port --data "$work/data" > "$work/server2.log" 2>&1 &
echo \$! > "$work/server.pid"
for i in \$(seq 1 50); do grep -q "listening on" "$work/server2.log" && exit 0; sleep 0.1; done
exit 1
RESTART
chmod +x "$work/restart-server.sh"
sed -i "s#http://127.0.0.1:18080/boxoffice#$url#g" "$work/install/ServerSetting.xml"

export NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1280x800x24" bash "$here/display_session.sh" "$work" "$shots"

crop() { convert "$1" -crop "$2" +repage -format "%#" info:; }
spread() { convert "$1" -crop "$2" +repage -format "%[fx:standard_deviation]" info:; }
fail() { echo "$*"; exit 1; }

# The dialog is on the screen, centred, and its area is not one colour.
read -r lx ly lw lh < "$work/login-geometry"
echo "login dialog at $lx,$ly, $lw x $lh"
[ $((lx + lw / 2 - 640)) -ge -2 ] && [ $((lx + lw / 2 - 640)) -le 2 ] && [ $((ly + lh / 2 - 400)) -ge -2 ] &&
  [ $((ly + lh / 2 - 400)) -le 2 ] || fail "the login dialog is not centred on the screen"
s=$(spread "$shots/login.png" "${lw}x${lh}+$lx+$ly")
awk -v s="$s" 'BEGIN { exit !(s > 0.02) }' || fail "the login dialog is blank ($s)"
# The status line the dialog opens with (no USB key here) shows both its lines.
dark() { convert "$1" -crop "$2" +repage -fx 'r+g+b<1.2 ? 1 : 0' -format "%[fx:mean*w*h]" info:; }
for half in "186x13+$((lx + 380))+$((ly + 234))" "186x13+$((lx + 380))+$((ly + 247))"; do
  awk -v n="$(dark "$shots/login.png" "$half")" 'BEGIN { exit !(n > 40) }' || fail "a line of the login's status is missing"
done
# Chinese typed into the user field changed what the field shows.
field="120x22+$((lx + 440))+$((ly + 152))"
[ "$(crop "$shots/login.png" "$field")" != "$(crop "$shots/chinese.png" "$field")" ] ||
  fail "typing Chinese changed nothing in the user field"
# The main window covers the screen where the dialog was.
[ "$(convert "$shots/login.png" -format "%#" info:)" != "$(convert "$shots/main.png" -format "%#" info:)" ] ||
  fail "the screen did not change after the login"
# What the pictures show, not only that they differ: the windows by their titles, the dialog's
# blue picture and white field panel, an empty user field that then holds the typed ink, and
# after the login the main window's blue top bar and the function tree's text.
shows() { [ "$(convert "$1" -crop "$2" +repage -format "%[fx:$3 ? 1 : 0]" info: 2>/dev/null)" = 1 ]; }
at() { echo "$1x$2+$((lx + $3))+$((ly + $4))"; }
[ "$(cat "$work/login-title.txt")" = "售票系统登录" ] || fail "the login dialog's title: $(cat "$work/login-title.txt")"
grep -qx "Quintara 票务售票系统" "$work/main-titles.txt" ||
  fail "no main window with the program's title: $(cat "$work/main-titles.txt")"
shows "$shots/login.png" "$(at 200 120 60 120)" "mean.b > 0.5 && mean.r < 0.4" || fail "the login picture is not shown"
shows "$shots/login.png" "$(at 180 20 380 205)" "mean > 0.9" || fail "the field panel is not shown"
shows "$shots/login.png" "$(at 110 16 445 155)" "minima > 0.9" || fail "the user field is not empty at first"
shows "$shots/chinese.png" "$(at 110 16 445 155)" "minima < 0.35" || fail "typing Chinese drew nothing in the user field"
shows "$shots/main.png" 300x30+400+5 "mean.b > 0.5 && mean.r < 0.3" || fail "no top bar after the login"
shows "$shots/main.png" 90x70+45+47 "minima < 0.35 && mean > 0.8" || fail "no function tree after the login"
# The link led to another page: the page area changed.
[ "$(crop "$shots/main.png" 1100x500+170+70)" != "$(crop "$shots/page.png" 1100x500+170+70)" ] ||
  fail "clicking the page's link showed no other page"

# The main window wears its skin: the band across the top, the logo on it, the link icons beside
# the links, and the footer's curves at both ends.
count() { convert "$1" -crop "$2" +repage -fx "$3" -format "%[fx:mean*w*h]" info:; }
white_on_band() { count "$shots/main.png" "$1" 'r>0.85 && g>0.85 && b>0.85 ? 1 : 0'; }
blue() { count "$shots/main.png" "$1" 'b>0.5 && r<0.35 ? 1 : 0'; }
awk -v n="$(blue 400x20+400+5)" 'BEGIN { exit !(n > 7900) }' || fail "no band across the top"
awk -v n="$(white_on_band 200x24+20+10)" 'BEGIN { exit !(n > 150) }' || fail "no logo on the band"
for x in 880 1055 1125 1225; do
  awk -v n="$(white_on_band "16x16+$x+15")" 'BEGIN { exit !(n > 12) }' || fail "no link icon at x = $x"
done
awk -v n="$(blue 60x6+10+782)" 'BEGIN { exit !(n > 340) }' || fail "no footer picture at the left end"
awk -v n="$(blue 60x6+1210+782)" 'BEGIN { exit !(n > 340) }' || fail "no footer picture at the right end"

# Idle, the client paints next to nothing and uses next to no processor time.
read -r ticks paints hz < "$work/idle.txt"
echo "idle for 5 s: $ticks clock ticks of processor time ($hz a second), $paints paints"
[ "$paints" -le 5 ] || fail "the idle client painted $paints times in 5 s"
awk -v t="$ticks" -v hz="$hz" 'BEGIN { exit !(t / hz / 5 < 0.05) }' ||
  fail "the idle client used $ticks ticks in 5 s (more than 5% of a core)"

# The tooltip of a toolbar link came up over it and went when the pointer moved onto the page,
# and the link is no longer underlined.
[ -s "$work/tip-shown" ] || fail "the toolbar link's tooltip did not come up"
[ ! -s "$work/tip-after" ] || fail "the tooltip stayed up after the pointer left its link"
[ "$(crop "$shots/hover.png" 70x24+1065+12)" != "$(crop "$shots/page.png" 70x24+1065+12)" ] ||
  fail "hovering the link did not underline it"
[ "$(crop "$shots/left.png" 70x24+1065+12)" = "$(crop "$shots/page.png" 70x24+1065+12)" ] ||
  fail "the link stayed underlined after the pointer went onto the page"

# With the server stopped, refreshing the page showed the browser's failure page (not a white
# one); with the server back, a refresh showed the page again in the same session.
[ "$(crop "$shots/failed.png" 1100x500+170+70)" != "$(crop "$shots/before-stop.png" 1100x500+170+70)" ] ||
  fail "refreshing with the server stopped changed nothing"
heading=$(count "$shots/failed.png" 1100x200+170+70 'b>0.45 && b<0.75 && r<0.25 && g>0.2 && g<0.45 ? 1 : 0')
words=$(dark "$shots/failed.png" 1100x200+170+70)
awk -v h="$heading" -v w="$words" 'BEGIN { exit !(h > 40 && w > 300) }' ||
  fail "no failure page with the server stopped (heading $heading, text $words)"
[ "$(crop "$shots/back.png" 1100x500+170+70)" = "$(crop "$shots/before-stop.png" 1100x500+170+70)" ] ||
  fail "the page did not come back with the server"

# The search typed into that page went to the server as a post with its fields, and the page
# that answered is shown.
grep -q "^POST .*/order/query.do 200 buyer=张敏 phone=$" "$work/server2.log" ||
  fail "the order search did not reach the server with its fields: $(grep query.do "$work/server2.log" || true)"
[ "$(crop "$shots/back.png" 1100x500+170+70)" != "$(crop "$shots/searched.png" 1100x500+170+70)" ] ||
  fail "the page that answered the search is not shown"

# A middle click on the tab closed it: the page is gone, the tab area shows the background.
s=$(spread "$shots/closed.png" 1100x500+170+70)
awk -v s="$s" 'BEGIN { exit !(s < 0.01) }' || fail "the middle click did not close the tab ($s)"
echo "login on the display passed"
