#!/usr/bin/env bash
# Load on tavrin-serve (a measurement, not a test): a full office (99 users,
# 1000 working days), 100 clients on loopback each asking for / or
# /api/today every 100 ms for 10 s (wrk with a Lua script), against one
# client alone; then the same while 100 clients post wrong passwords beside
# them (bench/serve_flood.py). Prints wrk's latencies, the errors, the ratio
# of p99 to the single client's median, and the server's peak RSS.
#
# usage: bench/serve_load.sh [BUILD]    (default build/rel, a Release build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/rel}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j4 --target tavrin-serve tavrin_serve_office >/dev/null
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup installs it)"; exit 1; }

scratch=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir "$scratch/data"
# Real password hashes: the shipped server and the office without test switches.
env -u TAVRIN_TEST_FAST_HASH "$build/tavrin_serve_office" "$scratch/data" --users 99
env -u TAVRIN_TEST_FAST_HASH "$build/tavrin-serve" --data-folder "$scratch/data" --state-dir "$scratch/state" \
  --listen 127.0.0.1:0 2>"$scratch/serve.err" &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*serving .* on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$scratch/serve.err")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$scratch/serve.err"; exit 1; }
url="http://127.0.0.1:$port"
cookie=$(curl -s -o /dev/null -D - --data-urlencode 'name=Zoé' --data-urlencode 'password=pass-4' "$url/login" |
  sed -n 's/^Set-Cookie: \(tavrin_session=[0-9a-f]*\).*/\1/p')
[ -n "$cookie" ] || { echo "cannot log in"; exit 1; }

cat >"$scratch/pages.lua" <<LUA
local paths = {"/", "/api/today"}
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", paths[n % 2 + 1], {["Cookie"] = "$cookie"})
end
delay = function() return 100 end
LUA

peak() { sed -n 's/^VmHWM:\s*//p' "/proc/$server/status"; }
ms() {  # wrk's latency as milliseconds
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) n += 0; else if (v ~ /s$/) n *= 1000; printf "%.3f", n }'
}
run() {  # run NAME CONNECTIONS SECONDS
  wrk -t"$(( $2 < 4 ? $2 : 4 ))" -c"$2" -d"$3"s --latency -s "$scratch/pages.lua" "$url" >"$scratch/$1.txt"
  echo "== $1"
  grep -E 'Requests/sec|requests in|Non-2xx|Socket errors|^ +(50|90|99)%' "$scratch/$1.txt"
}

run single 1 5
median=$(ms "$(awk '$1 == "50%" { print $2 }' "$scratch/single.txt")")
run load 100 10
echo "peak RSS after the load: $(peak)"
python3 "$here/bench/serve_flood.py" "$port" 100 10 >"$scratch/flood.txt" &
flood=$!
run load-with-flood 100 10
wait "$flood"
cat "$scratch/flood.txt"
echo "peak RSS after the load with the flood: $(peak)"
for r in load load-with-flood; do
  p99=$(ms "$(awk '$1 == "99%" { print $2 }' "$scratch/$r.txt")")
  errors=$(grep -E 'Non-2xx|Socket errors' "$scratch/$r.txt" || true)
  echo "$r: p99 $p99 ms = $(awk -v a="$p99" -v b="$median" 'BEGIN { printf "%.1f", a / b }')x the single client's median ($median ms); errors: ${errors:-none}"
done
