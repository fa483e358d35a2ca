#!/usr/bin/env bash
# Makes the play tests' streams from real encoders, with ffprobe's packet list of each video stream:
# make_play_fixtures.sh <folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
packets() { ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 "$1" >"$2"; }

# 2 s at 25 frames per second, a key frame every second.
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 2 -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 -keyint_min 25 \
    -sc_threshold 0 h264.h264
ff -f lavfi -i testsrc2=s=320x240:r=25 -t 2 -pix_fmt yuv420p -c:v libx265 \
    -x265-params log-level=none:bframes=0:keyint=25:min-keyint=25:scenecut=0 hevc.hevc
ff -f lavfi -i sine=f=440:r=8000 -t 2 -c:a pcm_alaw -f alaw audio.alaw
packets h264.h264 h264.packets
packets hevc.hevc hevc.packets

# 1 s of 1280x720 at 25 frames per second, for the info bar and the snapshots at a recorder's size.
ff -f lavfi -i testsrc2=s=1280x720:r=25 -t 1 -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 -keyint_min 25 \
    -sc_threshold 0 -f h264 h264hd.h264hd
packets h264hd.h264hd h264hd.packets

# 6 s of a 1 kHz tone in G.711 A-law at 8 kHz, for the voice played through the sound device.
ff -f lavfi -i sine=f=1000:r=8000 -t 6 -c:a pcm_alaw -f alaw tone.alaw

# The export tests' evidence: 760 s of 160x120 pictures at 2 a second with a key frame every 5 s, each
# showing its number in 4 x 4 blocks (bit b at row b / 4, column b % 4; bits 12 to 15 show 1, 0, 1, 0),
# with the parameter sets before every key frame; and G.711 A-law voice, silent but for a click at every key
# frame, 20, 40, 60 or 80 ms long by the key frame's number (from 0 every 5 s) modulo 4.
ff -f lavfi -i "color=c=black:s=4x4:r=2:d=760,format=gray,geq=lum='if(lt(Y*4+X\,12)\,if(mod(floor(N/pow(2\,Y*4+X))\,2)\,235\,16)\,if(mod(Y*4+X\,2)\,16\,235))'" \
    -vf scale=160:120:flags=neighbor,format=yuv420p -c:v libx264 -bf 0 -g 10 -keyint_min 10 -sc_threshold 0 \
    -x264-params repeat-headers=1 -f h264 evidence.evidence
packets evidence.evidence evidence.packets
ff -f lavfi -i "aevalsrc='if(lt(mod(t\,5)\,0.02*(1+mod(floor(t/5)\,4)))\,0.8*sin(2*PI*1000*t)\,0)':s=8000:d=760" \
    -c:a pcm_alaw -f alaw evidence.alaw
