#!/usr/bin/env bash
# Installs the built client for the current user, or takes it away again.
#
#   scripts/install.sh [--prefix DIR] [--no-build]
#   scripts/install.sh --uninstall [--prefix DIR] [--remove-user-data]
#
# The installation lives in one folder the user owns, the prefix
# (~/.local/opt/mirolan unless MIROLAN_PREFIX or --prefix says otherwise; the
# copy of this script in an installation takes that one), so the updater can
# replace files in its program folder: <prefix>/bin/ (a copy of build/bin/
# with the configuration the build wrote), devserver in <prefix>/buildtools/,
# the launcher, its shell functions and this script in <prefix>/scripts/, the
# desktop entry as checked in <prefix>/mirolan.desktop. Outside the prefix it
# writes only the launcher on the user's PATH (~/.local/bin/mirolan, a link),
# the icon and the desktop entry "Mirolan" (below
# ${XDG_DATA_HOME:-~/.local/share}) registered as handler of
# x-scheme-handler/mirolan (xdg-mime: ${XDG_CONFIG_HOME:-~/.config}/mimeapps.list;
# update-desktop-database: mimeinfo.cache beside the entry), and records them
# in <prefix>/install-record; files of those names that are not its own stop
# it before it writes anything. Uninstalling removes exactly those and the
# prefix; the client's per-user root stays unless --remove-user-data.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/client_common.sh
source "$here/client_common.sh"

usage() {
  sed -n '4,5p' "${BASH_SOURCE[0]}" | sed 's/^#   /usage: /'
  exit 2
}

# A prefix this script may remove: it holds an installed client and the
# record of an installation.
is_installation() {
  [[ -f "$1/install-record" && -e "$1/bin/mirolan" ]]
}

prefix="${MIROLAN_PREFIX:-$HOME/.local/opt/mirolan}"
if is_installation "$(dirname "$here")"; then
  prefix="$(dirname "$here")"
fi
uninstall=false
remove_user_data=false
build_first=true
while [[ $# -gt 0 ]]; do
  case "$1" in
    --prefix)
      [[ $# -ge 2 ]] || usage
      prefix="$2"
      shift 2
      ;;
    --prefix=*)
      prefix="${1#--prefix=}"
      shift
      ;;
    --uninstall) uninstall=true && shift ;;
    --remove-user-data) remove_user_data=true && shift ;;
    --no-build) build_first=false && shift ;;
    *) usage ;;
  esac
done
if $remove_user_data && ! $uninstall; then
  usage
