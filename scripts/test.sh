#!/usr/bin/env bash
# Installs what is needed, checks the layout of the sources, builds (warnings
# are errors) and runs the whole test suite: the workbook
# component under the sanitizers with a bounded fuzzing run (its own build
# folder), the Debian package (built, installed, run and removed; as root),
# then every test, each that touches the database once on SQLite and once
# (name_pg) on a throwaway PostgreSQL server started here and stopped at the
# end, whatever happens. Arguments go to the last ctest (e.g. -R tst_desk).
set -euo pipefail
cd "$(dirname "$0")/.."
export FOLIVANT_WERROR=ON # our compiler, our flags: a warning is a fault here
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh

bash scripts/fuzz.sh
scripts/test-package.sh

source scripts/test-server.sh
trap stop_test_server EXIT
start_test_server
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
