#!/usr/bin/env bash
# The main job's pieces: laying out the install folder again keeps the operator's server settings,
# and a server port that another program holds stops the job with a word instead of starting the
# client against it.
# Usage: main_job_test.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
work="$(mktemp -d)"
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  [ -f "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

bash "$here/lay-out-install.sh" "$build" "$work/install"
sed -i 's#<codepage>GBK</codepage>#<codepage>UTF-8</codepage>#' "$work/install/ServerSetting.xml"
bash "$here/lay-out-install.sh" "$build" "$work/install"
grep -q "<codepage>UTF-8</codepage>" "$work/install/ServerSetting.xml" || fail "laying out again lost the settings"
[ -x "$work/install/Quintara.exe" ] || fail "no client in the install folder"

# A port held by another program: the job's start of the server says so and fails.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(60)
' > "$work/port" &
holder=$!
for i in $(seq 1 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
mkdir -p "$work/data"
cp "$work/install/server/demo-data.ini" "$work/data/"
if bash "$here/start-server.sh" "$work/install/server/quintara-server" "$port" "$work/data" "$work/taken.log" 2> "$work/said"; then
  fail "the server was taken as started on a port another program holds"
fi
grep -q "cannot listen on port $port" "$work/said" || fail "the job did not say why: $(cat "$work/said")"
# A free port: it starts, and its process id comes back once it listens.
bash "$here/start-server.sh" "$work/install/server/quintara-server" 0 "$work/data" "$work/free.log" > "$work/server.pid"
kill -0 "$(cat "$work/server.pid")" || fail "no server process"
grep -q "^listening on" "$work/free.log" || fail "the server was not listening yet"
echo "main job pieces passed"
