#!/usr/bin/env bash
# check-gau-exports.sh DIR
# Checks that every *.gau in DIR is a 32-bit Windows (PE32, i386) DLL that
# exports ImportTable and Linkage, the two names the simulator looks up.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
if ! command -v "$objdump" >/dev/null; then
  echo "check-gau-exports: $objdump not found (Debian package binutils-mingw-w64-i686)" >&2
  exit 1
fi

shopt -s nullglob
modules=("$dir"/*.gau)
if [ ${#modules[@]} -eq 0 ]; then
  echo "check-gau-exports: no .gau files in $dir" >&2
  exit 1
fi

failed=0
for gau in "${modules[@]}"; do
  if ! dump=$("$objdump" -p "$gau" 2>&1); then
    echo "check-gau-exports: $gau: not a PE file: $dump" >&2
    failed=1
    continue
  fi
  problems=()
  grep -q 'file format pei-i386' <<<"$dump" || problems+=("not a PE32 i386 image")
  # The characteristics word lists "DLL" for a dynamic library.
  grep -Eq '^[[:space:]]+DLL$' <<<"$dump" || problems+=("not a DLL")
  # Export table lines: "[   n] +base[   m] 0000 Name" in the name-pointer
  # table; match whole names only.
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump")
  for name in ImportTable Linkage; do
    grep -Eq "[[:space:]]$name\$" <<<"$exports" || problems+=("does not export $name")
  done
  if [ ${#problems[@]} -gt 0 ]; then
    for p in "${problems[@]}"; do echo "check-gau-exports: $gau: $p" >&2; done
    failed=1
  else
    echo "check-gau-exports: $gau: PE32 i386 DLL exporting ImportTable and Linkage"
  fi
done
exit $failed
