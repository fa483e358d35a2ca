#!/usr/bin/env bash
# Encodes the voice fixtures with ffmpeg: one second of a two-tone signal at 8 kHz mono in every voice
# codec, each with ffmpeg's own decode of the whole stream as the reference.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)

"${ff[@]}" -f lavfi -i "aevalsrc=0.45*sin(2*PI*440*t)+0.3*sin(2*PI*1230*t):s=8000:d=1" -ac 1 -f s16le source.pcm
src=(-f s16le -ar 8000 -ac 1 -i source.pcm)

for law in alaw mulaw; do
    "${ff[@]}" "${src[@]}" -c:a pcm_$law -f $law $law.bin
    "${ff[@]}" -f $law -ar 8000 -ac 1 -i $law.bin -f s16le $law.ref.pcm
done

for rate in 16 24 32 40; do
    code_size=$((rate / 8))
    for packing in g726 g726le; do
        "${ff[@]}" "${src[@]}" -c:a $packing -b:a ${rate}k -f $packing ${packing}_$rate.bin
        "${ff[@]}" -f $packing -code_size $code_size -sample_rate 8000 -i ${packing}_$rate.bin \
            -f s16le ${packing}_$rate.ref.pcm
    done
done

"${ff[@]}" "${src[@]}" -c:a adpcm_ima_wav -block_size 256 ima.wav
"${ff[@]}" -i ima.wav -f s16le ima.ref.pcm
