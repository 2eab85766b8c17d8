#!/usr/bin/env bash
# Checks the 32-bit build's executables for code that faults when Windows
# calls it with a stack aligned to 4 bytes only (window procedures, timer and
# enumeration callbacks, redirected drawing functions): legacy SSE
# instructions whose stack operand must be 16-byte aligned, in a function
# that neither realigns the stack itself nor is reached only from functions
# whose stack is aligned. 32-bit code cannot run on the build machines, so
# the check reads the disassembly.
#   scripts/check-stack-alignment.sh [build/win32]     every .exe of the build
#   scripts/check-stack-alignment.sh FILE.exe...       those executables
# Exits non-zero when any executable holds such a function, naming each.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

files=()
if [ $# -eq 0 ] || [ -d "${1:-}" ]; then
  dir=${1:-$root/build/win32}
  while IFS= read -r f; do files+=("$f"); done < <(find "$dir" -name '*.exe' -not -path '*/CMakeFiles/*' | sort)
else
  files=("$@")
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-stack-alignment: no 32-bit executables found" >&2
  exit 2
fi

# Reads "objdump -d" of one executable, then the 32-bit words of its data
# sections ("objdump -s"), and prints one line per unsafe function.
read -r -d '' analyse <<'AWK'
# Addresses are kept as hex text without leading zeros (plain awk has no
# hex arithmetic).
function norm(hex) { hex = tolower(hex); sub(/^0+/, "", hex); return hex }
function mnemonic_needs_alignment(m) {
  # VEX forms fault only in their explicitly aligned moves.
  if (m ~ /^v/) return m ~ /^vmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq|ntdqa)$/
  # Moves and conversions of unaligned or partial data, scalar operations,
  # inserts and extracts take any address.
  if (m ~ /^(movups|movupd|movdqu|lddqu|movd|movq|movlps|movhps|movlpd|movhpd|movddup|movntss|movntsd)$/) return 0
  if (m ~ /^(pinsr|pextr|insertps|extractps|pmovzx|pmovsx|cvtps2pd|cvtdq2pd|cvtpi2p|cvtsi2s)/) return 0
  if (m ~ /(ss|sd|ssl|sdl|ssq|sdq)$/ && m !~ /^(movaps|movapd|andps|andpd|andnps|andnpd|orps|orpd|xorps|xorpd)$/) return 0
  if (m ~ /^(u?comis|cvtt?s[sd]2)/) return 0
  return 1
}
FNR == 1 { file_index++ }
file_index == 1 && /^[0-9a-f]+ <[^>]+>:$/ {
  current = $2; sub(/^</, "", current); sub(/>:$/, "", current)
  address[current] = norm($1)
  next
}
file_index == 1 && /^ +[0-9a-f]+:\t/ && current != "" {
  split($0, parts, "\t"); text = parts[2]
  m = text; sub(/ .*/, "", m)
  if (text ~ /^and[l]? +\$0xf+[ec]?0,%esp/) realigns[current] = 1
  if (text ~ /%[xy]mm/ && text ~ /\(%e[sb]p[,)]/ && mnemonic_needs_alignment(m)) {
    if (!(current in unsafe_instruction)) unsafe_instruction[current] = text
  }
  if (m ~ /^(call|jmp)[l]?$/ && text ~ /<[^>+]+>$/) {
    callee = text; sub(/.*</, "", callee); sub(/>$/, "", callee)
    if (callee != current) { calls[++call_count] = current SUBSEP callee; has_caller[callee] = 1 }
  }
  # An address taken as an immediate: the function may be called from anywhere.
  while (match(text, /\$0x[0-9a-f]+/)) {
    taken_immediate[norm(substr(text, RSTART + 3, RLENGTH - 3))] = 1
    text = substr(text, RSTART + RLENGTH)
  }
  next
}
# Data sections: every aligned 32-bit word that equals a function's address.
file_index == 2 && /^ [0-9a-f]+ / {
  for (i = 2; i <= 5 && i <= NF; i++) {
    if (length($i) != 8 || $i !~ /^[0-9a-f]+$/) break
    w = $i
    taken_data[norm(substr(w, 7, 2) substr(w, 5, 2) substr(w, 3, 2) substr(w, 1, 2))] = 1
  }
}
END {
  for (f in address) {
    a = address[f]
    if ((a in taken_immediate) || (a in taken_data)) taken[f] = 1
    aligned[f] = (f in realigns)
  }
  # A function whose every caller has an aligned stack, and whose address is
  # never taken, has one too (compiled code keeps 16 bytes across calls).
  for (i = 1; i <= call_count; i++) { split(calls[i], pair, SUBSEP); callers[pair[2]] = callers[pair[2]] " " pair[1] }
  do {
    changed = 0
    for (f in address) {
      if (aligned[f] || (f in taken) || !(f in has_caller)) continue
      n = split(callers[f], list, " "); all = 1
      for (j = 1; j <= n; j++) if (!aligned[list[j]]) { all = 0; break }
      if (all) { aligned[f] = 1; changed = 1 }
    }
  } while (changed)
  # Section symbols (".text", ".gcc_except_table") are not functions.
  for (f in unsafe_instruction) if (!aligned[f] && f !~ /^\./) print f "\t" unsafe_instruction[f]
}
AWK

status=0
total=0
for exe in "${files[@]}"; do
  report=$(awk "$analyse" <("$objdump" -d --no-show-raw-insn "$exe") \
             <("$objdump" -s -j .rdata -j .data "$exe" 2>/dev/null) | sort)
  count=0
  [ -n "$report" ] && count=$(printf '%s\n' "$report" | wc -l)
  total=$((total + count))
  if [ "$count" -gt 0 ]; then
    status=1
    echo "$(basename "$exe"): $count functions use 16-byte-aligned stack operands without an aligned stack:"
    printf '%s\n' "$report" | sed 's/^/  /'
  fi
done
echo "check-stack-alignment: ${#files[@]} executables, $total unsafe functions"
exit $status
