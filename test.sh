#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
export LANG=C.UTF-8
cd "$root/build"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  # At the very end, where a log cut in the middle still shows them: the
  # failed cases, and the failed tests run once more (a pass there marks a
  # flaky test; the run still fails).
  failed_cases="$(grep -h -A4 -E ': Failure$|^\[  FAILED  \] [A-Za-z_]+\.[A-Za-z_]+ \(' \
    Testing/Temporary/LastTest*.log | cut -c1-300 | tail -n 60 || true)"
  echo "Failed tests run again:"
  ctest --rerun-failed --output-on-failure 2>&1 | tail -n 40 || true
  echo "Failed cases of the first run:"
  echo "$failed_cases"
fi
exit "$status"
