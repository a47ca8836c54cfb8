#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Does nothing when they are all there already.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev
  postgresql
  libzip-dev libpugixml-dev libpq-dev
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei fonts-dejavu-core qt6-translations-l10n xdg-utils
  help2man groff-base dpkg-dev desktop-file-utils
  python3-openpyxl poppler-utils
  mdbtools
  libzint-dev zbar-tools poppler-utils
  clang libclang-rt-14-dev clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
