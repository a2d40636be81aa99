#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing
# need, when any is missing; through sudo when not root.
set -eu

packages=(cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev libgtest-dev
          libx11-dev xvfb xauth xdotool imagemagick fonts-dejavu-core
          openbox x11-utils dpkg-dev file desktop-file-utils appstream lintian
          dbus at-spi2-core python3-pyatspi orca speech-dispatcher
          speech-dispatcher-espeak-ng libfuse3-dev fuse3
          fonts-urw-base35 fonts-freefont-ttf fonts-wqy-microhei fonts-lohit-deva
          fonts-tlwg-loma fonts-noto-color-emoji
          sway grim libwayland-dev libxkbcommon-dev gdb "$@")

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

# apt-get, but while another package manager holds its locks (an update
# running in the background, another install) it waits for them, up to
# VORLUND_APT_WAIT seconds, and says so, instead of failing the run.
apt_get() {
    local log waited=0 limit=${VORLUND_APT_WAIT:-300}
    log=$(mktemp)
    while :; do
        if $sudo apt-get "$@" > "$log" 2>&1; then
            cat "$log"; rm -f "$log"
            return 0
        fi
        if grep -q 'Could not get lock\|Unable to lock\|Unable to acquire' "$log" &&
           [ "$waited" -lt "$limit" ]; then
            [ "$waited" -eq 0 ] &&
                echo "Another package manager holds the lock ($(grep -m1 -o 'held by process .*' "$log" || echo busy)): waiting for it, up to $limit s"
            sleep 5
            waited=$((waited + 5))
            continue
        fi
        cat "$log" >&2; rm -f "$log"
        return 1
    done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
