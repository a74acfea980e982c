#!/usr/bin/env bash
# ./run's usage: printed whole by --help (exit 0), naming every step its case
# statement knows, with nothing of the script's code; an unknown step exits 2.
set -u
RUN=${1:?usage: run_usage_test.sh PATH/TO/run}
fail=0
usage=$("$RUN" --help); status=$?
[ $status -eq 0 ] || { echo "run --help exited $status"; fail=1; }
if grep -q -e 'set -' -e 'cd ' -e '^#' <<<"$usage"; then echo "run --help prints code: $usage"; fail=1; fi
# The steps: the case labels of the dispatch, one pattern per line.
steps=$(sed -n 's/^  \([a-z][a-z]*\))$/\1/p' "$RUN")
[ -n "$steps" ] || { echo "no steps found in $RUN"; fail=1; }
for step in $steps; do
  grep -q "^  \./run $step\b" <<<"$usage" || { echo "usage lacks step $step"; fail=1; }
done
"$RUN" no-such-step >/dev/null 2>&1; status=$?
[ $status -eq 2 ] || { echo "run no-such-step exited $status"; fail=1; }
exit $fail
