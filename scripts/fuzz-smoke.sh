#!/usr/bin/env bash
# Bounded fuzz runs as part of the tests: png_codec_fuzz for 45 s, seeded
# with the PNG corpus, rdg_descriptor_fuzz for 20 s, seeded with hostile
# descriptors, picture_data_fuzz for 20 s, seeded with stored pictures,
# package_reader_fuzz for 20 s, seeded with two small resource packages,
# png_inflate_fuzz for 20 s, seeded with zlib streams of every kind,
# and the skin text targets (skin_value_fuzz, skin_path_fuzz,
# skin_file_fuzz) for 15 s each;
# fails when a target crashes, leaks or hangs. Builds only the
# fuzz targets and what they link.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "=== fuzz smoke: png_codec_fuzz, 45 s over the PNG corpus ==="
status=0
"$root/scripts/fuzz.sh" png_codec_fuzz 45 "$root/../shared/png-corpus" || status=1
echo "=== fuzz smoke: rdg_descriptor_fuzz, 20 s over hostile descriptors ==="
"$root/scripts/fuzz.sh" rdg_descriptor_fuzz 20 "$root/fuzz/seeds/rdg" || status=1
echo "=== fuzz smoke: picture_data_fuzz, 20 s over stored pictures ==="
"$root/scripts/fuzz.sh" picture_data_fuzz 20 "$root/fuzz/seeds/picture_data" || status=1
echo "=== fuzz smoke: package_reader_fuzz, 20 s over resource packages ==="
"$root/scripts/fuzz.sh" package_reader_fuzz 20 "$root/fuzz/seeds/package" || status=1
echo "=== fuzz smoke: png_inflate_fuzz, 20 s over zlib streams ==="
"$root/scripts/fuzz.sh" png_inflate_fuzz 20 "$root/fuzz/seeds/inflate" || status=1
for target in skin_value skin_path skin_file; do
  echo "=== fuzz smoke: ${target}_fuzz, 15 s ==="
  "$root/scripts/fuzz.sh" "${target}_fuzz" 15 "$root/fuzz/seeds/$target" || status=1
done
exit $status
