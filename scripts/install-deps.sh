#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing Zivuder:
# the Linux toolchain, GoogleTest, Google Benchmark, SQLite, clang with
# libFuzzer for the fuzz targets, and for the Windows DLL the MinGW-w64 i686
# cross compiler and 32-bit Wine.
# With --linux, only what the Linux build needs.
set -euo pipefail

linux_packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3)
# clang 16: clang 14 refuses the field tables' consteval bounds checks.
fuzz_packages=(clang-16 libclang-rt-16-dev)
win32_packages=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32)

wanted=("${linux_packages[@]}")
[ "${1:-}" = --linux ] || wanted+=("${fuzz_packages[@]}" "${win32_packages[@]}")
missing=()
for p in "${wanted[@]}"; do
  if [ "$p" = wine32 ]; then
    dpkg-query -W -f='${Status}' "wine32:i386" 2>/dev/null | grep -q "install ok installed" || missing+=("wine32:i386")
  else
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Zivuder needs these packages: ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
  exit 1
fi
if printf '%s\n' "${missing[@]}" | grep -q '^wine32'; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
