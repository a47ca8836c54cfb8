#!/usr/bin/env bash
# Time from a fresh clone to the first window: clones the repository's
# current commit into a temporary folder and runs the README's first command
# (scripts/run.sh) there on a virtual display, with the compiler cache off,
# until the main window is shown. Prints the seconds. Needs xvfb and xdotool.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
run=""
finish() {
  [ -n "$run" ] && kill "$run" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
git clone -q "$repo" "$work/folivant"
start=$(date +%s.%N)
(cd "$work/folivant" && DISPLAY="$display" CCACHE_DISABLE=1 exec bash scripts/run.sh) >"$work/run.log" 2>&1 &
run=$!
until DISPLAY="$display" xdotool search --name '^FolivantV1\.6$' >/dev/null 2>&1; do
  if ! kill -0 "$run" 2>/dev/null; then
    cat "$work/run.log" >&2
    echo "first_window: the program ended before its window was shown" >&2
    exit 1
  fi
  sleep 0.5
done
end=$(date +%s.%N)
echo "first_window_s $(echo "$end - $start" | bc)"
