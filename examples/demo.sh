#!/usr/bin/env bash
# Flies the example panel with the host and says where its pictures are.
#   examples/demo.sh BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1/gaugehost" ]; then
  echo "usage: examples/demo.sh BUILD_DIR   (a build folder holding gaugehost and gauges/)" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
OUT="$BUILD/demo"
"$BUILD/gaugehost" run "$HERE/demo/demo.scn" --gauges "$BUILD/gauges" --out "$OUT"
echo
echo "demo: the pictures are in $OUT:"
for f in "$OUT"/*.png; do echo "  $f"; done
echo "demo: the units' state file is $OUT/sim/orva/default.isd (print it with $BUILD/insstate show)"

