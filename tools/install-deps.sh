#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Quiet and quick when everything is already present.
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-multimedia-dev libgl-dev libpng-dev
  portaudio19-dev librtmidi-dev nlohmann-json3-dev zlib1g-dev
  pybind11-dev python3-dev libboost-dev
  gettext sed fonts-font-awesome locales
  googletest libbenchmark-dev libcpp-httplib-dev libssl-dev openssl
  jackd2 libjack-jackd2-dev libasound2-plugins pulseaudio
  xvfb xauth
  qt6-virtualkeyboard-plugin qml6-module-qtquick-virtualkeyboard qml6-module-qtqml-workerscript
  qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-window qml6-module-qtquick-layouts
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
