#!/usr/bin/env bash
# Fails when a C++ source is not laid out as .clang-format says (`clang-format -i FILE` mends it)
# or a .ui file not as Qt Designer writes it (`scripts/format-ui.sh` mends them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
scripts/format-ui.sh --check
