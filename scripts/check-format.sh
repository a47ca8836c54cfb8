#!/usr/bin/env bash
# Fails when a tracked C++ source is not laid out as .clang-format says
# (clang-format 14, Debian 12's). `clang-format -i FILE` lays a file out.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every tracked source is formatted"
