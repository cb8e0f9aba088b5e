#!/usr/bin/env bash
# Lays out the install folder with cmake --install and runs the skin test against it.
# Usage: skin_installed.sh <build folder> <client_skin_tests>
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/install" >/dev/null
QUINTARA_INSTALLED="$work/install" "$2"
