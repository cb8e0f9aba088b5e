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
# The operator's server choices (ServerSetting.xml) survive laying out the folder again.
bash scripts/lay-out-install.sh build "$prefix"

server="$prefix/server/quintara-server"
launcher="$prefix/Tixaro.exe"
port="${QUINTARA_PORT:-18080}"
if [ ! -x "$server" ] || [ ! -x "$launcher" ]; then
  echo "The stand-in server or the launcher is not built yet; built what exists in build/." >&2
  exit 0
fi

# The installed settings name the demo server's default address; follow another port.
sed -i "s#http://127.0.0.1:18080/boxoffice#http://127.0.0.1:$port/boxoffice#g" "$prefix/ServerSetting.xml"
log="$prefix/server/quintara-server.log"
# The launcher starts only once the server listens; a port that is taken stops the job here.
server_pid=$(bash scripts/start-server.sh "$server" "$port" "$prefix/server" "$log")
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
echo "Stand-in ticketing server on http://127.0.0.1:$port/boxoffice (demo operators: see docs/server.md;" \
     "its output goes to $log)"
# The ticket printing controls are registered by their own set-up, as their vendor ships them.
"$prefix/ticketprint/setup.sh"
cd "$prefix"
if [ -n "${DISPLAY:-}" ]; then
  "$launcher"
else
  # No screen here: the windows open on a virtual one (xvfb-run), where nobody can see them.
  echo "DISPLAY is not set: running the client on a virtual display; set DISPLAY to see it." >&2
  xvfb-run -a -s "-screen 0 1366x768x24" "$launcher"
fi
echo "The launcher has started the client (Quintara.exe). Press Ctrl+C to stop the server."
# The server runs until Ctrl+C (it was started by start-server.sh, so it is no child to wait for).
while kill -0 "$server_pid" 2>/dev/null; do sleep 1; done
