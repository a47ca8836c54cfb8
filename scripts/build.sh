#!/usr/bin/env bash
# Configures and builds into build/: the targets named, or everything
# (program, tests and benchmarks) when none is named. FOLIVANT_WERROR=ON makes
# warnings errors, as the test command does.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Warnings are errors only when the caller asks (FOLIVANT_WERROR=ON: the test command and CI).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIVANT_WERROR="${FOLIVANT_WERROR:-OFF}" \
  "${launcher[@]}" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
