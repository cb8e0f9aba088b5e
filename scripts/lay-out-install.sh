#!/usr/bin/env bash
# Lays out the install folder from a build folder (cmake --install), keeping the operator's
# ServerSetting.xml (the server chosen in the login's list) when the folder has one already.
# Usage: lay-out-install.sh <build folder> <install folder>
set -euo pipefail
build="$1"
prefix="$2"
settings="$prefix/ServerSetting.xml"
kept=""
if [ -f "$settings" ]; then
  kept="$(mktemp)"
  cp "$settings" "$kept"
fi
cmake --install "$build" --prefix "$prefix" >/dev/null
if [ -n "$kept" ]; then
  mv "$kept" "$settings"
fi
