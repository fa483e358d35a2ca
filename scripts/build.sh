#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (program folder: build/bin).
# With "sanitize", builds the code without windows, video or sound output, its tests and fuzz targets with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-san/. With "tsan", builds the test programs of that
# code, of the media engine (its play, decoder, sound and file-play threads, with SDL and X11) and of the
# windows (the pages' searches and hand-overs, with Qt) whose tests start threads (CTest label "threads") with
# clang and ThreadSanitizer into build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${ZV_JOBS:-$(nproc)}
if [[ "${1:-}" == "sanitize" ]]; then
    cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZV_LIBRARIES_ONLY=ON -DZV_SANITIZE=ON -DZV_FUZZ=ON >/dev/null
    cmake --build build-san -j"$jobs"
elif [[ "${1:-}" == "tsan" ]]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DZV_LIBRARIES_ONLY=ON -DZV_TSAN=ON >/dev/null
    cmake --build build-tsan -j"$jobs" --target thread_tests
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs"
fi
