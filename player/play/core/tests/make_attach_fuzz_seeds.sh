#!/usr/bin/env bash
# Writes the attach record fuzz target's seeds, records written byte by byte with printf:
#   make_attach_fuzz_seeds.sh <seed folder>
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
# time, status, latitude, longitude, speed, height, azimuth, alarm and state signs: 27 bytes.
head='\x00\xf1\x53\x65\x01\x40\x0f\x5e\x02\xc0\x3f\xe6\x06\x3c\x00\x32\x00\x5a\x00\x01\x00\x00\x00\x02\x00\x00\x00'
{ printf "$head"; printf 'SPEEDING'; printf 'DOOR\0\0\0\0'; head -c 32 /dev/zero; } >"$out/short-75"
{ printf "$head"; printf 'overspeed\0\0\0\0\0\0\0'; printf 'sixteen-bytes-xx'; head -c 160 /dev/zero; } >"$out/long-219"
printf "$head" >"$out/head-only"
