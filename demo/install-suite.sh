#!/usr/bin/env bash
# Installs the stand-in Systavo suite into the Wine prefix in force, as its
# installer would: Pavo.exe under C:\Program Files (x86)\Corvane\Systavo\,
# its Skin\ folder with classic.dll and public.dll built from this demo skin
# by our rcc.exe, the uninstall entry Systavo_is1 with InstallLocation in
# the 32-bit registry view, and Main.ini selecting the classic skin.
# Run it inside a Wine session (scripts/with-wine.sh sets WINEPREFIX and
# WINELOADER):
#   scripts/with-wine.sh demo/install-suite.sh build/win64
set -euo pipefail
demo=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
: "${WINEPREFIX:?run inside a Wine session}" "${WINELOADER:?run inside a Wine session}"
wine() { "$WINELOADER" "$@"; }

suite_windows='C:\Program Files (x86)\Corvane\Systavo\'
suite=$(wine winepath -u "$suite_windows" 2>/dev/null)
mkdir -p "$suite/Skin"
cp "$build/tools/suite/Pavo.exe" "$suite/Pavo.exe"

# Each package as the Skin Tool builds it: a resource list of the folder,
# then the package from it under the prefix of its name.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in classic public; do
  cp -r "$demo/$name" "$work/$name"
  list=$(wine winepath -w "$work/$name-list.qrc" 2>/dev/null)
  (cd "$work/$name" &&
    wine "$build/tools/rcc/rcc.exe" -o "$list" -project &&
    cp "$work/$name-list.qrc" "$name.qrc" &&
    wine "$build/tools/rcc/rcc.exe" -binary "$name.qrc" -o "$suite/Skin/$name.dll" -no-compress -root "/$name")
done

wine reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Systavo_is1' \
  /v InstallLocation /t REG_SZ /d "$suite_windows" /reg:32 /f >/dev/null

roaming=$(wine winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')" 2>/dev/null)
mkdir -p "$roaming/Corvane/Systavo"
printf '[Main]\r\nSkin=classic\r\n' >"$roaming/Corvane/Systavo/Main.ini"
echo "Systavo stand-in installed in $suite_windows"
