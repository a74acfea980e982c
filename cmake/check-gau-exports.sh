#!/usr/bin/env bash
# check-gau-exports.sh DIR [i386|x86-64]
# Checks that every *.gau in DIR is a Windows DLL of that architecture (i386,
# the simulator's, unless told) that exports ImportTable and Linkage, the two
# names the simulator looks up.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [i386|x86-64]" >&2
  exit 2
fi
dir=$1
arch=${2:-i386}
case "$arch" in
  i386) default_objdump=i686-w64-mingw32-objdump; package=binutils-mingw-w64-i686 ;;
  x86-64) default_objdump=x86_64-w64-mingw32-objdump; package=binutils-mingw-w64-x86-64 ;;
  *) echo "check-gau-exports: unknown architecture $arch" >&2; exit 2 ;;
esac
objdump=${OBJDUMP:-$default_objdump}
if ! command -v "$objdump" >/dev/null; then
  echo "check-gau-exports: $objdump not found (Debian package $package)" >&2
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
  grep -q "file format pei-$arch" <<<"$dump" || problems+=("not a PE $arch image")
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
    echo "check-gau-exports: $gau: PE $arch DLL exporting ImportTable and Linkage"
  fi
done
exit $failed
