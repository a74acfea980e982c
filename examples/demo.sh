#!/usr/bin/env bash
# The demo: a crew flies three navigation units from Shannon to Gander
# across the North Atlantic, through the example panel, and says where the
# pictures, the charts and the summary are.
#   examples/demo.sh BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1/gaugehost" ]; then
  echo "usage: examples/demo.sh BUILD_DIR   (a build folder holding gaugehost and gauges/)" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
OUT="$BUILD/demo"
rm -rf "$OUT"
"$BUILD/gaugehost" fly "$HERE/ocean/EINN-CYQX.pln" --navaids "$HERE/navaids/EINN-CYQX.txt" \
  --seed 1 --gauges "$BUILD/gauges" --out "$OUT"
echo
echo "demo: pictures, charts and summary are in $OUT:"
for f in "$OUT"/*.png "$OUT"/summary.txt "$OUT"/summary.csv; do echo "  $f"; done
echo "demo: the units' state file is $OUT/sim/orva/ocean.Isd (print it with $BUILD/insstate show)"
