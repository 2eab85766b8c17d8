#!/usr/bin/env bash
# Runs the Skin Tool on the bundled demo: builds win64, then, in a throwaway
# Wine prefix, installs the stand-in suite, lays out the tool folder and
# starts the tool in a Wine desktop.
#   scripts/run-demo.sh              with a display: you drive the tool
#   scripts/run-demo.sh --headless   (or no display) it is driven as a user
#                                    would, and what happened is printed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
headless=
[ "${1:-}" = --headless ] && headless=--headless
[ -n "${DISPLAY:-}" ] || headless=--headless
"$root/scripts/install-deps.sh"
# Only what the demo runs: the tool folder (SkinTool.exe, rcc.exe), the
# stand-in suite and the demo's user.
dir=$root/build/win64
[ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRD_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
cmake --build "$dir" --target skin_tool_folder suite demo_driver
if [ -n "$headless" ]; then
  exec "$root/scripts/with-wine.sh" "$root/scripts/demo-session.sh" "$root/build/win64" --headless
fi
RD_WINE_DISPLAY=host exec "$root/scripts/with-wine.sh" "$root/scripts/demo-session.sh" "$root/build/win64"
