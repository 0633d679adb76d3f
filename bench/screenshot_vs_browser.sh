#!/usr/bin/env bash
# The whole headless screenshot run of the app against a headless browser drawing the same
# dashboard as a static page, alternated in one run; medians of wall time and peak memory.
#   app:  vornik --headless --script SCRIPT --screenshot OUT.png against a demo car
#         (--frozen) on loopback and the embedded backend, the whole process from start to
#         exit. MODE remembered (the default): a throw-away home is prepared once (an
#         account registered with "Angemeldet bleiben" on, its product page stored,
#         tests/e2e/fixtures/remembered-prepare.vs), and each run starts with that home and
#         presses the button once, resuming the remembered session
#         (remembered-dashboard.vs) - the way a person who has an account starts the app.
#         MODE fresh: every run starts with no home at all and registers and signs in with
#         the password (dashboard.vs), so the password hash runs at full cost.
#   peer: PEER OUT.png (a script that starts the browser and writes its screenshot)
# Usage: bench/screenshot_vs_browser.sh PEER [BUILD_DIR] [RUNS] [MODE]
#        (BUILD_DIR default build/release, RUNS default 9, MODE remembered; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
peer="$1"
build="${2:-build/release}"
runs="${3:-9}"
mode="${4:-remembered}"
app="$build/src/app/vornik"
sim="$build/sim/vornik-sim"
fixtures="$PWD/tests/e2e/fixtures"
work="$(mktemp -d)"
simpid=""
trap '[ -n "$simpid" ] && kill "$simpid" 2>/dev/null; rm -rf "$work"' EXIT

source scripts/demo-car.sh
start_demo_car "$sim" "$work"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus" VORNIK_CREDENTIALS=file

# One measured run: prints "SECONDS KILOBYTES".
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cat "$work/time.txt"
}

case "$mode" in
  remembered)
    script="$fixtures/remembered-dashboard.vs"
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
      "$app" --headless --backend "embedded:$work/backend.sqlite" --car-data "$url" --fuel-site "$url" \
      --script "$fixtures/remembered-prepare.vs" >/dev/null 2>"$work/prepare.log" ||
      { cat "$work/prepare.log" >&2; exit 1; }
    mkdir "$work/kept"
    cp -a "$work/data" "$work/config" "$work"/backend.sqlite* "$work/kept/" ;;
  fresh) script="$fixtures/dashboard.vs" ;;
  *) echo "MODE is remembered or fresh" >&2; exit 2 ;;
esac

for n in $(seq "$runs"); do
  rm -rf "$work/data" "$work/config" "$work/state" "$work/backend.sqlite"*
  if [ "$mode" = remembered ]; then
    # The prepared home as it was after its first start, every run the same.
    cp -a "$work/kept/." "$work/"
  fi
  # Otherwise a first start every time: no account, no remembered sign-in, no window placement.
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    measure "$app" --headless --backend "embedded:$work/backend.sqlite" --car-data "$url" --fuel-site "$url" \
    --script "$script" --screenshot "$work/app.png" >>"$work/app.txt"
  measure "$peer" "$work/peer.png" >>"$work/peer.txt"
done

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
app_s=$(awk '{print $1}' "$work/app.txt" | median)
app_kb=$(awk '{print $2}' "$work/app.txt" | median)
peer_s=$(awk '{print $1}' "$work/peer.txt" | median)
peer_kb=$(awk '{print $2}' "$work/peer.txt" | median)
echo "mode: $mode"
echo "app:  median ${app_s} s wall, ${app_kb} kB peak over $runs runs"
echo "peer: median ${peer_s} s wall, ${peer_kb} kB peak over $runs runs"
awk -v a="$app_s" -v p="$peer_s" -v am="$app_kb" -v pm="$peer_kb" \
  'BEGIN {printf "ratio: wall %.3f x, peak memory %.3f x the peer\n", a / p, am / pm}'
