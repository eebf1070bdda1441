#!/usr/bin/env bash
# Installs from Debian's packages what the program needs to be built and run, and, unless the
# first argument is "run", what its tests, fuzzing and format check need too; installs nothing
# twice.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-webengine-dev qt6-image-formats-plugins
  libgl-dev libpugixml-dev libicu-dev libcurl4-openssl-dev
  qt6-qpa-plugins fonts-dejavu-core
)
if [ "${1:-}" != "run" ]; then
  packages+=(
    libgtest-dev libxcb1-dev python3 python3-pyftpdlib curl php-cli openssl
    xvfb clang libclang-rt-14-dev clang-format desktop-file-utils qt6-tools-private-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
