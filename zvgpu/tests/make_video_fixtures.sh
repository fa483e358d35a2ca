#!/usr/bin/env bash
# Makes the engine's video fixtures with Debian's ffmpeg: raw H.264 and H.265 streams of testsrc2 without
# B-frames (a key frame every 5 pictures), the per-picture MD5 of ffmpeg's own decode, and ffmpeg's RGB
# conversion of the first picture.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)

make_stream() {  # name size frames codec
    local name=$1 size=$2 frames=$3 codec=$4
    local src=(-f lavfi -i "testsrc2=size=${size}:rate=25" -frames:v "$frames" -pix_fmt yuv420p)
    if [[ $codec == h264 ]]; then
        "${ff[@]}" "${src[@]}" -c:v libx264 -preset ultrafast -bf 0 -g 5 -f h264 "$name.h264"
        file=$name.h264
    else
        "${ff[@]}" "${src[@]}" -c:v libx265 -preset ultrafast \
            -x265-params "bframes=0:keyint=5:min-keyint=5:log-level=error" -f hevc "$name.hevc"
        file=$name.hevc
    fi
    "${ff[@]}" -i "$file" -f framemd5 -pix_fmt yuv420p "$name.md5"
}

make_stream h264_720 1280x720 10 h264
make_stream h264_1080 1920x1080 6 h264
make_stream h265_720 1280x720 10 h265
make_stream h265_1080 1920x1080 6 h265
"${ff[@]}" -i h264_720.h264 -frames:v 1 -pix_fmt rgb24 first_720.png

# Seeds of the fuzz targets: small streams behind the codec byte, and voice frames behind the codec code and
# the frame length.
make_stream h264_small 128x72 6 h264
make_stream h265_small 128x72 6 h265
mkdir -p seeds/zvgpu_access_unit_fuzz seeds/zvgpu_voice_frame_fuzz
{ printf '\x00'; cat h264_small.h264; } > seeds/zvgpu_access_unit_fuzz/h264
{ printf '\x01'; cat h265_small.hevc; } > seeds/zvgpu_access_unit_fuzz/h265
voice=(-f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.2" -ac 1)
"${ff[@]}" "${voice[@]}" -c:a pcm_alaw -f alaw voice.alaw
"${ff[@]}" "${voice[@]}" -c:a g726 -b:a 32k -f g726 voice.g726
"${ff[@]}" "${voice[@]}" -c:a adpcm_ima_wav -block_size 256 -f wav voice_ima.wav
{ printf '\x0b\x40\x01'; head -c 1280 voice.alaw; } > seeds/zvgpu_voice_frame_fuzz/g711a
{ printf '\x00\x50\x00'; head -c 320 voice.g726; } > seeds/zvgpu_voice_frame_fuzz/g726
{ printf '\x01\x00\x01'; tail -c 512 voice_ima.wav; } > seeds/zvgpu_voice_frame_fuzz/ima

# Media files for frame-by-frame play: 2 s of 320x240 at 25 pictures a second without B-frames, with an
# 8 kHz mono tone (H.264 in MP4), a 48 kHz stereo tone on the left channel only (H.265 in a file named
# ".MP4"), and 8 kHz PCM in AVI; a file without video; the per-picture MD5 of ffmpeg's decode of each.
pictures=(-f lavfi -i "testsrc2=size=320x240:rate=25:duration=2")
"${ff[@]}" "${pictures[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" \
    -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 10 -c:a aac -ac 1 media_h264.mp4
"${ff[@]}" "${pictures[@]}" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" \
    -filter_complex "[1:a]pan=stereo|c0=c0|c1=0*c0[a]" -map 0:v -map "[a]" -pix_fmt yuv420p -c:v libx265 \
    -preset ultrafast -x265-params "bframes=0:keyint=10:log-level=error" -tag:v hvc1 -c:a aac media_h265.MP4
"${ff[@]}" "${pictures[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" \
    -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 10 -c:a pcm_s16le -ac 1 media_h264.avi
"${ff[@]}" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" -c:a aac media_sound_only.mp4
for media in media_h264.mp4 media_h265.MP4 media_h264.avi; do
    "${ff[@]}" -i "$media" -map 0:v -f framemd5 -pix_fmt yuv420p "$media.md5"
done
