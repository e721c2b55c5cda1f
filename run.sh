#!/usr/bin/env bash
# Installs what is missing, builds the client and what it starts (no tests,
# see scripts/build.sh --client) and starts the client. When the client's
# configuration points at a backend and a real-time broker on loopback and
# none answers, a private Mosquitto broker and a development backend
# (devserver) are started first and stopped once the client, and a client
# it started again (a sign-out), have ended.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/client_common.sh
source "$root/scripts/client_common.sh"
# Before minutes of building: the client needs a display to show anything.
mirolan_require_display || exit 1
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --client
client="$root/build/bin/mirolan"
if [[ ! -x "$client" ]]; then
  echo "The client program (build/bin/mirolan) was not built." >&2
  exit 1
fi
mirolan_run_client "$root/build/buildtools/devserver" "$client" "" "$@"
