# shellcheck shell=bash
# Sourced by run.sh, scripts/second_client.sh and the installed launcher
# (scripts/launcher.sh): the display check, the development broker
# (Mosquitto) and the development backend (devserver) on loopback.

MIROLAN_DEVSERVER_PID=""
MIROLAN_BROKER_PID=""
MIROLAN_BROKER_FOLDER=""
MIROLAN_BROKER_ARGS=()
MIROLAN_CLIENTS_LOCK=""

# Says in one line why the client cannot open its windows here, and fails.
mirolan_require_display() {
  if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || -n "${QT_QPA_PLATFORM:-}" ]]; then
    return 0
  fi
  echo "No X display (DISPLAY is not set): start the client from a desktop session, over ssh -X, or under xvfb-run." >&2
  return 1
}

# "host port" of the backend a client configuration file points at (the
# login endpoint's address).
mirolan_backend_address() {
  sed -nE 's|.*req_login[[:space:]]*=[[:space:]]*"https?://([^/:"]+):([0-9]+).*|\1 \2|p' "$1" | head -n 1
}

# "host port" of the real-time broker: MIROLAN_RTC_BROKER, else "broker" of
# the configuration file's rtc group, else the client's default.
mirolan_broker_address() {
  local text="${MIROLAN_RTC_BROKER:-}"
  if [[ -z "$text" ]]; then
    text="$(sed -nE 's|^[[:space:]]*broker[[:space:]]*=[[:space:]]*"([^"]+)".*|\1|p' "$1" | head -n 1)"
  fi
  text="${text:-127.0.0.1:1883}"
  echo "${text%:*} ${text##*:}"
}

# The client's per-user root: "mirolan" in $APPDATA when set, otherwise in
# $XDG_CONFIG_HOME, otherwise in ~/.config.
mirolan_user_root() {
  echo "${APPDATA:-${XDG_CONFIG_HOME:-$HOME/.config}}/mirolan"
}

# The heartbeat channel's host of a client configuration file.
mirolan_heartbeat_host() {
  sed -nE 's|^[[:space:]]*req_heartbeat[[:space:]]*=[[:space:]]*"([^"]*)".*|\1|p' "$1" | head -n 1
}

# True when something accepts connections at host and port.
mirolan_port_answers() {
  timeout 1 bash -c "exec 3<>/dev/tcp/$1/$2" 2>/dev/null
}

# Starts devserver ($1) in the background when the configuration file $2
# points at a loopback backend that nobody answers for; its data and log are
# kept in the folder $3 (by default a folder of the per-user data folder), so
# uploads survive. Its heartbeat channel listens on the configuration's
# heartbeat host when that is on loopback.
mirolan_devserver_up() {
  local server="$1" config="$2" host="" port=""
  local data="${3:-${XDG_DATA_HOME:-$HOME/.local/share}/mirolan-devserver}"
  read -r host port < <(mirolan_backend_address "$config") || true
  case "$host" in
    127.0.0.1 | localhost) ;;
    *) return 0 ;;  # a real backend: nothing to start
  esac
  if mirolan_port_answers "$host" "$port"; then
    echo "devserver: something already answers on $host:$port; using it."
    return 0
  fi
  if [[ ! -x "$server" ]]; then
    echo "devserver is not built ($server); the client will find no backend."
    return 0
  fi
  local heartbeat=()
  local heartbeat_host
  heartbeat_host="$(mirolan_heartbeat_host "$config")"
  if [[ "$heartbeat_host" =~ ^127\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    heartbeat=(--heartbeat-host "$heartbeat_host")
  fi
  mkdir -p "$data"
  mirolan_exec_unlocked "$server" --data "$data" --port "$port" "${heartbeat[@]}" "${MIROLAN_BROKER_ARGS[@]}" \
    >>"$data/devserver.log" 2>&1 &
  MIROLAN_DEVSERVER_PID=$!
  local _
  for _ in $(seq 100); do
    if mirolan_port_answers "$host" "$port"; then
      echo "devserver: started on http://$host:$port/ (data and log in $data)"
      return 0
    fi
    if ! kill -0 "$MIROLAN_DEVSERVER_PID" 2>/dev/null; then
      MIROLAN_DEVSERVER_PID=""
      echo "devserver did not start; see $data/devserver.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "devserver did not answer within 10 s; see $data/devserver.log" >&2
  mirolan_devserver_down
  return 1
}

# Stops the devserver mirolan_devserver_up started, if any.
mirolan_devserver_down() {
  if [[ -n "$MIROLAN_DEVSERVER_PID" ]]; then
    kill "$MIROLAN_DEVSERVER_PID" 2>/dev/null || true
    wait "$MIROLAN_DEVSERVER_PID" 2>/dev/null || true
    MIROLAN_DEVSERVER_PID=""
  fi
}

# Starts a private Mosquitto broker when the configuration file $2 points the
# real-time services at a loopback broker that nobody answers for. Its files
# live in a new folder under /tmp (a broker started as root runs as the
# mosquitto user, which cannot reach a home folder), removed when it stops.
# devserver ($1) writes its files; devserver, started after it, provisions
# each lesson's members on it.
mirolan_broker_up() {
  local server="$1" config="$2" host="" port=""
  read -r host port < <(mirolan_broker_address "$config") || true
  case "$host" in
    127.0.0.1 | localhost) ;;
    *) return 0 ;;
  esac
  if mirolan_port_answers "$host" "$port"; then
    echo "broker: something already answers on $host:$port; using it."
    return 0
  fi
  local broker=/usr/sbin/mosquitto
  if [[ ! -x "$server" || ! -x "$broker" ]]; then
    echo "broker: $broker or devserver is missing; lessons will find no broker."
    return 0
  fi
  MIROLAN_BROKER_FOLDER="$(mktemp -d /tmp/mirolan-broker-XXXXXX)"
  if ! "$server" --write-broker "$MIROLAN_BROKER_FOLDER" --broker "$host:$port"; then
    mirolan_broker_down
    return 1
  fi
  mirolan_exec_unlocked "$broker" -c "$MIROLAN_BROKER_FOLDER/mosquitto.conf" >/dev/null 2>&1 &
  MIROLAN_BROKER_PID=$!
  local _
  for _ in $(seq 100); do
    if mirolan_port_answers "$host" "$port"; then
      MIROLAN_BROKER_ARGS=(--broker "$host:$port" --broker-admin-file "$MIROLAN_BROKER_FOLDER/admin")
      echo "broker: started on $host:$port"
      return 0
    fi
    if ! kill -0 "$MIROLAN_BROKER_PID" 2>/dev/null; then
      # Its folder goes when this script ends: show the end of its log now.
      echo "broker did not start on $host:$port; its log ends:" >&2
      tail -n 5 "$MIROLAN_BROKER_FOLDER/mosquitto.log" >&2 2>/dev/null || true
      MIROLAN_BROKER_PID=""
      return 1
    fi
    sleep 0.1
  done
  echo "broker did not answer within 10 s" >&2
  mirolan_broker_down
  return 1
}

