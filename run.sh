#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the client.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
client="$root/build/bin/mirolan"
if [[ ! -x "$client" ]]; then
  echo "Everything that exists is built, but the client program (build/bin/mirolan) is not built yet."
  exit 0
fi
exec "$client" "$@"
