#!/usr/bin/env bash
# Starts a second client beside the one ./run.sh started, in the student role
# (or the role given as MIROLAN_SECOND_ROLE): the client allows one client per
# role, and the role comes from "mirolan.cfg" in the program folder, so each
# role started this way runs from a program folder of its own,
# build/second-client/role-<role>/, and a third client of another role never
# rewrites the configuration of one already running.
#
# That folder holds copies of build/bin, refreshed at every start: the client
# finds its program folder through /proc/self/exe, so a folder of symbolic
# links would resolve to build/bin, and a copy is never written through into
# build/bin by the second folder's updater. Each role also keeps its per-user
# data apart (APPDATA, one folder a role), so the clients do not share account
# rows, upload queue, device settings or web storage. Arguments are passed to
# the client.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bin"
role="${MIROLAN_SECOND_ROLE:-1}"

if [[ ! -x "$bin/mirolan" ]]; then
  echo "The client is not built yet: run ./run.sh (or scripts/build.sh) first." >&2
  exit 1
fi
if [[ ! "$role" =~ ^[0-5]$ ]]; then
  echo "MIROLAN_SECOND_ROLE must be a role from 0 to 5, not '$role'." >&2
  exit 1
fi
folder="$root/build/second-client/role-$role"
data="${MIROLAN_SECOND_APPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}/mirolan-second-client/role-$role}"

# shellcheck source=scripts/client_common.sh
source "$root/scripts/client_common.sh"
mirolan_require_display || exit 1

mkdir -p "$folder" "$data"
# Newer files of the build replace older copies; a replaced file is removed
# first, so a copy that a running second client has open is never rewritten.
cp -a -u --remove-destination "$bin/." "$folder/"
if ! grep -qE '^[[:space:]]*role[[:space:]]*=' "$bin/mirolan.cfg"; then
  echo "$bin/mirolan.cfg has no role setting." >&2
  exit 1
fi
sed -E "s/^([[:space:]]*role[[:space:]]*=[[:space:]]*)-?[0-9]+;/\1$role;/" "$bin/mirolan.cfg" >"$folder/mirolan.cfg.new"
mv -f "$folder/mirolan.cfg.new" "$folder/mirolan.cfg"

echo "Second client: role $role, program folder $folder, data $data"
export APPDATA="$data"
mirolan_run_client "$root/build/buildtools/devserver" "$folder/mirolan" "" "$@"
