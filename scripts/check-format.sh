#!/bin/sh
# Checks that every C++ source of the tree is laid out as .clang-format
# says and names the files that are not; `--fix` lays them out.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
cd "$ROOT"
FORMAT=clang-format-14
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 "$FORMAT" -i
    exit 0
fi
SAID=$(mktemp)
trap 'rm -f "$SAID"' EXIT
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 "$FORMAT" --dry-run -Werror 2>"$SAID"; then
    grep -o '^[^:]*\.[ch]p*:' "$SAID" | tr -d ':' | sort -u >&2
    echo "These files are not laid out as .clang-format says: scripts/check-format.sh --fix" >&2
    exit 1
fi
