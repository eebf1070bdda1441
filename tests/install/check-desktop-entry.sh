#!/usr/bin/env bash
# Installs the build into a folder of its own, with a blank in its path, and checks what a desktop
# finds there: an entry desktop-file-validate accepts, whose Exec starts the installed program,
# and the icon it names in the hicolor theme at every size.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelmor install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/pelmor.desktop"
desktop-file-validate "$entry"
command=$(sed -n 's/^Exec=//p' "$entry")
[ "$command" = "\"$prefix/pelmor\"" ] || { echo "Exec=$command, not the installed program" >&2; exit 1; }
[ -x "$prefix/pelmor" ] || { echo "no program at $prefix/pelmor" >&2; exit 1; }
grep -qx 'Icon=pelmor' "$entry" || { echo "the entry names another icon" >&2; exit 1; }
[ -s "$prefix/share/icons/hicolor/scalable/apps/pelmor.svg" ] || { echo "no scalable icon" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pelmor.png"
  # A PNG's width and height stand in its header, from byte 16, as 32-bit big-endian numbers.
  read -r width height < <(python3 -c 'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1],"rb").read()[16:24]))' "$icon")
  [ "$width $height" = "$size $size" ] || { echo "$icon is ${width}x${height}" >&2; exit 1; }
done
