#!/usr/bin/env bash
# check-package.sh ZIP
# Checks the zip that ./run package makes: every file it promises is there,
# nothing else is, the modules are the 32-bit Windows ones with their
# exports, and the manual is a page with its pictures inside.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 ZIP" >&2
  exit 2
fi
zip=$1
here=$(cd "$(dirname "$0")" && pwd)
expected="ins-quadrax/
ins-quadrax/Gauges/
ins-quadrax/Gauges/ins.gau
ins-quadrax/Gauges/quadrax.gau
ins-quadrax/INSTALL.txt
ins-quadrax/gauges.html
ins-quadrax/manual.html
ins-quadrax/optional/
ins-quadrax/optional/GaugeSound.dll
ins-quadrax/orva/
ins-quadrax/panel.cfg"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
if [ "$listed" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  echo "check-package: $zip holds" >&2
  echo "$listed" >&2
  echo "check-package: expected" >&2
  echo "$expected" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
"$here/check-gau-exports.sh" "$work/ins-quadrax/Gauges" i386
if ! grep -q 'Operating the navigation units' "$work/ins-quadrax/manual.html" ||
   ! grep -q 'src="data:image/png;base64,' "$work/ins-quadrax/manual.html"; then
  echo "check-package: manual.html is not the manual with its pictures inside" >&2
  exit 1
fi
echo "check-package: $zip: $(wc -l <<<"$listed") entries, modules PE32 with their exports, manual with its pictures"
