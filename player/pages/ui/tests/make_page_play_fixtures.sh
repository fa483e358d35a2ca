#!/usr/bin/env bash
# Makes the page's play streams from real encoders: make_page_play_fixtures.sh <folder>
#   grey.h264     10 s at 25 frames per second, a key frame every second; every picture is one grey whose level
#                 tells the second of the stream: Y = 16 + 24 × (second mod 10)
#   grey.packets  ffprobe's packets of it, as "size,pos,flags" lines
#   clip.mp4      2 s of blue (RGB 16,64,192) in an MP4 file, for the media player
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i color=c=black:s=320x240:r=25 -t 10 \
    -vf "format=yuv420p,geq=lum='16+24*mod(floor(N/25)\,10)':cb=128:cr=128" \
    -c:v libx264 -bf 0 -g 25 -keyint_min 25 -sc_threshold 0 -f h264 grey.h264
ffprobe -v error -show_entries packet=size,pos,flags -of csv=p=0 grey.h264 >grey.packets
ff -f lavfi -i color=c=0x1040C0:s=320x240:r=25 -t 2 -pix_fmt yuv420p -c:v libx264 clip.mp4
