#!/usr/bin/env bash
# Installs what is missing, builds everything and opens a recording: ./run.sh [path]
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh
exec build/bin/QAROPlayer "$@"
