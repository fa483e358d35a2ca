#!/usr/bin/env bash
# Makes the media files the file player's tests play, with Debian's ffmpeg from lavfi sources, and what
# ffprobe and ffmpeg say of them.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)
video=(-f lavfi -i "testsrc2=size=320x240:rate=25")
tone=(-f lavfi -i "sine=frequency=440:sample_rate=48000")

# H.264 + AAC in MP4, 4 s, a key frame every 25 pictures, starting 1.4 s into the media's time line.
"${ff[@]}" "${video[@]}" "${tone[@]}" -t 4 -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 25 \
    -c:a aac -ac 2 -output_ts_offset 1.4 mp4_h264_aac.mp4
# Motion JPEG + PCM in AVI: full-range 4:2:2 pictures, which have no SDL texture format of their own.
"${ff[@]}" "${video[@]}" "${tone[@]}" -t 3 -c:v mjpeg -q:v 3 -c:a pcm_s16le avi_mjpeg_pcm.avi
# Sound only: stereo 16-bit PCM in WAV, a tone that changes so that every sample tells where it is.
"${ff[@]}" -f lavfi -i "aevalsrc=0.6*sin(2*PI*(220+200*t)*t)|0.4*sin(2*PI*330*t):s=48000:d=3" \
    -c:a pcm_s16le audio_only.wav
# Picture only, 30 s so that seeks have room, a key frame every second.
"${ff[@]}" -f lavfi -i "testsrc2=size=320x240:rate=25" -t 30 -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
    -bf 0 -g 25 video_only.mp4
# The same pictures in MPEG-TS, a format whose timestamps may jump: it seeks by bytes.
"${ff[@]}" -i video_only.mp4 -t 3 -c copy video_only.ts
# Variable frame rate: pictures 40 ms and 120 ms apart in turn.
"${ff[@]}" -f lavfi -i "testsrc2=size=320x240:rate=25" -t 4 -vf "select='not(eq(mod(n,4),1)+eq(mod(n,4),2))'" \
    -fps_mode vfr -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 variable_rate.mkv
# An elementary stream: no duration, byte seeks.
"${ff[@]}" -f lavfi -i "testsrc2=size=320x240:rate=25" -t 8 -pix_fmt yuv420p -c:v libx264 -preset ultrafast \
    -bf 0 -g 25 -f h264 elementary.h264
# Not media at all.
head -c 65536 /dev/urandom > not_media.bin
# ffmpeg's own decode of the sound-only file, for the sound output's comparison.
"${ff[@]}" -i audio_only.wav -f s16le -ac 2 -ar 48000 audio_only.s16
