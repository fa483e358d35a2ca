#!/usr/bin/env bash
# Writes the algorithm-server frame fuzz target's seeds, frames written byte by byte with printf:
#   make_alg_frame_fuzz_seeds.sh <seed folder>
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"

# frame <type> <body>: the 12-byte big-endian header (type, body length, 0) and the body.
frame() {
    local length=${#2}
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length >> 24 & 255)) $((length >> 16 & 255)) $((length >> 8 & 255)) $((length & 255)))"
    printf '\x00\x00\x00\x00%s' "$2"
}

frame 50000 0 > "$out/register"
{ frame 0 ""; frame 50003 '$GPSSIMUSPEED,60;dev1'; frame 4294967295 ""; } > "$out/keep-alive-and-speed"
{ frame 50001 'dev1,a.krd,1,1700000000,1700000060'; frame 7 'x'; } > "$out/played"
{ frame 50000 0; printf '\x00\x00\xc3\x51\x01\x00\x00\x01\x00\x00\x00\x00'; } > "$out/too-long"
