#!/usr/bin/env bash
# The quick tier, for after each change: checks the layout of the sources, builds into build/
# only what the tests need (incrementally; no benchmarks, no package files) and runs the tests
# of the rules (label unit) and of the window (gui) on SQLite, leaving out the runs on the
# PostgreSQL server (server) and the slow ones (slow). It installs nothing, starts no server,
# neither fuzzes nor packages: scripts/test.sh, which CI runs, does the whole run.
# Arguments go to ctest after the tier's own (-R tst_desk; a -L or -LE given takes the place of
# the tier's).
set -euo pipefail
cd "$(dirname "$0")/.."
export FOLIVANT_WERROR=ON # our compiler, our flags: a warning is a fault here
scripts/check-format.sh
scripts/build.sh folivant_tests
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -L 'unit|gui' -LE 'server|slow' "$@"
