#!/usr/bin/env bash
# Builds every libFuzzer target with clang into build-fuzz/ and runs each
# build-fuzz/fuzz/fuzz_* for FUZZ_SECONDS seconds (default 60), all at once,
# on a scratch copy of its seed corpus (tests/<name>/seeds). Fails when a
# target finds a crash, a leak or a sanitizer report; the input that did it
# is kept in build-fuzz/fuzz-findings/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"

# clang and its fuzzer runtime (also in install-deps.sh).
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  bash scripts/install-deps.sh
fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSOLVINTER_FUZZ=ON >/dev/null
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "fuzz.sh: no fuzz targets" >&2
  exit 1
fi
for target in $targets; do
  cmake --build build-fuzz --target "$target" -j"$(nproc)"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs one target on a scratch copy of its seeds; the log goes to the scratch folder.
RunTarget() {
  local target=$1 binary="build-fuzz/fuzz/$1" seeds="tests/$1/seeds" corpus="$scratch/$1"
  local findings="build-fuzz/fuzz-findings/$1"
  mkdir -p "$corpus" "$findings"
  if [ -d "$seeds" ]; then cp -r "$seeds/." "$corpus/"; fi
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" 2>"$scratch/$target.log"
}

# The targets run side by side (each is one process on one core).
declare -A pids
for target in $targets; do
  echo "== $target: ${seconds} s"
  RunTarget "$target" &
  pids[$target]=$!
done
failed=0
for target in $targets; do
  if ! wait "${pids[$target]}"; then
    failed=1
    tail -n 60 "$scratch/$target.log" >&2
    echo "fuzz.sh: $target failed; inputs in build-fuzz/fuzz-findings/$target/" >&2
  fi
  echo "== $target"
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$scratch/$target.log" || true
done
exit "$failed"
