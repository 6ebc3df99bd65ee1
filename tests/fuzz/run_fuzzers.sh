#!/usr/bin/env bash
# run_fuzzers.sh BUILD_DIR [SECONDS] [PARALLEL]: runs every fuzz target of a ZEPT_FUZZ build for
# SECONDS (default 20) each, PARALLEL (default 4) at a time, from its seeds. A crash, a leak,
# an undefined behaviour, an input that takes more than 5 s or a file written outside the Data
# folder fails the run; the input that did it is kept as BUILD_DIR/fuzz/run/TARGET/crash-*
# (or timeout-*, leak-*). Ends with "N passed, N failed".
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
parallel=${3:-4}
seeds="$build/fuzz/seeds"
targets=()
for t in "$build"/fuzz/fuzz_*; do [ -x "$t" ] && [ -f "$t" ] && targets+=("$t"); done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_fuzzers: no fuzz targets in $build/fuzz" >&2
  exit 1
fi

run_one() {
  local target=$1 name work seed_dir
  name=$(basename "$target")
  work="$build/fuzz/run/$name"
  seed_dir="$seeds/${name#fuzz_}"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/sandbox"
  [ -d "$seed_dir" ] || mkdir -p "$seed_dir"
  # The run's own folder for what the target writes; a watchdog beyond libFuzzer's own.
  (cd "$work" && ZEPT_FUZZ_DIR="$work/sandbox" SDL_AUDIODRIVER=dummy timeout -k 10 $((seconds + 120)) \
    "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "$seed_dir" >"$work/log.txt" 2>&1)
  echo $? >"$work/status"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

passed=0 failed=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  work="$build/fuzz/run/$name"
  status=$(cat "$work/status" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $name passed (${runs:-?} inputs in ${seconds} s)"
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED (exit $status); its input: $(ls "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-* 2>/dev/null | head -n 1)"
    tail -n 40 "$work/log.txt"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
