#!/usr/bin/env bash
# Makes the PXN stand-in's fixtures from real streams: make_grec_fixtures.sh <fixture maker> <folder>
set -euo pipefail
maker=$1
out=$2
mkdir -p "$out/seeds"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
packets() { ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 "$1" >"$2"; }

# 4 s at 25 pictures a second, a key frame every second; 4 s of G.711 A-law at 8 kHz.
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 4 -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 -keyint_min 25 \
    -sc_threshold 0 h264.h264
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 4 -pix_fmt yuv420p -c:v libx265 \
    -x265-params log-level=none:bframes=0:keyint=25:min-keyint=25:scenecut=0 hevc.hevc
ff -f lavfi -i sine=f=440:r=8000 -t 4 -c:a pcm_alaw -f alaw audio.alaw
packets h264.h264 h264.packets
packets hevc.hevc hevc.packets

h264=(video=h264.h264 packets=h264.packets)
"$maker" out=h264.grec "${h264[@]}" audio=audio.alaw encoding=3 rate_code=1 data=1 empty=1
"$maker" out=hevc.grec video=hevc.hevc packets=hevc.packets codec=H265 fps=0
"$maker" out=lead.grec "${h264[@]}" lead=7
"$maker" out=damaged.grec "${h264[@]}" damaged=1
"$maker" out=truncated.grec "${h264[@]}" truncate=100

# Small files seed the fuzz target.
head -c 20000 h264.grec >seeds/head.grec
cp damaged.grec seeds/
