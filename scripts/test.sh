#!/usr/bin/env bash
# Installs what is needed, builds and runs the whole test suite: every test
# that touches the database once on SQLite and once (name_pg) on a throwaway
# PostgreSQL server started here and stopped at the end, whatever happens.
# Arguments go to ctest (e.g. -R tst_desk).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
source scripts/test-server.sh
trap stop_test_server EXIT
start_test_server
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"

# The Debian package: built, installed, run and removed (as root; skipped otherwise).
(cd .. && scripts/test-package.sh)
