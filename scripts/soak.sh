#!/usr/bin/env bash
# The soak: many seeded autopilot levels in one process, under the asan preset with leak checking
# (BUSLOAD_PRESET=release for a quicker run without the sanitizers). Prints one line per level
# (result, deliveries, game and wall time, memory), every stall with its replay command, and at
# the end crashes, leaks and the memory at the first, 10th and last level.
#   scripts/soak.sh [levels] [first seed] [more soak options...]
set -uo pipefail
cd "$(dirname "$0")/.."
levels="${1:-100}"
seed="${2:-1}"
shift 2 2>/dev/null || shift $#
preset="${BUSLOAD_PRESET:-asan}"
cmake --preset "$preset" >/dev/null || exit 2
cmake --build --preset "$preset" -j "${BUSLOAD_JOBS:-4}" --target soak || exit 2

out="build/$preset/soak.log"
export BUSLOAD_DATA_DIR="build/$preset/soak-data"
mkdir -p "$BUSLOAD_DATA_DIR"
echo "soak: $levels levels from seed $seed ($preset); log in $out"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" "build/$preset/tools/soak/soak" --levels "$levels" --seed "$seed" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
echo "soak: exit code $rc"
grep -q 'ERROR: AddressSanitizer\|runtime error:' "$out" && echo "soak: CRASH or undefined behaviour (see $out)"
grep -q 'ERROR: LeakSanitizer' "$out" && { echo "soak: LEAKS:"; grep -A3 'Direct leak\|Indirect leak' "$out" | head -40; }
grep -q '^HANG' "$out" && grep '^HANG' "$out"
grep -c 'STALL:' "$out" | sed 's/^/soak: stalls: /'
grep 'STALL:' "$out" -B1 -A1 | grep -v '^--' || true
grep '^soak: ' "$out" | tail -2
exit "$rc"
