#!/bin/sh
# run_in_own_folders.sh <folder> <program> [arguments...]
# Runs a test program with folders of its own: TMPDIR and XDG_CONFIG_HOME point into a new folder under
# <folder>, made for this run alone, so runs side by side never meet in /tmp or in the user's settings. The
# folder is removed when the program succeeds; a failed run's files stay there to be looked at.
base=$1
shift
mkdir -p "$base" || exit 1
run=$(mktemp -d "$base/run.XXXXXX") || exit 1
mkdir "$run/tmp" "$run/config" || exit 1
TMPDIR=$run/tmp XDG_CONFIG_HOME=$run/config "$@"
status=$?
if [ "$status" -eq 0 ]; then
    rm -rf "$run"
fi
exit "$status"
