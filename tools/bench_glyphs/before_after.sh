#!/usr/bin/env bash
# Compares the glyph service of an earlier revision with the working tree, in
# one run: builds this benchmark against both, runs them alternately and
# prints the median and range of each figure, wall and processor time.
# Prints figures only; asserts nothing.
# Usage: tools/bench_glyphs/before_after.sh REVISION [FACE] [ROUNDS]
set -euo pipefail
revision=${1:?usage: before_after.sh REVISION [FACE] [ROUNDS]}
face=${2:-Arial}
rounds=${3:-7}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

git -C "$root" archive "$revision" | tar -x -C "$scratch"
# The same benchmark on both sides, so only the service differs.
cp "$root/tools/bench_glyphs/bench_glyphs.cpp" "$scratch/tools/bench_glyphs/"
for tree in "$scratch" "$root"; do
  cmake -S "$tree" -B "$tree/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$tree/build-bench" --target bench_glyphs -j2 >/dev/null
done

# Each round runs both programs once with 3 runs each: run 1 (first use of
# the GL context) and the steady runs 2-3 are reported apart.
for round in $(seq "$rounds"); do
  for which in before after; do
    tree=$([ "$which" = before ] && echo "$scratch" || echo "$root")
    "$tree/build-bench/tools/bench_glyphs/bench_glyphs" "$face" 3 | sed "s/^/$which /"
  done
done | awk '
  / run [0-9]+:/ {
    which = $1; kind = ($3 == "1:") ? "first" : "steady"
    for (i = 1; i <= NF; i++) {
      if ($i == "geometry") { add(which, kind, "geometry, 256 codes", $(i + 1), $(i + 4)) }
      if ($i == "lists") { add(which, kind, "256 lists from nothing", $(i + 1), $(i + 4)) }
      if ($i == "font") { add(which, kind, "again, new font", $(i + 1), $(i + 4)) }
      if ($i == "vertices") vertices[which] = $(i + 1)
    }
  }
  function add(w, k, name, wall, cpu) {
    key = w SUBSEP k SUBSEP name; n[key]++; wv[key, n[key]] = wall + 0; cv[key, n[key]] = cpu + 0
  }
  function stats(key, arr,   i, j, t, a, m) {
    m = n[key]
    for (i = 1; i <= m; i++) a[i] = (arr == "wall") ? wv[key, i] : cv[key, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    med = (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    return sprintf("%6.1f [%5.1f-%5.1f]", med, a[1], a[m])
  }
  END {
    printf "%-24s %-6s | %-21s %-21s | %-21s %-21s\n", "ms, median [range]", "runs",
           "before wall", "after wall", "before cpu", "after cpu"
    split("geometry, 256 codes|256 lists from nothing|again, new font", order, "|")
    for (o = 1; o <= 3; o++) for (k = 1; k <= 2; k++) {
      name = order[o]; kind = (k == 1) ? "first" : "steady"
      b = "before" SUBSEP kind SUBSEP name; a = "after" SUBSEP kind SUBSEP name
      printf "%-24s %-6s | %-21s %-21s | %-21s %-21s\n", name, kind,
             stats(b, "wall"), stats(a, "wall"), stats(b, "cpu"), stats(a, "cpu")
    }
    printf "%-31s | %-21s %-21s\n", "vertices of the 256 codes", vertices["before"], vertices["after"]
  }'
