#!/usr/bin/env bash
# The quick tier, for after each change: checks the layout of the sources, builds into build/
# only what the tests need (incrementally; no benchmarks, no package files) and runs the tests
# of the rules (label unit) and of the window (gui) on SQLite, leaving out the runs on the
# PostgreSQL server (server) and the slow ones (slow). It installs nothing, starts no server,
# neither fuzzes nor packages: scripts/test.sh, which CI runs, does the whole run.
# Arguments go to ctest after the tier's own (-R tst_desk). A -L or -LE given takes the place of
# both of the tier's label options: ctest joins repeated label options with AND, so keeping the
# tier's would only narrow what is asked for (quick-test.sh -L slow would run nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
export FOLIVANT_WERROR=ON # our compiler, our flags: a warning is a fault here
scripts/check-format.sh
scripts/build.sh folivant_tests
cd build
labels=(-L 'unit|gui' -LE 'server|slow')
for arg in "$@"; do
    case "$arg" in
    -L | -LE | --label-regex | --label-regex=* | --label-exclude | --label-exclude=*) labels=() ;;
    esac
done
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "${labels[@]}" "$@"
