#!/usr/bin/env bash
# The launcher of an installed client (scripts/install.sh links it as
# ~/.local/bin/mirolan; the desktop entry starts it with a "mirolan://" link
# as its first argument). It lives in <prefix>/scripts/ beside the program
# folder <prefix>/bin/ and starts the client there with its arguments
# unchanged, first starting the private broker and devserver as ./run.sh
# does when the configuration points at loopback and nothing answers there;
# devserver's data and log then live in devserver/ of the per-user root.
set -euo pipefail
prefix="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
bin="$prefix/bin"
if [[ ! -x "$bin/mirolan" ]]; then
  echo "No installed client at $bin (install it again with scripts/install.sh)." >&2
  exit 1
fi
# shellcheck source=scripts/client_common.sh
source "$prefix/scripts/client_common.sh"
mirolan_run_client "$prefix/buildtools/devserver" "$bin/mirolan" "$(mirolan_user_root)/devserver" "$@"
