#!/usr/bin/env bash
# Lays every .ui file out as Qt Designer writes it on save: the form goes through Designer's own
# reader and writer (scripts/uiformat, built into build-uiformat/), so only the layout changes.
# With --check it changes nothing and fails, naming the files, when one is laid out otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(cmake -S scripts/uiformat -B build-uiformat -G Ninja -DCMAKE_BUILD_TYPE=Release 2>&1 &&
  cmake --build build-uiformat 2>&1) || { echo "$log" >&2; exit 2; }
mapfile -d '' files < <(git ls-files -z '*.ui')
if [ "${1:-}" = "--check" ]; then
  status=0
  stale=$(build-uiformat/uiformat --check "${files[@]}") || status=$?
  if [ -n "$stale" ]; then
    echo "Not laid out as Qt Designer writes a form (scripts/format-ui.sh mends them):" >&2
    echo "$stale" >&2
  fi
  exit "$status"
fi
build-uiformat/uiformat "${files[@]}"
