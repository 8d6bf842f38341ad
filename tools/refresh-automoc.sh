#!/usr/bin/env bash
# AUTOMOC in an existing build tree misses headers added since its last run (new files reach the
# target through a glob). When the set of headers changed, drop the moc caches so they are rebuilt.
set -euo pipefail
build=${1:-build}
stamp="$build/.header-list"
list=$(cd "$(dirname "$0")/.." && find appcode kivy_translate translations rytmoclicker_pa tests -name '*.h' 2>/dev/null | sort)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$list" ]; then
  find "$build" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} + 2>/dev/null || true
  find "$build" -name ParseCache.txt -delete 2>/dev/null || true
  printf '%s' "$list" > "$stamp"
fi
