#!/usr/bin/env bash
# Makes the combiner's input files with Debian's ffmpeg: one solid colour per channel in different sizes, and
# moving pictures (testsrc2) with and without B-frames, at 25 and 15 pictures a second.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)

colour() {  # name colour size rate frames
    "${ff[@]}" -f lavfi -i "color=c=$2:s=$3:r=$4" -frames:v "$5" -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
        -bf 0 "$1.mp4"
}
moving() {  # name size rate frames b-frames
    "${ff[@]}" -f lavfi -i "testsrc2=s=$2:r=$3" -frames:v "$4" -pix_fmt yuv420p -c:v libx264 -preset medium \
        -bf "$5" "$1.mp4"
}

colour red red 640x480 25 25
colour green green 320x240 25 25
colour blue blue 800x600 25 25
colour yellow yellow 1280x720 25 25
colour red15 red 320x240 15 30
colour blue15 blue 640x360 15 30
moving moving_b 320x240 25 50 3
moving moving_nob 640x360 25 50 0

# A raw H.264 stream whose size is no multiple of 16: its last picture is repeated, padded to 1280 x 720.
"${ff[@]}" -f lavfi -i "color=c=red:s=1278x718:r=25" -frames:v 3 -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
    -bf 0 -f h264 odd_red.h264
