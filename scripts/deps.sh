#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the data set need; only what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache git mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libstb-dev
  nettle-dev zlib1g-dev libdeflate-dev libssl-dev
  unifont xvfb xauth xdotool
  libdbus-1-dev dbus-daemon
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
