#!/usr/bin/env bash
# Builds Zivuder.dll for 32-bit Windows with MinGW-w64, checks its export
# table, and runs the Win32 tests under Wine.
#
#   scripts/test-win32.sh [build-dir]     (default: build-win32 in the checkout)
#
# Wine runs with its own prefix inside the build tree (<build-dir>/wine-prefix,
# whose drive C is <build-dir>/wine-prefix/drive_c) and WINEDEBUG=-all.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build-win32}" && cd "${1:-$root/build-win32}" && pwd)
jobs=$(nproc 2>/dev/null || echo 8)
objdump=i686-w64-mingw32-objdump

phase_start=$SECONDS
phase() {  # prints how long the previous phase took
  echo "win32: $1 ($((SECONDS - phase_start)) s)" >&2
  phase_start=$SECONDS
}

# ---- configure and build ----
cmake -G Ninja -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DZIVUDER_BENCHMARKS=OFF -DZIVUDER_WERROR=ON >/dev/null
phase "configured"
if ! ninja -C "$build" -j"$jobs" >"$build/ninja.log" 2>&1; then
  cat "$build/ninja.log" >&2
  exit 1
fi
phase "built"

# ---- the DLL's format, imports and exports ----
dll="$build/Zivuder.dll"
fail=0
if ! "$objdump" -f "$dll" | grep -q 'file format pei-i386'; then
  echo "Zivuder.dll is not a PE32 image for Intel 80386" >&2
  fail=1
fi
headers=$("$objdump" -p "$dll")
# Only system DLLs: the GCC runtime (libgcc, libstdc++, winpthread) is linked in.
for imported in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers"); do
  case "${imported,,}" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
    *) echo "Zivuder.dll needs $imported, which not every Windows system has" >&2; fail=1 ;;
  esac
done
# The 17 exports under their plain names, and nothing else.
"$root/scripts/check-exports.sh" "$dll" || fail=1
[ "$fail" -eq 0 ] || exit 1
phase "exports checked"

# ---- the tests under Wine ----
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers in a fresh prefix: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
# Wine hands the Unix environment to the programs: no host setting of the
# caller's may steer the tests.
unset ZIVUDER_MODULE_DIR ZIVUDER_DRIVE_ROOT VORNSUITE_DB
# Wine's drive Z is the Unix root.
export ZIVUDER_TEST_BINARY_DIR="Z:${build//\//\\}"
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  if ! wineboot --init >"$build/wineboot.log" 2>&1 || ! wineserver -w; then
    cat "$build/wineboot.log" >&2
    echo "the Wine prefix $WINEPREFIX could not be made" >&2
    rm -rf "$WINEPREFIX"  # so that the next run makes it afresh
    exit 1
  fi
  phase "Wine prefix made"
fi

# Each run starts from a drive C that holds only what Wine put there: the
# programs' names are used as written, so the tests' files land in drive C.
find "$WINEPREFIX/drive_c" -mindepth 1 -maxdepth 1 ! -name windows ! -name users \
  ! -name 'Program Files' ! -name 'Program Files (x86)' ! -name ProgramData -exec rm -rf {} +

cd "$build"
status=0
wine ./zivuder-tests.exe --gtest_brief=1 || status=1
wine ./zivuder-dll-test.exe --gtest_brief=1 || status=1
wine ./zivuder-c-caller.exe || status=1
phase "tests run under Wine"
exit "$status"
