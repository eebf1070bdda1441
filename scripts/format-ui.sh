#!/usr/bin/env bash
# Writes every .ui file as Qt Designer saves it when it is opened and saved unchanged: the form is
# opened and saved by Designer's own form editor (scripts/uiformat, built into build-uiformat/).
# With --check it changes nothing and fails, naming the files, when one is written otherwise.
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
