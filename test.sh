#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DMIROLAN_WERROR=ON
export LANG=C.UTF-8
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
