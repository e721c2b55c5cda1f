#!/usr/bin/env bash
# Formats every C++ source of the tree with the house style (.clang-format);
# with --check, changes nothing and lists the files that differ (exit 1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-clang-format}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc')
else
    mapfile -d '' files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) \
        -type f -printf '%P\0')
fi
[[ ${#files[@]} -gt 0 ]] || exit 0
if [[ "${1:-}" == "--check" ]]; then
    # --dry-run -Werror names each file that would change; several at a time.
    if ! out=$(printf '%s\0' "${files[@]}" |
        xargs -0 -r -n 40 -P "$(nproc)" "$tool" --style=file --dry-run -Werror 2>&1); then
        grep -oE '^[^:]+\.(cpp|h|cc):' <<<"$out" | sort -u | sed 's/:$//; s/^/not formatted: /'
        echo "run scripts/format.sh to format them"
        exit 1
    fi
    exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" --style=file -i
