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

# shellcheck source=../../scripts/demo-car.sh
source "$(dirname "$0")/../../scripts/demo-car.sh"
start_demo_car "$sim" "$work"

export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state"
# The remembered password goes to the sealed file of the throw-away data folder, never to
# the keyring of a desktop session the tests happen to run in.
export VORNIK_CREDENTIALS="${VORNIK_CREDENTIALS:-file}"
# The light theme unless a test asks for another: no desktop's preference colours a run.
export VORNIK_THEME="${VORNIK_THEME:-light}"
# No machine's GeoClue takes part: the app finds no system bus, so its location service is
# "not enabled" unless a script sets one (the command location).
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
cd "$(dirname "$script")"
exec_status=0
"$app" --headless --backend "${VORNIK_E2E_BACKEND:-embedded:$home/backend.sqlite}" --car-data "$url" --fuel-site "$url" \
  --script "$script" "$@" || exec_status=$?
exit "$exec_status"