fi
if [[ "$prefix" != /* ]]; then
  prefix="$PWD/$prefix"
fi
prefix="${prefix%/}"

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
applications="$data_home/applications"
entry_name="mirolan.desktop"
entry="$applications/$entry_name"
icon="$data_home/icons/hicolor/64x64/apps/mirolan.png"
launcher="$HOME/.local/bin/mirolan"
mime_list="$config_home/mimeapps.list"
mime_type="x-scheme-handler/mirolan"
record="$prefix/install-record"
user_root="$(mirolan_user_root)"

# Refuses to go on while a program of the installation runs.
refuse_while_running() {
  if mirolan_programs_run "$prefix/bin"; then
    echo "A client of $prefix is running; close it first." >&2
    exit 1
  fi
}

# The folders of $1 and above it that do not exist yet, deepest first.
missing_folders() {
  local folder="$1"
  while [[ ! -e "$folder" ]]; do
    echo "$folder"
    folder="$(dirname "$folder")"
  done
}

# True when a mimeapps.list holds no association (only groups, comments and
# blank lines).
holds_no_association() {
  ! grep -qvE '^[[:space:]]*(\[.*\])?[[:space:]]*$|^[[:space:]]*#' "$1"
}

# The scheme's default in the user's mimeapps.list, as it stands.
mime_default() {
  [[ -f "$mime_list" ]] || return 0
  awk -v key="$mime_type" '
    /^\[/ { in_default = ($0 == "[Default Applications]") }
    in_default && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$mime_list"
}

# Takes our desktop entry out of the scheme's line of the user's
# mimeapps.list, leaving every other association as it is; the default the
# user had before ($2) comes back when ours was the only one. A list this
# installation created ($1 "created") and that holds nothing else goes.
forget_mime_default() {
  [[ -f "$mime_list" ]] || return 0
  local kept
  kept="$(mktemp "$mime_list.XXXXXX")"
  awk -v key="$mime_type" -v entry="$entry_name" -v earlier="${2:-}" '
    index($0, key "=") == 1 {
      n = split(substr($0, length(key) + 2), apps, ";")
      rest = ""
      for (i = 1; i <= n; i++)
        if (apps[i] != "" && apps[i] != entry)
          rest = rest apps[i] ";"
      if (rest == "")
        rest = earlier
      if (rest != "")
        print key "=" rest
      next
    }
    { print }' "$mime_list" >"$kept"
  if [[ "${1:-}" == created ]] && holds_no_association "$kept"; then
    rm -f "$kept" "$mime_list"
  else
    cat "$kept" >"$mime_list"
    rm -f "$kept"
  fi
}

do_uninstall() {
  if [[ ! -e "$prefix" ]]; then
    echo "Nothing is installed at $prefix."
  elif ! is_installation "$prefix"; then
    echo "$prefix holds no installation of this script; nothing is removed." >&2
    exit 1
  else
    refuse_while_running
  fi
  # The record goes with the prefix: read it first.
  local recorded=()
  if [[ -f "$record" ]]; then
    mapfile -t recorded <"$record"
  fi
  was_recorded() {
    local line
    for line in "${recorded[@]}"; do
      [[ "$line" == "$1" ]] && return 0
    done
    return 1
  }
  if [[ -L "$launcher" && "$(readlink "$launcher")" == "$prefix/"* ]]; then
    rm -f "$launcher"
  fi
  if [[ -f "$entry" ]] && grep -qF "Exec=$launcher " "$entry"; then
    rm -f "$entry"
    local earlier_default
    earlier_default="$(printf '%s\n' "${recorded[@]}" | sed -n 's/^default-before //p' | head -n 1)"
    forget_mime_default "$(was_recorded "created $mime_list" && echo created)" "$earlier_default"
  fi
  if was_recorded "file $icon"; then
    rm -f "$icon"
  fi
  if [[ -d "$applications" ]]; then
    if was_recorded "created $applications/mimeinfo.cache" && ! compgen -G "$applications/*.desktop" >/dev/null; then
      rm -f "$applications/mimeinfo.cache"
    elif command -v update-desktop-database >/dev/null; then
      update-desktop-database "$applications" || true
    fi
  fi
  if is_installation "$prefix"; then
    rm -rf "$prefix"
    echo "Removed the installation at $prefix."
  fi
  if $remove_user_data; then
    rm -rf "$user_root"
    echo "Removed the user's data at $user_root."
  elif [[ -e "$user_root" ]]; then
    echo "The user's data stays at $user_root (--remove-user-data removes it)."
  fi
  # Folders this installation made, deepest first, as far as they are empty.
  local line
  while read -r line; do
    rmdir "$line" 2>/dev/null || true
  done < <(printf '%s\n' "${recorded[@]}" | sed -n 's/^folder //p' | awk '{ print length($0) " " $0 }' |
    sort -rn | cut -d' ' -f2-)
}

do_install() {
  local root build
  root="$(dirname "$here")"
  if is_installation "$root"; then
    echo "This copy installs nothing; run scripts/install.sh of the source tree." >&2
    exit 1
  fi
  build="${MIROLAN_BUILD_DIR:-$root/build}"
  if $build_first; then
    "$root/scripts/build.sh" --client
  fi
  local program
  for program in "$build/bin/mirolan" "$build/buildtools/devserver"; do
    if [[ ! -x "$program" ]]; then
      echo "$program is not built: run scripts/build.sh --client (or ./run.sh) first." >&2
      exit 1
    fi
  done
  local tool
  for tool in xdg-mime update-desktop-database desktop-file-validate; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is missing: install xdg-utils and desktop-file-utils (scripts/deps.sh)." >&2
      exit 1
    fi
  done
  if [[ -e "$prefix" ]] && ! is_installation "$prefix"; then
    if [[ -n "$(ls -A "$prefix")" ]]; then
      echo "$prefix exists and holds no installation of this script; choose another --prefix." >&2
      exit 1
    fi
  fi
  if is_installation "$prefix"; then
    refuse_while_running
  fi
  # Files of the same names that another installation or the user made stay.
  if [[ -e "$launcher" || -L "$launcher" ]] && [[ "$(readlink "$launcher")" != "$prefix/scripts/launcher.sh" ]]; then
    echo "$launcher exists and is not this installation's launcher; nothing was installed." >&2
    exit 1
  fi
  if [[ -e "$entry" ]] && ! grep -qxF "Exec=$launcher %u" "$entry"; then
    echo "$entry exists and is not this installation's entry; nothing was installed." >&2
    exit 1
  fi
  if [[ -e "$icon" ]] && ! grep -qxF "file $icon" "$record" 2>/dev/null; then
    echo "$icon exists and is not this installation's icon; nothing was installed." >&2
    exit 1
  fi

  # What exists before this installation stays when it is removed.
  local earlier=()
  if [[ -f "$record" ]]; then
    mapfile -t earlier < <(grep -E '^(folder|created|default-before) ' "$record")
  fi
  # The scheme's earlier handler comes back at the uninstall.
  local default_now
  default_now="$(mime_default)"
  if [[ -n "$default_now" && "$default_now" != "$entry_name" ]] && ! grep -q '^default-before ' "$record" 2>/dev/null; then
    earlier+=("default-before $default_now")
  fi
  local made=()
  local target
  for target in "$prefix" "$(dirname "$launcher")" "$(dirname "$entry")" "$(dirname "$icon")" "$config_home"; do
    while read -r folder; do
      [[ -n "$folder" ]] && made+=("folder $folder")
    done < <(missing_folders "$target")
  done
  for target in "$mime_list" "$applications/mimeinfo.cache"; do
    [[ -e "$target" ]] || made+=("created $target")
  done

  mkdir -p "$prefix/bin" "$prefix/buildtools" "$prefix/scripts"
  # A replaced file is removed first, so a running copy is never rewritten.
  local config
  for config in mirolan.cfg update.cfg; do
    if [[ -f "$prefix/bin/$config" ]] && ! cmp -s "$build/bin/$config" "$prefix/bin/$config"; then
      cp -a "$prefix/bin/$config" "$prefix/bin/$config.saved"
      echo "The installed $config differed from the build's; it is kept as $prefix/bin/$config.saved."
    fi
  done
  cp -a --remove-destination "$build/bin/." "$prefix/bin/"
  cp -a --remove-destination "$build/buildtools/devserver" "$prefix/buildtools/"
  # The private broker's plugin, which devserver finds beside itself.
  if [[ -f "$build/buildtools/mirolan_broker_guard.so" ]]; then
    cp -a --remove-destination "$build/buildtools/mirolan_broker_guard.so" "$prefix/buildtools/"
  fi
  cp --remove-destination "$root/scripts/launcher.sh" "$root/scripts/client_common.sh" \
    "$root/scripts/install.sh" "$prefix/scripts/"
  chmod 755 "$prefix/scripts/launcher.sh" "$prefix/scripts/install.sh"

  # The record first: an install that stops half-way is still taken away
  # by the uninstall.
  {
    printf '%s\n' "${earlier[@]}" "${made[@]}" | sed '/^$/d' | sort -u
    echo "file $launcher"
    echo "file $entry"
    echo "file $icon"
  } >"$record.new"
  mv -f "$record.new" "$record"

  # The entry is checked in the prefix before it is offered to the desktop.
  cat >"$prefix/$entry_name" <<EOF
[Desktop Entry]
Type=Application
Version=1.0
Name=Mirolan
Comment=Live online tutoring lessons
Exec=$launcher %u
Icon=mirolan
Terminal=false
Categories=Education;
MimeType=$mime_type;
StartupWMClass=mirolan
EOF
  if ! desktop-file-validate "$prefix/$entry_name"; then
    echo "The desktop entry does not validate; nothing was registered." >&2
    exit 1
  fi
  mkdir -p "$(dirname "$launcher")" "$(dirname "$entry")" "$(dirname "$icon")"
  ln -sfn "$prefix/scripts/launcher.sh" "$launcher"
  cp "$prefix/bin/skins/default/LoginForm/logo.png" "$icon"
  cp "$prefix/$entry_name" "$entry.new"
  chmod 644 "$entry.new"
  mv -f "$entry.new" "$entry"
  xdg-mime default "$entry_name" "$mime_type"
  update-desktop-database "$applications"

  echo "Installed the client in $prefix/bin (the updater's program folder)."
  echo "Launcher: $launcher; desktop entry: $entry (handler of $mime_type)."
  case ":$PATH:" in
    *":$(dirname "$launcher"):"*) ;;
    *) echo "$(dirname "$launcher") is not on PATH: add it, or start $launcher by its full path." ;;
  esac
}

if $uninstall; then
  do_uninstall
else
  do_install
fi
