#!/usr/bin/env bash
# Installs what is needed, builds, makes the data folder data/ ready (an
# empty database the first time) and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh folivant
data_dir="${FOLIVANT_DATA_DIR:-$PWD/data}"
if [ ! -e "$data_dir/Folivant.db" ]; then
  build/src/folivant --init --data-dir "$data_dir"
fi
exec build/src/folivant --data-dir "$data_dir" "$@"
