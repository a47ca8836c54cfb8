#!/usr/bin/env bash
# Measures a benchmark of this working tree against the same benchmark of
# another revision, in one run: builds that revision's benchmark beside this
# tree's build (build-revision/<commit>/, from `git archive`, nothing of it
# in the repository), runs the two alternately, and prints for each figure
# the median over the rounds for both and their ratio (this tree / revision:
# below 1 is less time or memory, above 1 more scans per second).
#
#   bench/compare.sh [-r REVISION] [-n ROUNDS] [-p] BENCH [ARGUMENTS...]
#   bench/compare.sh bench_desk 300
#   bench/compare.sh -r main -n 3 bench_queries 10 1
#
# REVISION defaults to f022fde, the previous release; ROUNDS to 2. The
# environment reaches both (FOLIVANT_BENCH_ENGINE=QPSQL with PGHOST, PGPORT
# and PGUSER measures on a PostgreSQL server). A figure that only one of the
# two prints is shown with "-" for the other. With -p each round starts the
# two at the same moment instead of one after the other: on a machine whose
# speed drifts from one run to the next both then meet the same drift (and
# share the processors; a figure that neither changes, e.g. the desk's card
# scan, shows whether the pairing is even). The two fill their databases
# first, which takes them different times: give enough repetitions for their
# timed parts to overlap (bench_desk 2000).
set -euo pipefail
cd "$(dirname "$0")/.."

revision=f022fde
rounds=2
paired=0
while getopts "r:n:p" option; do
  case "$option" in
    r) revision="$OPTARG" ;;
    n) rounds="$OPTARG" ;;
    p) paired=1 ;;
    *) sed -n '2,22p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
  sed -n '2,22p' "$0" >&2
  exit 2
fi
bench="$1"
shift

commit="$(git rev-parse --verify "${revision}^{commit}")"
short="$(git rev-parse --short=12 "$commit")"
beside="build-revision/$short"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "# building $bench of this tree in build/" >&2
bash scripts/build.sh "$bench" >&2
echo "# building $bench of $revision ($short) in $beside/" >&2
if [ ! -f "$beside/source/CMakeLists.txt" ]; then
  rm -rf "$beside/source"
  mkdir -p "$beside/source"
  git archive "$commit" | tar -x -C "$beside/source"
fi
cmake -S "$beside/source" -B "$beside/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$beside/build" --target "$bench" -j"$(nproc)" >&2

find_bench() {
  find "$1/bench" -type f -name "$bench" -perm -u+x | head -n 1
}
current="$(find_bench build)"
previous="$(find_bench "$beside/build")"
if [ -z "$current" ] || [ -z "$previous" ]; then
  echo "compare: no $bench in build/ or $beside/build/" >&2
  exit 1
fi

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
run_side() {
  local side="$1" round="$2"
  shift 2
  "${!side}" "$@" >"$results/$side-$round" 2>"$results/errors-$side" || {
    echo "compare: $side $bench failed:" >&2
    cat "$results/errors-$side" >&2
    return 1
  }
}
for round in $(seq 1 "$rounds"); do
  if [ "$paired" = 1 ]; then
    echo "# round $round: previous and current together" >&2
    run_side previous "$round" "$@" &
    previous_run=$!
    run_side current "$round" "$@" &
    current_run=$!
    failed=0
    wait "$previous_run" || failed=1
    wait "$current_run" || failed=1
    [ "$failed" = 0 ] || exit 1
  fi
  for side in previous current; do
    if [ "$paired" = 0 ]; then
      echo "# round $round: $side" >&2
      run_side "$side" "$round" "$@" || exit 1
    fi
    grep -v '^#' "$results/$side-$round" | sed "s/^/#   $side: /" >&2
  done
done

# Each line "name key=value ..." gives the figures "name key" (a line that
# starts with key=value gives "key"); the counts (n) and the 99th
# percentiles are left out of the comparison.
awk -v revision="$revision" '
  function figures(line, side,    fields, n, i, name, pair, key) {
    n = split(line, fields, " ")
    name = (fields[1] ~ /=/) ? "" : fields[1]
    for (i = (name == "" ? 1 : 2); i <= n; ++i) {
      if (split(fields[i], pair, "=") != 2 || pair[2] !~ /^-?[0-9.]+$/) continue
      if (pair[1] == "n" || pair[1] == "p99_ms") continue
      key = (name == "" ? pair[1] : name " " pair[1])
      if (!(key in seen)) { seen[key] = 1; order[++count] = key }
      values[side, key] = values[side, key] " " pair[2]
    }
  }
  function median(list,    sorted, n, i, j, t) {
    n = split(list, sorted, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && sorted[j - 1] + 0 > sorted[j] + 0; --j) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
    return n % 2 ? sorted[(n + 1) / 2] + 0 : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  FNR == 1 { side = (FILENAME ~ /\/previous-/) ? "previous" : "current" }
  /^#/ { next }
  { figures($0, side) }
  END {
    printf "%-44s %12s %12s %8s\n", "figure (median of the rounds)", revision, "this tree", "ratio"
    for (i = 1; i <= count; ++i) {
      key = order[i]
      p = median(values["previous", key]); c = median(values["current", key])
      ratio = (p != "" && c != "" && p + 0 != 0) ? sprintf("%.2f", c / p) : "-"
      printf "%-44s %12s %12s %8s\n", key, (p == "" ? "-" : p), (c == "" ? "-" : c), ratio
    }
  }
' "$results"/previous-[0-9]* "$results"/current-[0-9]*
