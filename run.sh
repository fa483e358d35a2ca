#!/usr/bin/env bash
# Installs what is missing, builds everything and opens a recording: ./run.sh [path]
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh
# The map's browser: widgets beside it stay painted without a GPU, and as root it runs without its sandbox.
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-software}
[[ $(id -u) -ne 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec build/bin/QAROPlayer "$@"
