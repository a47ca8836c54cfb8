#!/usr/bin/env bash
# Builds the Debian package folivant_<version>_<arch>.deb into build/package/
# from the program built in build/ (the tests and benchmarks are not needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh folivant manpage changelog
cd build
cpack -G DEB -B package >/dev/null
ls -1 "$PWD"/package/folivant_*.deb
