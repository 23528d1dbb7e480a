#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for
# SECONDS (default 60) from a scratch copy of its seed corpus fuzz/corpus/NAME,
# at most ZORVAN_FUZZ_JOBS (default 4) at a time. Exits non-zero when a target
# finds a fault; the input that shows it is kept in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${ZORVAN_FUZZ_JOBS:-4}
case "$seconds" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
ZORVAN_FUZZ=1 bash scripts/install-deps.sh

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVAN_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++-14 -DZORVAN_GUI=OFF -DZORVAN_TESTS=OFF -DZORVAN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Longest input per target: dumps and ROMs are tried past their sizes.
max_len() {
  case "$1" in
    dump) echo 66000 ;;
    rom) echo 4096 ;;
    machine) echo 2048 ;;
    state) echo 80000 ;;
    *) echo 4096 ;;
  esac
}

run() {
  local name=$1
  cp -r "fuzz/corpus/$name" "$scratch/$name"
  if build-fuzz/"fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -max_len="$(max_len "$name")" -len_control=0 -artifact_prefix="build-fuzz/findings/$name-" \
       -print_final_stats=1 "$scratch/$name" >"$scratch/$name.log" 2>&1; then
    echo "fuzz_$name: clean, $(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log") runs in $seconds s"
  else
    grep -v -E '^#[0-9]+' "$scratch/$name.log" | tail -n 40
    echo "fuzz_$name: FOUND A FAULT; the input is in build-fuzz/findings/"
    return 1
  fi
}

names=()
for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
status=0
pids=()
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run "$name" & pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
