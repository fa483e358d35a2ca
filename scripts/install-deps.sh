#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the player needs.
# Packages already present are skipped; the package lists are refreshed once, only when
# something is missing.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config git
    # tests, fuzzing and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth openssl
    # a window manager on a test's own X server, and a look at its root window
    openbox x11-utils
    # a recorder's FAT card made from an image and mounted through FUSE, and a locale with a decimal comma
    dosfstools mtools fusefat locales
    # judges of exported tables and workbooks
    python3 libxml2-utils
    # media
    ffmpeg libavcodec-dev libavformat-dev libavutil-dev libavfilter-dev libavdevice-dev
    libswscale-dev libswresample-dev libsdl2-dev libsdl2-ttf-dev libx11-dev libxcb-shm0-dev libxtst-dev fonts-wqy-zenhei
    # crypto and logging
    libcrypto++-dev libssl-dev libgoogle-glog-dev
    # user interface
    qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-urw-base35 qt6-translations-l10n
    # maps: the browser map's pages, the drawn map's geosets, and a JSON reader for the page-call tests
    qt6-webengine-dev libgdal-dev gdal-bin libjson-c-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The storage pane's tests show numbers under a German locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
