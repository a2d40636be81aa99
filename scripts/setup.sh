#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing
# need, when any is missing; through sudo when not root.
set -eu

packages=(cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev libgtest-dev
          libx11-dev xvfb xauth xdotool imagemagick fonts-dejavu-core
          openbox x11-utils dpkg-dev file desktop-file-utils appstream
          dbus at-spi2-core python3-pyatspi libfuse3-dev fuse3
          fonts-urw-base35 fonts-freefont-ttf fonts-wqy-microhei fonts-lohit-deva
          fonts-tlwg-loma fonts-noto-color-emoji "$@")

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
