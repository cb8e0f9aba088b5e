#!/usr/bin/env bash
# Runs a layer program on a virtual X display and operates it as a person would: looks at it,
# clicks it, types into it (Chinese through the key symbols), closes it from the window manager.
set -euo pipefail
program="$1"
close_request="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/install-deps.sh installs it)"; exit 1; }

export NO_AT_BRIDGE=1  # no accessibility bus on the virtual display
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  "$0" > "$1/result.txt" &
  pid=$!
  for i in $(seq 1 100); do
    win=$(xdotool search --name "显示测试" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window appeared"; kill $pid; exit 1; }
  sleep 0.5
  import -window root "$1/before.png"
  xdotool mousemove --window "$win" 100 150 click 1
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool type --delay 80 "ab票"
  xdotool key --delay 50 Return
  sleep 0.5
  import -window root "$1/after.png"
  "$2" "$win"
  for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { echo "program did not end"; kill $pid; exit 1; }
  wait $pid
' "$program" "$out" "$close_request"

cat "$out/result.txt"
# Closed through the window's own path: SC_CLOSE, then WM_CLOSE, each once.
grep -q "typed=ab票<enter> clicks=1 sysclose=1 close=1" "$out/result.txt"
# The red band of the window must be on the screen, and the typed text must have changed the picture.
red=$(convert "$out/before.png" -crop 300x40+60+60 +repage -format "%[fx:mean.r>0.6 && mean.g<0.3 ? 1 : 0]" info: 2>/dev/null || echo 0)
[ "$red" = "1" ] || { echo "the window's red band is not on the screen"; exit 1; }
diff=$(compare -metric AE "$out/before.png" "$out/after.png" null: 2>&1 || true)
[ "${diff%% *}" != "0" ] || { echo "typing did not change the window"; exit 1; }
mkdir -p "${DISPLAY_TEST_KEEP:-/tmp}" && cp "$out/after.png" "${DISPLAY_TEST_KEEP:-/tmp}/display-smoke.png"
echo "display test passed"
