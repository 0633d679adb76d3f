#!/usr/bin/env bash
# ./run as a person meets it, with the programs this build made (VORNIK_BUILD_PRESET) and a
# cmake on PATH that only notes how it was called, so that the test builds nothing:
#   1. no display: it says so before installing or building anything, and offers the
#      command that makes a picture of a dashboard;
#   2. --help: the app's help, without starting the demo car;
#   3. the demo car's port taken: it says that another program answers there.
# Usage: run-test.sh SOURCE_TREE PRESET
set -euo pipefail
tree="$1"
export VORNIK_BUILD_PRESET="$2"

work="$(mktemp -d)"
holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  [ -n "${2:-}" ] && printf '%s\n' "--- what ./run said:" "$2"
  exit 1
}

mkdir -p "$work/bin" "$work/data" "$work/config" "$work/state"
printf '#!/usr/bin/env bash\necho "$*" >>"%s"\n' "$work/cmake-calls" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export VORNIK_CREDENTIALS=file DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus"
unset DISPLAY WAYLAND_DISPLAY VORNIK_HEADLESS VORNIK_SIM_PORT

# 1. No display.
status=0
said="$("$tree/run" 2>&1)" || status=$?
[ "$status" -eq 1 ] || fail "without a display ./run ended with $status, not 1" "$said"
grep -q "no display" <<<"$said" || fail "no word of the missing display" "$said"
grep -q "scripts/screenshot vornik.png" <<<"$said" || fail "no command for a dashboard picture" "$said"
[ ! -e "$work/cmake-calls" ] || fail "it configured or built before saying so: $(cat "$work/cmake-calls")" "$said"

# 2. --help.
status=0
said="$("$tree/run" --help 2>&1)" || status=$?
[ "$status" -eq 0 ] || fail "./run --help ended with $status" "$said"
grep -q -- "--screen-height" <<<"$said" || fail "./run --help did not show the app's flags" "$said"
grep -q "listening on\|./run: sign in" <<<"$said" && fail "./run --help started more than the help" "$said"
grep -q "vornik-sim" "$work/cmake-calls" && fail "./run --help built the demo car: $(cat "$work/cmake-calls")" "$said"

# 3. The demo car's port answers already (here: another demo car on a port of its own).
sim="$tree/build/$VORNIK_BUILD_PRESET/sim/vornik-sim"
"$sim" --port 0 --frozen >"$work/holder.out" 2>&1 &
holder=$!
port=""
for _ in $(seq 1200); do
  port="$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/holder.out" | head -n 1)"
  [ -n "$port" ] && break
  kill -0 "$holder" 2>/dev/null || fail "the program holding the port did not start: $(cat "$work/holder.out")"
  sleep 0.05
done
[ -n "$port" ] || fail "the program holding the port printed no address"
status=0
said="$(VORNIK_SIM_PORT="$port" "$tree/run" --headless --location off --backend "embedded:$work/backend.sqlite" \
  --screenshot "$work/shot.png" 2>&1)" || status=$?
[ "$status" -eq 0 ] || fail "./run with a taken port ended with $status" "$said"
grep -q "another program answers on port $port" <<<"$said" || fail "no word of the program on port $port" "$said"
echo "ok"
