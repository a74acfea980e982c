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
# through the native host, and the files must be the same bytes. A scenario
# that flies computes its positions with the C runtime's sin, cos, atan2,
# asin and acos, which on Windows round differently from glibc in the last
# bit: such a file may differ in the last digits of its computed numbers
# (insstate shows every field; each must agree to 1e-12 relative), nothing
# else.
identical=0
rounding=0
different=0
# Fields of two `insstate show` listings that differ beyond rounding.
beyond_rounding() {
  paste -d'\t' "$1" "$2" | awk -F'\t' '
    NR == 1 { next }  # the file names
    $1 == $2 { next }
    {
      n = split($1, a, " "); m = split($2, b, " ")
      if (n != 2 || m != 2 || a[1] != b[1]) { print; next }
      x = a[2] + 0; y = b[2] + 0; d = x - y; if (d < 0) d = -d
      s = (x < 0 ? -x : x); if (s < 1) s = 1
      if (d > 1e-12 * s) print
    }'
}
for out in "$WBUILD"/tests/scenarios/out/*/; do
  name=$(basename "$out")
  scenario=$ROOT/tests/scenarios/${name//.//}.scn
  [ -f "$scenario" ] || continue
  mapfile -t files < <(cd "$out" && find . -iname '*.isd' | sort)
  [ ${#files[@]} -gt 0 ] || continue
  native_out=$WBUILD/native-out/$name
  rm -rf "$native_out"
  "$NATIVE/gaugehost" run "$scenario" --gauges "$NATIVE/gauges" --out "$native_out" \
    --block-name "_Orva120.native.$name" >"$LOGS/native-$name.log" 2>&1 ||
    { echo "wine: the native run of $name failed (see $LOGS/native-$name.log)" >&2; exit 1; }
  for f in "${files[@]}"; do
    windows_file=$out/$f
    native_file=$native_out/$f
    if cmp -s "$windows_file" "$native_file"; then
      identical=$((identical + 1))
      continue
    fi
    "$NATIVE/insstate" show "$windows_file" >"$LOGS/state-windows.txt" 2>&1 || true
    "$NATIVE/insstate" show "$native_file" >"$LOGS/state-native.txt" 2>&1 || true
    beyond=$(beyond_rounding "$LOGS/state-windows.txt" "$LOGS/state-native.txt")
    if [ -z "$beyond" ] && [ "$(wc -l <"$LOGS/state-windows.txt")" = "$(wc -l <"$LOGS/state-native.txt")" ]; then
      echo "wine: state file $name/${f#./} differs from the native build's in the last bits of computed numbers"
      rounding=$((rounding + 1))
    else
      echo "wine: state file $name/${f#./} differs from the native build's:" >&2
      echo "$beyond" | head -20 >&2
      different=$((different + 1))
    fi
  done
done
echo "wine: state files against the native build's: $identical the same bytes, $rounding differing only in" \
  "rounding, $different different"
[ $((identical + rounding)) -gt 0 ] && [ $different -eq 0 ]
