#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh
scripts/build.sh sanitize
scripts/build.sh tsan

jobs=${ZV_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# The map tests' browser: widgets beside it painted without a GPU, and no sandbox as root.
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-software}
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
# -noreset: a server left without clients would otherwise reset and refuse the next test's connection.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs" || status=1
ctest --test-dir build-san --output-on-failure --timeout 300 -j"$jobs" || status=1
# The media engine's thread tests draw into windows: an X server of their own.
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:suppressions=$PWD/scripts/tsan.supp} \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir build-tsan -L threads --output-on-failure --timeout 300 -j"$jobs" || status=1
exit $status
