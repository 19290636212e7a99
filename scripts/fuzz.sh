#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with ASan and UBSan) and runs each for the
# given number of seconds (default 120), printing its executions and coverage. Corpora are seeded
# from the real assets, docs/examples, fuzz/seeds and stores the script writes, all under
# build/fuzz/corpus (what a run finds is kept there for the next run). A crash stops with exit 1
# and leaves the input as build/fuzz/crash-* (replay: build/fuzz/fuzz/fuzz_<target> FILE).
#   scripts/fuzz.sh [seconds] [target...]     targets: scene_loader prefs_store scenario word_list
#                                             set_values economy hostile_save
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene_loader prefs_store scenario word_list set_values economy hostile_save)
command -v clang++-14 >/dev/null || { echo "fuzz.sh: clang++-14 is not installed" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${BUSLOAD_JOBS:-4}" $(printf -- '--target fuzz_%s ' "${targets[@]}")

build=build/fuzz
corpus="$build/corpus"
mkdir -p "$corpus"/{scene_loader,prefs_store,scenario,word_list,set_values,economy,hostile_save}
# Seeds: every scene and template, the examples and hand-made scripts, a few stores.
find assets/scenes assets/templates -name '*.json' -exec cp -n {} "$corpus/scene_loader/" \;
cp -n docs/examples/*.json fuzz/seeds/scenario/*.json "$corpus/scenario/"
cp -n fuzz/seeds/prefs/*.json "$corpus/prefs_store/"
# The word list as shipped, and one in Latin-1; economy files of the docs' form; set values of
# each kind (the first byte picks the field).
cp -n assets/text/*.txt "$corpus/word_list/"
printf 'Jos\xe9 Ren\xe9e\nAnn \xc3\xa9 \xf0\x9f\x9a\x8c \xed\xa0\x80 \xc0\xaf\n' > "$corpus/word_list/gen-latin1.txt"
cp -n fuzz/seeds/economy/*.json "$corpus/economy/"
i=0
for v in '1' '-3' '2.5' '1e39' '3e38' 'true' '"x"' '[1, 2, 3]' '[0, 0, 0, 1]' '{"ref": "PlayerBus"}' 'null' '[1e39, 0, 0]' '2147483648'; do
  printf "\x$(printf %02x $((i * 7 % 256)))%s" "$v" > "$corpus/set_values/gen-$i.json"
  i=$((i + 1))
done
cp -n fuzz/seeds/saves/*.json fuzz/seeds/prefs/*.json "$corpus/hostile_save/"
printf '{"format":"busload-prefs","version":1,"ints":{"Progress":%d,"WorldProgress":%d,"SubProgress":%d},"floats":{"Cash":%s}}\n' \
  1 1 1 0 > "$corpus/prefs_store/gen-fresh.json"
printf '{"format":"busload-prefs","version":1,"ints":{"Progress":23,"WorldProgress":6,"SubProgress":4,"LoopStarted":1},"floats":{"Cash":123456.75,"Volume":"NaN","Far":"Infinity"}}\n' \
  > "$corpus/prefs_store/gen-late.json"
cp -n "$corpus/prefs_store/"gen-*.json "$corpus/hostile_save/"

export BUSLOAD_DATA_DIR="$build/fuzz-data"
mkdir -p "$BUSLOAD_DATA_DIR"
status=0
for t in "${targets[@]}"; do
  log="$build/fuzz_$t.log"
  echo "== $t: ${seconds} s"
  # Most of a scene's time goes to parsing: keep inputs below the largest real scene.
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
       -max_len=450000 -print_final_stats=1 -artifact_prefix="$build/crash-$t-" "$corpus/$t" >"$log" 2>&1; then
    echo "   FAILED: see $log"
    grep -m3 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | sed 's/^/   /' || true
    status=1
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" | sed 's/^/   /' || true
  grep -E '^#[0-9]+' "$log" | tail -1 | sed -E 's/^(#[0-9]+).*cov: ([0-9]+) ft: ([0-9]+) corp: ([^ ]+).*/   last: \1 executions, coverage \2 edges, \3 features, corpus \4/' || true
done
exit $status
