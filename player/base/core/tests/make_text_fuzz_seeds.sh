#!/usr/bin/env bash
# Writes the seeds of the text-file fuzz targets into a folder, made with printf and iconv:
#   make_text_fuzz_seeds.sh settings|language|gps-table|play-order <language file> <seed folder>
# settings: settings files in each encoding an editor leaves; language: the program's language file and a
# small one; gps-table: short correction tables behind a two-byte point count; play-order: a folder's order
# lists in code page 936.
set -euo pipefail
kind=$1
language=$2
out=$3
rm -rf "$out"
mkdir -p "$out"

utf16le() { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE; }

case "$kind" in
settings)
    text=$'[CONFIG]\r\nLanguage=1\r\nSnapPath=/data/快照\r\nSaveFilePath=/data/cut\r\nMapType=2\r\nEqualize=1,2,3\r\n[Other]\r\nVoice=4\r\n'
    printf '%s' "$text" | utf16le > "$out/utf16le"
    printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE > "$out/utf16le-no-mark"
    { printf '\xFE\xFF'; printf '%s' "$text" | iconv -f UTF-8 -t UTF-16BE; } > "$out/utf16be"
    { printf '\xEF\xBB\xBF'; printf '%s' "$text"; } > "$out/utf8"
    printf '%s' "$text" | iconv -f UTF-8 -t CP936 > "$out/cp936"
    printf '[CONFIG]\r\n[broken\r\nLanguage=2\r\n;c\r\nRecordChn=3\r\n[CONFIG]\r\nMapType=9\r\n' | utf16le > "$out/stray-lines"
    printf 'Language=2\nSnapPath=/s\n' > "$out/no-section"
    ;;
language)
    cp "$language" "$out/program"
    printf '[Lang0]\r\nOK=确定\r\n[Lang2]\r\nOK="OK"\r\nLong=%0300d\r\n' 0 | utf16le > "$out/small"
    ;;
gps-table)
    printf '\x03\x00%s\n%s\n%s\n' "7200000 1000000" "7210000 1000000" "-5 +7" > "$out/three"
    printf '\x02\x00%s' "7200000 1000000 99999999999 1" > "$out/overflow"
    ;;
play-order)
    printf '%s\r\n' "文件名,报警类型" "a.krd,1" "行车记录.krd,2" ",3" "b.krd" "FilePlayOrder.csv,4" |
        iconv -f UTF-8 -t CP936 > "$out/order"
    ;;
*)
    echo "unknown seed kind: $kind" >&2
    exit 2
    ;;
esac