# Stops the broker mirolan_broker_up started, if any, and removes its files.
mirolan_broker_down() {
  if [[ -n "$MIROLAN_BROKER_PID" ]]; then
    kill "$MIROLAN_BROKER_PID" 2>/dev/null || true
    wait "$MIROLAN_BROKER_PID" 2>/dev/null || true
    MIROLAN_BROKER_PID=""
  fi
  if [[ -n "$MIROLAN_BROKER_FOLDER" ]]; then
    rm -rf "$MIROLAN_BROKER_FOLDER"
    MIROLAN_BROKER_FOLDER=""
  fi
}

# The tree whose clients share the broker and devserver: the build (or the
# installation) that holds devserver ($1) in its buildtools/ folder. Its
# program folders (build/bin, each second client's folder) lie below it.
mirolan_services_scope() {
  (cd "$(dirname "$1")/.." && pwd)
}

# The lock file of the scope $1: one a tree, outside it (an installation
# holds only its own files).
mirolan_clients_lock() {
  echo "${XDG_RUNTIME_DIR:-/tmp}/mirolan-clients-$(id -u)-$(printf '%s' "$1" | md5sum | cut -c1-16).lock"
}

# True when a client, its browser program or its updater runs from the
# folder $1 or a program folder below it (as a process of this user). A
# client that was killed is gone from the list with its process.
mirolan_programs_run() {
  # One find for all: a command per process took tens of seconds on a busy
  # machine.
  local found name patterns=()
  for name in mirolan webviewer update; do
    patterns+=(-lname "$1/$name" -o -lname "$1/*/$name" -o)
  done
  unset 'patterns[-1]'
  found="$(find /proc -mindepth 2 -maxdepth 2 -name exe \( "${patterns[@]}" \) -print -quit 2>/dev/null)"
  [[ -n "$found" ]]
}

# Runs a command in place of this (background) shell without the lock of
# mirolan_run_client: a service must not hold it.
mirolan_exec_unlocked() {
  if [[ -n "${MIROLAN_CLIENTS_LOCK:-}" ]]; then
    exec "$@" {MIROLAN_CLIENTS_LOCK}>&-
  fi
  exec "$@"
}

# Waits, when this script started the broker or devserver, until no program
# of the scope $1 runs any more and no other script of it holds the lock
# (fd $2 here; each holds it shared from before it looks for the services to
# its end): a second client on the same services, a sign-out, the
# reset-password page and an update that end the client and start it again,
# all still need them.
mirolan_wait_for_programs() {
  if [[ -z "$MIROLAN_DEVSERVER_PID$MIROLAN_BROKER_PID" ]]; then
    return 0
  fi
  while mirolan_programs_run "$1" || ! flock -x -n "$2"; do
    sleep 1
  done
}

# Starts the client $2 (the "mirolan" of a program folder) with the
# arguments after the first three, after the broker and devserver ($1) that
# its folder's configuration asks for, devserver keeping its data in $3
# (empty: the default folder), and ends the script with the client's exit
# status. A script that started the services stops them once no client of
# the same tree runs any more, whichever script started that client.
mirolan_run_client() {
  local server="$1" client="$2" data="$3"
  shift 3
  local folder scope
  folder="$(dirname "$client")"
  scope="$(mirolan_services_scope "$server")"
  mirolan_require_display || exit 1
  trap mirolan_services_down EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  exec {MIROLAN_CLIENTS_LOCK}>>"$(mirolan_clients_lock "$scope")"
  # Held shared to the script's end: the script that started the services
  # does not stop them under a start that just found them.
  flock -s "$MIROLAN_CLIENTS_LOCK"
  mirolan_broker_up "$server" "$folder/mirolan.cfg"
  mirolan_devserver_up "$server" "$folder/mirolan.cfg" "$data"
  local status=0
  # Nor does the client hold it: what it starts may outlive it.
  "$client" "$@" {MIROLAN_CLIENTS_LOCK}>&- || status=$?
  mirolan_wait_for_programs "$scope" "$MIROLAN_CLIENTS_LOCK"
  exit "$status"
}

# Stops what the functions above started.
mirolan_services_down() {
  mirolan_devserver_down
  mirolan_broker_down
}
