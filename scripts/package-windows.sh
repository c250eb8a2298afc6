#!/usr/bin/env bash
# The Windows release package: build/dist/orvl-VERSION-windows-x64.zip, a
# folder ORVL with orvl.exe (the windows preset's), the reference data it
# reads from its input folder (made by refdata_maker from data/, with the
# release preset) and the text for Windows users (packaging/windows/
# README.txt, beside orvl.exe and in docs/, the folder that marks the
# program's own). VERSION is the program's own.
#
# Nothing of the simulator or its SDK goes in: orvl.exe loads the user's
# SimConnect.dll at run time and does not import it; the embedded
# simulator's DLL of that name, built beside orvl.exe for the tests under
# Wine, stays out. The script checks both and prints the listing.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)

version=$(grep -o 'gf_parseVersion("[0-9.]*")' src/core/version.cpp | grep -o '[0-9][0-9.]*')
name=orvl-$version-windows-x64
dist=$project/build/dist
stage=$dist/$name
zip=$dist/$name.zip

prefix=$(scripts/windows-deps.sh | tail -n1)
cmake --preset windows -DORVL_WINDOWS_DEPS="$prefix" >/dev/null
cmake --build --preset windows -j "$(nproc)" --target orvl
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target refdata_maker
exe=build/windows/src/orvl.exe

if x86_64-w64-mingw32-objdump -p "$exe" | grep -i 'DLL Name:' | grep -iq simconnect; then
  echo "package-windows: $exe imports SimConnect.dll" >&2
  exit 1
fi

rm -rf "$stage" "$zip"
mkdir -p "$stage/ORVL/docs" "$stage/ORVL/input"
cp "$exe" "$stage/ORVL/"
build/release/tools/refdata_maker/refdata_maker --data data --out "$stage/refdata" >/dev/null
cp "$stage/refdata/input/"*.xml "$stage/ORVL/input/"
# Windows' own line ends for the text.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/ORVL/README.txt"
cp "$stage/ORVL/README.txt" "$stage/ORVL/docs/README.txt"

(cd "$stage" && zip -qrX "$zip" ORVL)
rm -rf "$stage"

listing=$(unzip -Z1 "$zip")
if grep -iE 'simconnect|\.dll$|\.lib$|\.h$' <<<"$listing"; then
  echo "package-windows: the package holds a file of the simulator or its SDK" >&2
  exit 1
fi
unzip -l "$zip"
echo "package-windows: $zip"
