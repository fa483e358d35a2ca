#!/usr/bin/env bash
# Makes the container library's test fixtures from real streams: make_fixtures.sh <fixture maker> <folder>
set -euo pipefail
maker=$1
out=$2
mkdir -p "$out/picsize"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
packets() { ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 "$1" >"$2"; }
x264=(-c:v libx264 -bf 0 -g 25 -keyint_min 25 -sc_threshold 0)
x265=(-c:v libx265 -x265-params log-level=none:bframes=0:keyint=25:min-keyint=25:scenecut=0)

# Streams for the containers: 4 s at 25 frames per second, a key frame every second.
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 4 -pix_fmt yuv420p "${x264[@]}" h264.h264
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 4 -pix_fmt yuv420p "${x265[@]}" hevc.hevc
ff -f lavfi -i sine=f=440:r=8000 -t 4 -c:a pcm_mulaw -f mulaw audio.ulaw
packets h264.h264 h264.packets
packets hevc.hevc hevc.packets

common=(audio=audio.ulaw audio_frame=320 attach_ms=500)
"$maker" stream out=h264.krd video=h264.h264 packets=h264.packets "${common[@]}" per_segment=40
"$maker" stream out=h264_old.krd video=h264.h264 packets=h264.packets "${common[@]}" per_segment=30 layout=old
"$maker" stream out=hevc.krd video=hevc.hevc packets=hevc.packets codec=H265 "${common[@]}" per_segment=60
"$maker" stream out=h264_enc.krd video=h264.h264 packets=h264.packets "${common[@]}" per_segment=40 encipher=1
"$maker" stream out=h264_zven.krd video=h264.h264 packets=h264.packets per_segment=50 zven=1
"$maker" stream out=multi.bin video=h264.h264 packets=h264.packets "${common[@]}" per_segment=35 containers=3

# Small containers and key frames seed the fuzz target.
mkdir -p seeds
"$maker" stream out=seeds/small.krd video=h264.h264 packets=h264.packets "${common[@]}" per_segment=4 frames=12
"$maker" stream out=seeds/small_old.krd video=hevc.hevc packets=hevc.packets codec=H265 layout=old per_segment=3 \
    frames=7 encipher=1
"$maker" stream out=seeds/small_enc.krd video=h264.h264 packets=h264.packets "${common[@]}" per_segment=5 frames=10 \
    encipher=1
rm -f seeds/*.manifest
head -c -1000 seeds/small.krd >seeds/small_cut.krd
# The second audio entry of the first segment claims a sample of 1,073,742,709 bytes (0x40000375): nothing
# may size a buffer by it.
cp seeds/small.krd seeds/small_huge_sample.krd
printf '\x75\x03\x00\x40' | dd of=seeds/small_huge_sample.krd bs=1 seek=$((2048 + 512 + 84480 + 24 + 4)) \
    conv=notrunc status=none

# One key frame each for the picture size, with FFmpeg's own reading of its parameter sets.
size_case() {
    local name=$1
    shift
    ff "$@" -frames:v 1 "picsize/$name"
    ffmpeg -hide_banner -i "picsize/$name" -c copy -bsf:v trace_headers -f null - 2>"picsize/$name.trace" || true
}
size_case baseline_176x144.h264 -f lavfi -i testsrc2=s=176x144 -pix_fmt yuv420p -c:v libx264 -profile:v baseline
size_case main_640x360.h264 -f lavfi -i testsrc2=s=640x360 -pix_fmt yuv420p -c:v libx264 -profile:v main
size_case high_1920x1080.h264 -f lavfi -i testsrc2=s=1920x1080 -pix_fmt yuv420p -c:v libx264 -profile:v high
size_case high444_352x288.h264 -f lavfi -i testsrc2=s=352x288 -pix_fmt yuv444p -c:v libx264 -profile:v high444
size_case high_1280x720.h264 -f lavfi -i testsrc2=s=1280x720 -pix_fmt yuv420p -c:v libx264
size_case interlaced_720x576.h264 -f lavfi -i testsrc2=s=720x576 -pix_fmt yuv420p -c:v libx264 -flags +ildct+ilme \
    -x264-params interlaced=1
size_case hevc8_416x240.hevc -f lavfi -i testsrc2=s=416x240 -pix_fmt yuv420p -c:v libx265 -x265-params log-level=none
size_case hevc10_1280x720.hevc -f lavfi -i testsrc2=s=1280x720 -pix_fmt yuv420p10le -c:v libx265 \
    -x265-params log-level=none
size_case hevc8_1920x1080.hevc -f lavfi -i testsrc2=s=1920x1080 -pix_fmt yuv420p -c:v libx265 \
    -x265-params log-level=none
cp picsize/main_640x360.h264 picsize/hevc8_416x240.hevc seeds/
