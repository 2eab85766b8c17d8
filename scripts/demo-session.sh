#!/usr/bin/env bash
# The demo inside a Wine session (scripts/run-demo.sh starts it through
# scripts/with-wine.sh): the stand-in suite installed and running, the tool
# folder laid out under "C:\Skin Tool Demo\", and the tool started in a Wine
# desktop. Headless, the tool is driven as a user would by demo_driver.exe
# in the same desktop: "Demo Night" typed into the name box, "Make" clicked,
# each message box found by its window and answered; then the outcome is
# printed and a screenshot saved as skin-tool-demo.png in the current folder.
#   scripts/demo-session.sh BUILD_DIR [--headless]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [--headless]}" && pwd)
headless=${2:-}
: "${WINEPREFIX:?run inside scripts/with-wine.sh}"
wine() { "$WINELOADER" "$@"; }

"$root/demo/install-suite.sh" "$build"
tool_windows='C:\Skin Tool Demo\'
tool=$(wine winepath -u "$tool_windows" 2>/dev/null)
mkdir -p "$tool"
cp -r "$build/SkinTool/." "$tool/"
suite=$(wine winepath -u 'C:\Program Files (x86)\Corvane\Systavo\' 2>/dev/null)
roaming=$(wine winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')" 2>/dev/null)

# The maker's home page and the file manager stay inside the prefix: no
# browser of the host is started.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-},winebrowser.exe=d"

wine explorer /desktop=SkinToolDemo,1024x768 "$suite/Pavo.exe" >/dev/null 2>&1 &
sleep 3
if [ -z "$headless" ]; then
  echo "The Skin Tool runs in the Wine desktop window; close it to end the demo."
  (cd "$tool" && wine explorer /desktop=SkinToolDemo,1024x768 "$tool/SkinTool.exe")
  wait
  exit 0
fi

(cd "$tool" && wine explorer /desktop=SkinToolDemo,1024x768 "$tool/SkinTool.exe" >/dev/null 2>&1) &
# The user, on the same Wine desktop so that it sees the tool's windows; it
# waits for each window and box it answers, however long they take to come.
wine "$build/tests/tool/demo_driver.exe" 'Demo Night' 180 SkinToolDemo 2>/dev/null || true
import -window root -crop 1024x768+0+0 skin-tool-demo.png

echo "=== what the demo did ==="
ls -l "$tool/NewSkin"
echo "--- installed in the suite's Skin folder:"
ls -l "$suite/Skin"
echo "--- Main.ini:"
cat "$roaming/Corvane/Systavo/Main.ini"
echo
echo "--- the suite's starts (Pavo.log):"
cat "$suite/Pavo.log"
echo "screenshot: $(pwd)/skin-tool-demo.png"
grep -q 'Skin=demo night' "$roaming/Corvane/Systavo/Main.ini" && [ -f "$suite/Skin/demo night.dll" ]
