#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev zlib1g-dev libxml2-dev libcpp-httplib-dev
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei fonts-arphic-uming libjpeg62-turbo-dev
  libsqlite3-dev sqlite3 libssl-dev uuid-dev
  openssl
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev xvfb xauth xdotool imagemagick
  unixodbc-dev odbc-postgresql postgresql libxlsxwriter-dev
  libtiff-dev poppler-utils unrtf python3-openpyxl
  clang libclang-rt-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
