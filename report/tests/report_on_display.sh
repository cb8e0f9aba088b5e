#!/usr/bin/env bash
# The report control in the scripting host on a virtual X display, operated as a person would:
# the host previews a 50-row report; the preview shows page 1, the next page comes with Page Down,
# the print button opens the print dialog and Enter prints (a PDF in the print folder); the
# designer shows the template's bands; an export with its options dialog shows the dialog. Every
# window is photographed from the X server.
# Usage: report_on_display.sh <regsvr32> <Prentolo.so> <prentolo_host> <template> <folder for the screenshots>
set -euo pipefail
regsvr32="$1" library="$2" host="$3" template="$4" shots="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$shots" "$work/home" "$work/printed"
export WINLAYER_HOME="$work/home" WINLAYER_PRINT_FOLDER="$work/printed" NO_AT_BRIDGE=1
"$regsvr32" /s "$library"
sqlite3 "$work/shows.db" "create table sales(id integer primary key, title text, venue text, seats integer, price real);"
for i in $(seq 1 50); do echo "insert into sales values($i, '茶馆第${i}场', '北京人民艺术剧院', $((100 + i)), $((80 + i)).5);"; done |
  sqlite3 "$work/shows.db"
cat > "$work/script.txt" <<SCRIPT
new ctl PrentoloControl.Prentolo
call ctl.AddConnectionStr "Provider=SQLite;Data Source=$work/shows.db"
call ctl.AddSqlCommand "select id, title, venue, seats, price from sales order by id"
call ctl.PrintReport "$template"
call ctl.DesignReport "$template"
call ctl.ExportFile "$template" "$work/export.pdf" "PDF" 1
get ctl.Caption
SCRIPT

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  work="$1" shots="$2" host="$3"
  "$host" "$work/script.txt" > "$work/host.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  wait_for() {  # a window by its exact title
    for i in $(seq 1 100); do
      w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
      [ -n "$w" ] && { echo "$w"; return 0; }
      sleep 0.1
    done
    echo "no window \"$1\"" >&2
    return 1
  }
  shot() { import -window root "$shots/$1.png"; }
  preview=$(wait_for "预览")
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$preview")"
  echo "$X $Y $WIDTH $HEIGHT" > "$work/preview-geometry"
  shot report-preview-page1
  xdotool key Next
  sleep 0.5
  shot report-preview-page2
  xdotool mousemove $((X + 40)) $((Y + 16)) click 1
  wait_for "打印" > /dev/null
  sleep 0.3
  shot report-print-dialog
  xdotool key Return
  for i in $(seq 1 50); do ls "$work/printed"/*.pdf > /dev/null 2>&1 && break; sleep 0.1; done
  xdotool key Escape
  wait_for "报表设计 - .*" > /dev/null
  sleep 0.5
  shot report-designer
  xdotool key Escape
  wait_for "导出 PDF" > /dev/null
  sleep 0.3
  shot report-export-dialog
  xdotool key Return
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { echo "the host did not end"; exit 1; }
  wait $pid
' report-test "$work" "$shots" "$host"

fail() { echo "$*"; cat "$work/host.log"; exit 1; }
crop() { convert "$1" -crop "$2" +repage -format "%#" info:; }
ink() { convert "$1" -crop "$2" +repage -fx 'r+g+b<1.5 ? 1 : 0' -format "%[fx:mean*w*h]" info:; }
grep -q "ok ctl.PrintReport" "$work/host.log" && grep -q "ctl.Caption = T" "$work/host.log" || fail "the host's calls failed"
read -r px py pw ph < "$work/preview-geometry"
# The preview opened centred on the screen and shows a page with text; the next page differs.
[ $((px + pw / 2 - 640)) -ge -2 ] && [ $((px + pw / 2 - 640)) -le 2 ] || fail "the preview is not centred ($px, $pw)"
page="$((pw - 20))x$((ph - 60))+$((px + 10))+$((py + 40))"
awk -v n="$(ink "$shots/report-preview-page1.png" "$page")" 'BEGIN { exit !(n > 2000) }' || fail "page 1 shows no text"
[ "$(crop "$shots/report-preview-page1.png" "$page")" != "$(crop "$shots/report-preview-page2.png" "$page")" ] ||
  fail "Page Down did not show the next page"
# The print dialog and the export dialog were on the screen with their texts and buttons.
for dialog in report-print-dialog report-export-dialog; do
  awk -v n="$(ink "$shots/$dialog.png" 360x240+460+280)" 'BEGIN { exit !(n > 300) }' || fail "$dialog shows nothing"
done
# The print went to a PDF of the report's two pages; the export wrote its file.
printed=$(ls "$work/printed"/*.pdf | head -1)
[ "$(pdfinfo "$printed" | sed -n "s/^Pages: *//p")" = 2 ] || fail "the printed PDF does not hold the two pages"
pdftotext "$printed" - | grep -q "茶馆第50场" || fail "the printed PDF lacks the last row"
[ -s "$work/export.pdf" ] || fail "the export wrote no file"
# The designer shows the template's bands with their expressions, not the data.
awk -v n="$(ink "$shots/report-designer.png" 900x600+190+120)" 'BEGIN { exit !(n > 300) }' || fail "the designer shows nothing"
echo "report control on the display passed"
