# Sourced, not run: start_demo_car SIM WORK starts the demo car SIM (vornik-sim) with its
# start prices on a free loopback port, its output in WORK/sim.out and WORK/sim.err, and
# sets simpid and url once it prints the address it listens on. It waits while the car
# runs, bounded at 60 s (far past any start on a busy machine); a car that ends first or
# prints nothing in time ends the calling script with the reason and the car's errors.
start_demo_car() {
  local sim="$1" work="$2" caller
  caller="$(basename "$0")"
  # The output files exist before the car starts, so reading them cannot race its start.
  : >"$work/sim.out"
  : >"$work/sim.err"
  "$sim" --port 0 --frozen >"$work/sim.out" 2>"$work/sim.err" &
  simpid=$!
  url=""
  for _ in $(seq 1200); do
    url="$(sed -n 's/.*listening on \(http:\/\/[^ ]*\).*/\1/p' "$work/sim.out" | head -n 1)"
    [ -n "$url" ] && return 0
    kill -0 "$simpid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$simpid" 2>/dev/null; then
    echo "$caller: vornik-sim printed no address within 60 s" >&2
  else
    echo "$caller: vornik-sim ended before it listened" >&2
  fi
  cat "$work/sim.err" >&2
  exit 1
}
