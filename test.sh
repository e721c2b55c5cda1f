#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DMIROLAN_WERROR=ON
export LANG=C.UTF-8
cd "$root/build"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  # The failed cases once more at the very end, where a log cut in the
  # middle still shows them.
  echo "Failed cases:"
  grep -h -A4 -E ': Failure$|^\[  FAILED  \] [A-Za-z_]+\.[A-Za-z_]+ \(' Testing/Temporary/LastTest*.log \
    | cut -c1-300 | tail -n 80 || true
fi
exit "$status"
