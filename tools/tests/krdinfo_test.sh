#!/usr/bin/env bash
# krdinfo's exit status and messages: krdinfo_test.sh <krdinfo> <fixture folder> <work folder>
set -uo pipefail
krdinfo=$1
fixtures=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
failures=0

# expect <name> <status> <text on standard error, or ""> -- <arguments>
expect() {
    local name=$1 status=$2 text=$3
    shift 4
    timeout 10 "$krdinfo" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got -ne $status ]]; then
        echo "FAIL $name: exit status $got, expected $status"
        failures=$((failures + 1))
    elif [[ -n $text ]] && ! grep -qF -- "$text" "$work/err"; then
        echo "FAIL $name: standard error lacks \"$text\":"
        cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

expect "a whole recording" 0 "" -- "$fixtures/h264.krd"
grep -q "^video .* 4880 bytes" "$work/out" || { echo "FAIL the listing lacks the first key frame"; failures=$((failures + 1)); }
grep -q "filelib:" "$work/out" && { echo "FAIL library log lines in the listing"; failures=$((failures + 1)); }

# The file ends 2,304 bytes into the first key frame (4,880 bytes at 221,696).
head -c $((221696 + 2304)) "$fixtures/h264.krd" >"$work/cut.krd"
expect "a recording cut short" 1 "reading stopped at -1" -- "$work/cut.krd"
grep -q "2304 bytes" "$work/out" && { echo "FAIL a cut frame was listed"; failures=$((failures + 1)); }

mkfifo "$work/pipe.krd"
expect "a pipe named like a recording" 1 "pipe.krd: not a regular file" -- "$work/pipe.krd"
mkdir "$work/folder.krd"
expect "a folder named like a recording" 1 "folder.krd: not a regular file" -- "$work/folder.krd"
expect "a missing file" 1 "missing.krd: no such file" -- "$work/missing.krd"
printf "plain text, no container\n%.0s" {1..10} >"$work/noise.krd"
expect "a file of other bytes" 1 "is not a recording container at offset 0" -- "$work/noise.krd"
expect "no path" 2 "usage:" --
expect "too many arguments" 2 "usage:" -- "$fixtures/h264.krd" 0 00 extra
for offset in abc 12abc -1 "" 4294967296; do
    expect "offset \"$offset\"" 2 "the container offset must be a number" -- "$fixtures/h264.krd" "$offset"
done
expect "a hexadecimal offset" 0 "" -- "$fixtures/h264.krd" 0x0

echo "$failures failed"
[[ $failures -eq 0 ]]
