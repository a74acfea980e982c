#!/usr/bin/env bash
# The demo: a crew flies three navigation units from Shannon to Gander
# across the North Atlantic, through the example panel, then flies the same
# crossing again without DME updating and without DME updating and triple
# mix, and says where the pictures, the charts and the summary are.
# Seed 7: its drift pattern leaves the units 4.5 to 7 nm off at Gander
# without corrections, so what each correction is worth stands out.
#   examples/demo.sh BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ] || [ ! -x "$1/gaugehost" ]; then
  echo "usage: examples/demo.sh BUILD_DIR   (a build folder holding gaugehost and gauges/)" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
OUT="$BUILD/demo"
rm -rf "$OUT"
"$BUILD/gaugehost" fly examples/ocean/EINN-CYQX.pln --navaids examples/navaids/EINN-CYQX.txt \
  --seed 7 --compare on --gauges "$BUILD/gauges" --out "$OUT"
echo
echo "demo: pictures, charts and summary are in $OUT:"
for f in "$OUT"/*.png "$OUT"/summary.txt "$OUT"/summary.json "$OUT"/summary.csv "$OUT"/comparison.csv; do echo "  $f"; done
echo "demo: the units' state file is $OUT/sim/orva/ocean.Isd (print it with $BUILD/insstate show)"
