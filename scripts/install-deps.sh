#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Corvantis Lite need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev zlib1g-dev qt6-image-formats-plugins
  libqt6sql6-psql libpq-dev postgresql
  libxlsxwriter-dev
  postgresql libqt6sql6-psql
  qt6-tools-dev qt6-documentation-tools
  fonts-dejavu-core
  poppler-utils python3-openpyxl unzip libreoffice-calc-nogui xvfb xauth openbox xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
