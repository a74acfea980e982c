#!/usr/bin/env bash
# make-package.sh ROOT WINDOWS_BUILD OUT
# Lays out what goes into the simulator and zips it as OUT/ins-quadrax.zip:
#   Gauges/ins.gau, Gauges/quadrax.gau   the 32-bit modules
#   orva/                                the folder the units keep their state files in
#   panel.cfg                            an example panel (three units, their CDUs, the quadrant)
#   manual.html, gauges.html             the pilot's manual and the gauge reference
#   optional/GaugeSound.dll              the silent stand-in for the sound library
#   INSTALL.txt                          where each file goes
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ROOT WINDOWS_BUILD OUT" >&2
  exit 2
fi
ROOT=$(cd "$1" && pwd)
WBUILD=$(cd "$2" && pwd)
mkdir -p "$3"
OUT=$(cd "$3" && pwd)
STAGE=$OUT/ins-quadrax
rm -rf "$STAGE" "$OUT/ins-quadrax.zip"
mkdir -p "$STAGE/Gauges" "$STAGE/orva" "$STAGE/optional"

for file in ins.gau quadrax.gau GaugeSound.dll; do
  if [ ! -f "$WBUILD/gauges/$file" ]; then
    echo "make-package: $WBUILD/gauges/$file is missing (./run windows builds it)" >&2
    exit 1
  fi
done
cp "$WBUILD/gauges/ins.gau" "$WBUILD/gauges/quadrax.gau" "$STAGE/Gauges/"
cp "$WBUILD/gauges/GaugeSound.dll" "$STAGE/optional/"
cp "$ROOT/examples/ocean/panel.cfg" "$STAGE/panel.cfg"

# The manual's pictures go inside the page, so it is one file to open.
pandoc --standalone --self-contained --resource-path="$ROOT/docs/manual" \
  --metadata title="Operating the navigation units" \
  -o "$STAGE/manual.html" "$ROOT/docs/manual/README.md"
# The reference's link to the manual points at the page beside it.
sed 's#(manual/README\.md)#(manual.html)#g' "$ROOT/docs/gauges.md" |
  pandoc --standalone --self-contained --resource-path="$ROOT/docs" \
    --metadata title="Gauge reference for panel designers" -f markdown -o "$STAGE/gauges.html"

cat >"$STAGE/INSTALL.txt" <<'TEXT'
Navigation units and throttle quadrant for the simulator

Where each file goes (SIM is the simulator's folder, the one with its program):

  Gauges\ins.gau, Gauges\quadrax.gau   into SIM\Gauges
  orva\                                as SIM\orva: the units keep their memory there
                                       (.\orva\NAME.Isd, NAME the Config gauge's parameter)
  panel.cfg                            an example panel: merge its [Window..] sections into your
                                       aircraft's panel\panel.cfg (gauges.html names every gauge)
  manual.html                          how to operate the units
  gauges.html                          the gauge reference for panel designers
  optional\GaugeSound.dll              a silent stand-in for the sound library the throttle
                                       quadrant uses. The quadrant works without it. Do not copy it
                                       over a GaugeSound.dll you already have.
TEXT

(cd "$OUT" && zip -qr ins-quadrax.zip ins-quadrax)
echo "make-package: $OUT/ins-quadrax.zip"
