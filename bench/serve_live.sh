#!/usr/bin/env bash
# Timings of tavrin-serve that the tests leave alone (a measurement, not a
# test), at the program's own password cost:
#  - a log-in with a name that is nobody's against one with a wrong password
#    (both check one hash, so they should take about as long), 2 of each;
#  - how long after another desk's save an open page hears "changed" on its
#    event stream, 5 saves.
# Prints each time and the medians.
#
# usage: bench/serve_live.sh [BUILD]    (default build/rel, a Release build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/rel}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j4 --target tavrin-serve tavrin_serve_office >/dev/null

scratch=$(mktemp -d)
server=
listener=
cleanup() {
  [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir "$scratch/data"
env -u TAVRIN_TEST_FAST_HASH "$build/tavrin_serve_office" "$scratch/data" --users 20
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

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# Two of each: four failures from one client stay under the back-off's free
# ones, which would otherwise answer 429 at once.
: >"$scratch/name.txt"
: >"$scratch/password.txt"
for i in 1 2; do
  curl -s -o /dev/null -w '%{time_total}\n' --data-urlencode "name=Nobody $i" --data-urlencode 'password=not it' \
    "$url/login" >>"$scratch/name.txt"
  curl -s -o /dev/null -w '%{time_total}\n' --data-urlencode "name=User 0$((6 + i))" \
    --data-urlencode 'password=not it' "$url/login" >>"$scratch/password.txt"
done
echo "wrong name:     $(tr '\n' ' ' <"$scratch/name.txt")s; median $(median <"$scratch/name.txt") s"
echo "wrong password: $(tr '\n' ' ' <"$scratch/password.txt")s; median $(median <"$scratch/password.txt") s"

cookie=$(curl -s -o /dev/null -D - --data-urlencode 'name=Zoé' --data-urlencode 'password=pass-4' "$url/login" |
  sed -n 's/^Set-Cookie: \(tavrin_session=[0-9a-f]*\).*/\1/p')
[ -n "$cookie" ] || { echo "cannot log in"; exit 1; }
: >"$scratch/live.txt"
for i in 1 2 3 4 5; do
  : >"$scratch/events.txt"
  curl -s -N -H "Cookie: $cookie" "$url/events" >"$scratch/events.txt" &
  listener=$!
  sleep 1
  start=$(date +%s.%N)
  "$build/tavrin_serve_office" "$scratch/data" --users 20 --office "Office $i" >/dev/null
  until grep -q 'data: changed' "$scratch/events.txt"; do sleep 0.005; done
  end=$(date +%s.%N)
  kill "$listener" 2>/dev/null || true
  wait "$listener" 2>/dev/null || true
  listener=
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$scratch/live.txt"
done
echo "save to \"changed\": $(tr '\n' ' ' <"$scratch/live.txt")s; median $(median <"$scratch/live.txt") s"
