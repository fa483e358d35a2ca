#!/usr/bin/env bash
# Writes the mount table fuzz target's seeds: this machine's mount table and lines with the kernel's escapes.
#   make_mount_table_fuzz_seeds.sh <seed folder>
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
head -c 8192 /proc/self/mountinfo >"$out/this-machine"
printf '%s\n' \
    '36 35 98:0 / /media/usb\040disk rw,noatime master:1 - vfat /dev/sdb1 rw,uid=1000' \
    '37 35 98:1 /sub /mnt/a\134b\011c rw shared:2 master:3 - fuseblk /dev/sdc1 rw' \
    '38 35 0:5 / /run/user/1000 rw - tmpfs tmpfs rw' >"$out/escapes"
