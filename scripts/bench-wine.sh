#!/usr/bin/env bash
# Builds the optimised win64 build of the Windows benchmarks in
# build/bench-win64 and runs each under Wine (or those named:
# scripts/bench-wine.sh bench_drawing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir=$root/build/bench-win64
[ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DRD_BENCH=ON -DRD_TESTS=OFF
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(cmake --build "$dir" --target help | sed -n 's/^\(bench_[a-z_]*\):.*/\1/p' | sort -u)
fi
cmake --build "$dir" --target "${names[@]}"
for n in "${names[@]}"; do
  exe=$(find "$dir/bench" -maxdepth 2 -type f -name "$n.exe" | head -n1)
  [ -n "$exe" ] || { echo "no benchmark $n" >&2; exit 2; }
  echo "=== $n (win64, under Wine) ==="
  "$root/scripts/with-wine.sh" /usr/lib/wine/wine64 "$exe"
done
