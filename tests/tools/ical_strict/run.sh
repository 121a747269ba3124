#!/bin/sh
# The calendars of every name length read by ical.js (run by CTest):
#   run.sh <this folder> <work folder> <viewer_tests>
# Installs ical.js into the work folder from package-lock.json (npm's cache
# first, so it runs offline once cached), has viewer_tests write the calendars
# of its folding test there, and reads them all.
set -eu
src=$1 work=$2 tests=$3
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed (scripts/setup)"; exit 1; }
mkdir -p "$work"
cp "$src/package.json" "$src/package-lock.json" "$src/check.mjs" "$work/"
cd "$work"
if ! cmp -s package-lock.json node_modules/.tavrin-lock 2>/dev/null; then
  npm ci --prefer-offline --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.tavrin-lock
fi
rm -rf samples
mkdir samples
TAVRIN_ICS_SAMPLES="$work/samples" "$tests" --gtest_filter='PublishOutputTest.EveryLineIsFolded*' >samples.log 2>&1 ||
  { cat samples.log; exit 1; }
node check.mjs samples/*.ics
