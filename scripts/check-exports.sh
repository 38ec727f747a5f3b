#!/usr/bin/env bash
# Checks a built library's export table against programa/Zivuder.def: each
# name there is exported under its plain name, and no other name is. And that
# the library carries no test hook at all: no symbol of rt::testing, hidden or
# not, in its symbol table.
#
#   scripts/check-exports.sh LIBRARY      (libzivuder.so or Zivuder.dll)
#
# A shared object's names are its defined dynamic symbols (nm -D
# --defined-only); a DLL's, the names of its export directory (objdump -p).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
library=${1:?usage: scripts/check-exports.sh LIBRARY}
file=$(basename "$library")

case "${file,,}" in
  *.dll)
    exported=$(i686-w64-mingw32-objdump -p "$library" |
      sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p')
    symbols=$(i686-w64-mingw32-nm -C "$library" 2>/dev/null || true) ;;
  *)
    exported=$(nm -D --defined-only "$library" | awk '{ print $NF }')
    symbols=$(nm -C "$library" 2>/dev/null || true) ;;
esac
# The names the module-definition file exports, one a line after EXPORTS: the
# name after "==" where there is one, else the first.
mapfile -t wanted < <(sed -n '/^EXPORTS/,$ { /^EXPORTS/d; s/;.*//
    /==/ { s/.*==[[:space:]]*\([^[:space:]]*\).*/\1/p; d; }
    s/^[[:space:]]*\([^[:space:]=]*\).*/\1/p }' "$root/programa/Zivuder.def" | grep -v '^$')
if [ "${#wanted[@]}" -eq 0 ]; then
  echo "no exports read from programa/Zivuder.def" >&2
  exit 1
fi

fail=0
# Nothing beyond them: no internal symbol, no decorated twin.
for name in $exported; do
  if ! printf '%s\n' "${wanted[@]}" | grep -qxF "$name"; then
    echo "$file also exports $name" >&2
    fail=1
  fi
done
for name in "${wanted[@]}"; do
  if grep -qxF "$name" <<<"$exported"; then
    continue
  elif grep -qE "^_?${name}@[0-9]+\$" <<<"$exported"; then
    echo "$file exports $name only in decorated form ($(grep -E "^_?${name}@" <<<"$exported"))" >&2
  else
    echo "$file does not export $name" >&2
  fi
  fail=1
done
hooks=$(grep -F 'zivuder::rt::testing::' <<<"$symbols" || true)
if [ -n "$hooks" ]; then
  echo "$file carries test hooks:" >&2
  echo "$hooks" >&2
  fail=1
fi
exit "$fail"
