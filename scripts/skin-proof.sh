#!/usr/bin/env bash
# The layered form's proof run: starts the engine gallery in its proof mode
# (a layered form of translucent skinned panels over a busy window) and
# fails on any mismatch of
#   - the layer pushed to the system (saved as layer.png with its alpha)
#     against the blend of the panels it is composed from (20 probes, ±1),
#     and the image buttons against the pictures of their states;
#   - real clicks and typing (xdotool) against the control the gallery
#     logged for each;
# and saves what Xvfb shows (Wine has no compositor: its blend of the layer
# over the desktop) beside the layer. Meant to run inside scripts/with-wine.sh.
#   scripts/with-wine.sh scripts/skin-proof.sh [OUTPUT FOLDER]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/skin-proof}
gallery=$root/build/win64/tools/engine_gallery/engine_gallery.exe
[ -n "${DISPLAY:-}" ] && [ -n "${WINELOADER:-}" ] || { echo "run inside scripts/with-wine.sh" >&2; exit 2; }
rm -rf "$out" && mkdir -p "$out"
log=$out/proof.log

"$WINELOADER" "$gallery" --proof "Z:${out//\//\\}" &
pid=$!
finish() {
  touch "$out/quit"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
trap finish EXIT

# Waits until the log has a line matching $1 (the gallery still running),
# for at most $2 seconds (default 60).
wait_for() {
  local tries=$(( ${2:-60} * 10 ))
  for _ in $(seq "$tries"); do
    grep -qx -- "$1" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the gallery ended early" >&2; return 1; }
    sleep 0.1
  done
  echo "not logged: $1" >&2
  return 1
}

status=0
wait_for "ready" && wait_for "push [0-9]* [0-9]*" || exit 1
grep -x "push 440 400" "$log" >/dev/null || { echo "no push of the layer's size (440 x 400)" >&2; status=1; }
# The first layer, kept as checked: the input below pushes others.
cp "$out/layer.png" "$out/checked-layer.png" || status=1
python3 "$root/scripts/skin_proof_check.py" "$out" "$(dirname "$gallery")/gallery" || status=1

# What Wine shows: the layer over the background as Wine's X11 driver
# blends it (no compositor).
import -window root -crop 640x480+0+0 "$out/what-wine-shows.png" || status=1

# Real input, at points of the layer (its place on the screen logged).
read -r layer_x layer_y < <(sed -n 's/^layer at //p' "$log")
read -r edit_x edit_y < <(sed -n 's/^edit at //p' "$log")
click() {  # x y in the layer, then the control the gallery must log
  local x=$(( layer_x + $1 )) y=$(( layer_y + $2 )) before got
  before=$(grep -c "^click " "$log")
  xdotool mousemove "$x" "$y" click 1
  for _ in $(seq 100); do
    [ "$(grep -c "^click " "$log")" -gt "$before" ] && break
    sleep 0.1
  done
  got=$(grep "^click " "$log" | tail -n 1)
  [ "$got" = "click $3" ] || { echo "click at layer ($1, $2): logged '${got}', expected 'click $3'" >&2; status=1; }
}
click 40 40 Red              # translucent panel
click 200 120 Blue           # translucent, over the red one
click 400 225 Scaled         # beyond its unscaled size: drawn at 150 %
click 150 336 Button_Hover   # an image button, windowless on the layer
click 372 320 Nested_Lower   # a button in a scrolled windowless container
click 1 1 Stripes             # a clear corner of the layer: reaches the window beneath
click $(( edit_x - layer_x )) $(( edit_y - layer_y )) Typed  # an edit box of the window below the layer
xdotool type --delay 50 "proof"
wait_for "text proof" 30 || status=1

# Paint counts, from the log lines after $1 up to the next push: only the
# panels named in $2 (space-separated, maybe none) may have painted.
paints_after() {
  local painted
  painted=$(awk -v mark="$1" '$0 == mark {on = 1; next} on && /^push / {exit} on && /^paint / {print $2}' "$log" |
            tr '\n' ' ' | sed 's/ $//')
  [ "$painted" = "$2" ] || { echo "after '$1': painted '${painted}', expected '$2'" >&2; status=1; }
}
# A hover repaints the hovered panel alone.
xdotool mousemove $(( layer_x + 220 )) $(( layer_y + 265 ))
wait_for "hover Gradient" 30 || status=1
for _ in $(seq 100); do awk '/^hover /{on=1} on && /^push /{f=1} END{exit !f}' "$log" && break; sleep 0.1; done
paints_after "hover Gradient" "Gradient"
# A repaint of the layer form alone paints none of its panels again.
touch "$out/repaint"
wait_for "repaint" 30 || status=1
for _ in $(seq 100); do awk '/^repaint$/{on=1} on && /^push /{f=1} END{exit !f}' "$log" && break; sleep 0.1; done
paints_after "repaint" ""

[ $status -eq 0 ] && echo "skin proof: passed ($out)" || echo "skin proof: FAILED ($out)" >&2
exit $status
