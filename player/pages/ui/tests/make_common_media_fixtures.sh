#!/usr/bin/env bash
# Makes media files of other kinds than record files, by ffmpeg: make_common_media_fixtures.sh <folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
video() { echo -f lavfi -i "testsrc2=s=$1:r=25"; }
sound() { echo -f lavfi -i "sine=f=440:r=44100"; }
x264() { echo -pix_fmt yuv420p -c:v libx264 -preset ultrafast -g 25; }

# MP4 with H.264 and AAC: 3 s at 640x360, and 20 s at 1280x720 for pausing and stopping in the middle.
ff $(video 640x360) $(sound) -t 3 $(x264) -c:a aac clip.mp4
ff $(video 1280x720) $(sound) -t 20 $(x264) -c:a aac long.mp4
# AVI without sound, 2 s at 320x240.
ff $(video 320x240) -t 2 $(x264) clip.avi
# An elementary stream: no container, no duration.
ff $(video 320x240) -t 1 $(x264) -f h264 stream.h264
# A file with a media name that holds no media.
printf 'not a media file\n%.0s' {1..64} >nomedia.mp4
