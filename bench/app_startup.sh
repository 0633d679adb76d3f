#!/usr/bin/env bash
# Start-up time and memory of the app, headless, against a demo car on loopback.
#   start-up: from process start to the end of the first drawn frame (one frame stepped
#             and drawn into the offscreen surface) and the process's exit, median of 20 runs;
#             beside it the same for `vornik --help` (loading the program and its libraries)
#   libraries: the shared libraries mapped once the first frame is drawn (/proc/PID/maps)
#   memory:   peak resident set size with five product pages, from /usr/bin/time -v
# Usage: bench/app_startup.sh [BUILD_DIR]   (default build/release; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
app="$build/src/app/vornik"
sim="$build/sim/vornik-sim"
work="$(mktemp -d)"
trap 'kill "$simpid" 2>/dev/null || true; rm -rf "$work"' EXIT

source scripts/demo-car.sh
start_demo_car "$sim" "$work"
export XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" VORNIK_CREDENTIALS=file
flags=(--headless --backend "embedded:$work/backend.sqlite" --car-data "$url" --fuel-site "$url")

printf 'frames 1\ndraw\n' >"$work/first.vs"
times=()
for _ in $(seq 20); do
  start=$(date +%s%N)
  "$app" "${flags[@]}" --script "$work/first.vs" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n '10p')
# The floor in the same run: the same program and libraries loaded, `--help` printed, exit.
floors=()
for _ in $(seq 20); do
  start=$(date +%s%N)
  "$app" --help >/dev/null 2>&1
  end=$(date +%s%N)
  floors+=($(( (end - start) / 1000000 )))
done
floor=$(printf '%s\n' "${floors[@]}" | sort -n | sed -n '10p')
echo "start-up to first drawn frame: median ${median} ms over 20 runs (loading and exit alone, vornik --help: ${floor} ms)"

# The same start, held for a second of real time after its first frame (a script's echo goes
# to standard error): its maps then.
printf 'frames 1\ndraw\necho drawn\nsleep 1\n' >"$work/held.vs"
: >"$work/held.out"
"$app" "${flags[@]}" --script "$work/held.vs" >/dev/null 2>"$work/held.out" &
held=$!
for _ in $(seq 200); do grep -q drawn "$work/held.out" && break; sleep 0.01; done
libraries=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$held/maps" | sort -u | wc -l)
wait "$held"
echo "shared libraries mapped at the first frame: $libraries"

{
  echo "include $PWD/tests/e2e/fixtures/sign-in.vsi"
  echo "frames 2"
  for n in 1 2 3 4 5; do
    echo "tap //addPageButton"
    echo "seconds 0.5"
    echo "type //serialInput \"BENCH0$n\""
    echo "tap //checkButton"
    [ "$n" -eq 1 ] && echo "toggle //agbToggle"
    echo "tap //createButton"
    echo "seconds 1"
    echo "wait-idle"
    [ "$n" -lt 5 ] && echo "swipe //Page_BENCH0$n/pageScroll left 400" && echo "seconds 0.5"
  done
  echo "expect //pageParent children 5"
  echo "seconds 11"
  echo "wait-idle"
  echo "screenshot $work/five.png"
} >"$work/five.vs"
/usr/bin/time -v "$app" "${flags[@]}" --script "$work/five.vs" >/dev/null 2>"$work/time.txt" || {
  cat "$work/time.txt" >&2
  exit 1
}
rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
echo "peak resident memory with five pages: $(( rss / 1024 )) MB (${rss} kB)"
