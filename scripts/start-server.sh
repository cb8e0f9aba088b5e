#!/usr/bin/env bash
# Starts the stand-in ticketing server in the background and waits until it listens; prints its
# process id. When it cannot listen (another program holds the port) it says so and exits with 1.
# Usage: start-server.sh <quintara-server> <port> <data folder> <log file>
set -euo pipefail
server="$1" port="$2" data="$3" log="$4"
"$server" --port "$port" --data "$data" > "$log" 2>&1 &
pid=$!
for i in $(seq 1 100); do
  if grep -q "^listening on" "$log"; then
    echo "$pid"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log" >&2
    echo "The stand-in server cannot listen on port $port: another program holds it. Stop that" \
         "program, or choose another port with QUINTARA_PORT=<port> bash scripts/run.sh." >&2
    exit 1
  fi
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
cat "$log" >&2
echo "The stand-in server did not start listening on port $port." >&2
exit 1
