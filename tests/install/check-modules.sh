#!/usr/bin/env bash
# Installs the build into a folder of its own and checks that the modules the program loads on
# first use lie where it looks for them: plugins/ beside the installed program.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelmor install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/pelmor" ] || { echo "no program at $prefix/pelmor" >&2; exit 1; }
for module in pelmorwebpage pelmortransfer; do
  [ -s "$prefix/plugins/$module.so" ] || { echo "no $module.so in $prefix/plugins" >&2; exit 1; }
done
