#!/usr/bin/env bash
# Runs one headless script through the real app against a real demo car on a free
# loopback port, with the embedded backend on a throw-away database.
# Usage: run-e2e.sh VORNIK VORNIK_SIM SCRIPT [extra app flags...]
# With VORNIK_E2E_HOME set, the user's folders and the backend's database live there and
# stay, so that a second run is the next start of the app on the same device. With
# VORNIK_E2E_BACKEND set, the app talks to that backend instead (a vornik-server URL).
set -euo pipefail
app="$1"; sim="$2"; script="$3"; shift 3

work="$(mktemp -d)"
home="${VORNIK_E2E_HOME:-$work}"
simpid=""
cleanup() {
  if [ -n "$simpid" ]; then kill "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The output files exist before the demo car starts, so reading them cannot race its start.
: >"$work/sim.out"
: >"$work/sim.err"
"$sim" --port 0 --frozen >"$work/sim.out" 2>"$work/sim.err" &
simpid=$!
# The demo car prints its address once it listens: wait for that line while it runs
# (bounded at 60 s, far past any start on a busy machine).
url=""
for _ in $(seq 1200); do
  url="$(sed -n 's/.*listening on \(http:\/\/[^ ]*\).*/\1/p' "$work/sim.out" | head -n 1)"
  [ -n "$url" ] && break
  kill -0 "$simpid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$url" ]; then
  if kill -0 "$simpid" 2>/dev/null; then
    echo "e2e: vornik-sim printed no address within 60 s" >&2
  else
    echo "e2e: vornik-sim ended before it listened" >&2
  fi
  cat "$work/sim.err" >&2
  exit 1
fi

export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state"
# The remembered password goes to the sealed file of the throw-away data folder, never to
# the keyring of a desktop session the tests happen to run in.
export VORNIK_CREDENTIALS="${VORNIK_CREDENTIALS:-file}"
# No machine's GeoClue takes part: the app finds no system bus, so its location service is
# "not enabled" unless a script sets one (the command location).
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
cd "$(dirname "$script")"
exec_status=0
"$app" --headless --backend "${VORNIK_E2E_BACKEND:-embedded:$home/backend.sqlite}" --car-data "$url" --fuel-site "$url" \
  --script "$script" "$@" || exec_status=$?
exit "$exec_status"
