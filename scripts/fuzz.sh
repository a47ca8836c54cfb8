#!/usr/bin/env bash
# The workbook component under the address and undefined-behaviour sanitizers: builds it with clang
# in build-fuzz/ (only the component, its tests and the fuzz targets of fuzz/), runs those tests,
# then fuzzes the .xlsx reader, the .xls reader and the export's open-change-save for a bounded
# time each, seeded with the test fixtures and the real workbooks of the shared corpus.
# Fails on a failing test or on any finding (crash, sanitizer report, leak, slow input, memory);
# the input that caused it is kept in build-fuzz/runs/<target>-findings/.
#   FUZZ_SECONDS  fuzzing time per target (default 50)
#   FOLIVANT_CORPUS_DIR  the real workbooks (default ../shared/corpus/workbooks, skipped if absent)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-50}"
corpus="${FOLIVANT_CORPUS_DIR:-../shared/corpus/workbooks}"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-fuzz && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")

runs=build-fuzz/runs
rm -rf "$runs"
seed() { # target, file pattern
  mkdir -p "$runs/$1-seeds" "$runs/$1-corpus" "$runs/$1-findings"
  for f in tests/spreadsheet/fixtures/$2 "$corpus"/$2; do
    if [ -f "$f" ]; then cp "$f" "$runs/$1-seeds/"; fi
  done
}
seed fuzz_xlsx_read '*.xlsx'
seed fuzz_export '*.xlsx'
seed fuzz_xls_read '*.xls'
# The targets' scratch files (left behind when a target stops on a finding) stay in the build folder.
mkdir -p "$runs/tmp"
for target in fuzz_xlsx_read fuzz_xls_read fuzz_export; do
  echo "fuzzing $target for ${seconds}s"
  TMPDIR="$PWD/$runs/tmp" "build-fuzz/$target" "$runs/$target-corpus" "$runs/$target-seeds" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=1048576 \
    -artifact_prefix="$runs/$target-findings/" -print_final_stats=1 2>"$runs/$target.log" || {
    tail -n 60 "$runs/$target.log"
    echo "fuzz: $target found a problem; the input is in $runs/$target-findings/" >&2
    exit 1
  }
  grep -E "^stat::number_of_executed_units|^Done" "$runs/$target.log" || true
done
