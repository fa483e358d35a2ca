#!/usr/bin/env bash
# Makes the page's play streams from real encoders: make_page_play_fixtures.sh <folder>
#   clip.mp4      2 s of blue (RGB 16,64,192) in an MP4 file, for the media player
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i color=c=0x1040C0:s=320x240:r=25 -t 2 -pix_fmt yuv420p -c:v libx264 clip.mp4
