#!/usr/bin/env bash
# Installs what is needed, builds, lays out an install folder, starts the stand-in ticketing
# server on loopback and then the launcher (Tixaro.exe), which starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
prefix="${QUINTARA_INSTALL:-$PWD/out/install}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build -j"$jobs"
cmake --install build >/dev/null

server="$prefix/server/quintara-server"
launcher="$prefix/Tixaro.exe"
port="${QUINTARA_PORT:-18080}"
if [ ! -x "$server" ] || [ ! -x "$launcher" ]; then
  echo "The stand-in server or the launcher is not built yet; built what exists in build/." >&2
  exit 0
fi

# The installed settings name the demo server's default address; follow another port.
sed -i "s#http://127.0.0.1:18080/boxoffice#http://127.0.0.1:$port/boxoffice#g" "$prefix/ServerSetting.xml"
"$server" --port "$port" --data "$prefix/server" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
sleep 1
echo "Stand-in ticketing server on http://127.0.0.1:$port/boxoffice (demo operators: see docs/server.md)"
cd "$prefix"
if [ -n "${DISPLAY:-}" ]; then
  "$launcher"
else
  # No screen here: the windows open on a virtual one (xvfb-run), where nobody can see them.
  echo "DISPLAY is not set: running the client on a virtual display; set DISPLAY to see it." >&2
  xvfb-run -a -s "-screen 0 1366x768x24" "$launcher"
fi
echo "The launcher has started the client (Quintara.exe). Press Ctrl+C to stop the server."
wait "$server_pid"
