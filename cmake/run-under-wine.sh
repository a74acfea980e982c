#!/usr/bin/env bash
# run-under-wine.sh NATIVE_BUILD WINDOWS_BUILD
# Runs the tests of a 64-bit Windows build (the Windows tests and every
# scenario through the Windows gaugehost with the 64-bit modules) under Wine,
# then checks that the state files the Windows scenarios wrote are byte for
# byte those the native build writes for the same scenarios.
#
# One wineserver stays up for the whole run (a program starts in a tenth of
# a second instead of a second) and is stopped at the end. Wine's own
# background programs inherit the outputs of the Wine process that starts
# them and keep them open: everything Wine starts here writes to files in
# WINDOWS_BUILD/wine-logs, never to a pipe someone waits on.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD WINDOWS_BUILD" >&2
  exit 2
fi
NATIVE=$(cd "$1" && pwd)
WBUILD=$(cd "$2" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
LOGS=$WBUILD/wine-logs
mkdir -p "$LOGS"

# Scenarios the Windows host does not run, each with its reason. (Pictures
# are skipped inside the scenarios that take them: the Windows host has no
# renderer.)
SKIPPED=(
  "triple_mix: expects a display on a rounding edge. The C runtime of Windows rounds sin, cos, atan2, asin and acos
    differently from glibc in the last bit; after two seconds standing, unit 2's position is 50.006666666666668 there
    and 50.006666666666661 here, and the tenths of a minute, truncated, show 50°00.4' instead of 00.3'"
)

export WINEPREFIX=$WBUILD/wineprefix
export WINEDEBUG=-all
# No Mono or Gecko installers in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$WINEPREFIX"
# (A server that still runs for this prefix is simply used.)
wineserver -p </dev/null >"$LOGS/wineserver.log" 2>&1 || true
trap 'wineserver -k </dev/null >>"$LOGS/wineserver.log" 2>&1 || true' EXIT
wineboot -i </dev/null >"$LOGS/wineboot.log" 2>&1
# An unhandled exception ends the program at once, as without a debugger,
# instead of starting Wine's.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f \
  </dev/null >"$LOGS/registry.log" 2>&1

exclude=()
if [ ${#SKIPPED[@]} -gt 0 ]; then
  names=()
  echo "wine: skipped scenarios:"
  for entry in "${SKIPPED[@]}"; do
    names+=("${entry%%:*}")
    echo "  $entry"
  done
  exclude=(-E "^scenario\\.($(IFS='|'; echo "${names[*]}"))\$")
fi
status=0
ctest --test-dir "$WBUILD" -j "$JOBS" --output-on-failure "${exclude[@]}" </dev/null >"$LOGS/ctest.log" 2>&1 || status=$?
cat "$LOGS/ctest.log"
[ $status -eq 0 ] || exit $status

# The state files: every scenario whose output holds one runs once more
# through the native host, and the files must be the same bytes.
compared=0
different=0
for out in "$WBUILD"/tests/scenarios/out/*/; do
  name=$(basename "$out")
  scenario=$ROOT/tests/scenarios/${name//.//}.scn
  [ -f "$scenario" ] || continue
  mapfile -t files < <(cd "$out" && find . -iname '*.isd' | sort)
  [ ${#files[@]} -gt 0 ] || continue
  native_out=$WBUILD/native-out/$name
  "$NATIVE/gaugehost" run "$scenario" --gauges "$NATIVE/gauges" --out "$native_out" \
    --block-name "_Orva120.native.$name" >"$LOGS/native-$name.log" 2>&1 ||
    { echo "wine: the native run of $name failed (see $LOGS/native-$name.log)" >&2; exit 1; }
  for f in "${files[@]}"; do
    compared=$((compared + 1))
    if ! cmp -s "$out/$f" "$native_out/$f"; then
      echo "wine: state file $name/${f#./} differs from the native build's" >&2
      different=$((different + 1))
    fi
  done
done
echo "wine: $compared state files compared with the native build's, $different different"
[ $compared -gt 0 ] && [ $different -eq 0 ]
