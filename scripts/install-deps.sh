#!/usr/bin/env bash
# Installs what Kovrel needs to build, run and test on Debian 12. Quick when all is there.
set -euo pipefail
# fonts-dejavu-core: the default font, which the main window's caption sizes are chosen to fit.
packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  ninja-build googletest libgtest-dev xvfb xauth x11-utils xdotool libx11-dev openbox
  fonts-dejavu-core)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
run_as_root=()
[ "$(id -u)" -eq 0 ] || run_as_root=(sudo)
"${run_as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${run_as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
