#!/usr/bin/env bash
# Makes the writer's own voice fixture with ffmpeg: the voice fixtures' two tones recorded at 16 kHz as raw
# A-law, with ffmpeg's decode of it as the reference.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
ff=(ffmpeg -hide_banner -loglevel error -y)

"${ff[@]}" -f lavfi -i "aevalsrc=0.45*sin(2*PI*440*t)+0.3*sin(2*PI*1230*t):s=16000:d=1" -ac 1 \
    -c:a pcm_alaw -f alaw alaw16k.bin
"${ff[@]}" -f alaw -ar 16000 -ac 1 -i alaw16k.bin -f s16le alaw16k.ref.pcm
