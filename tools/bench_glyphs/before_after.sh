#!/usr/bin/env bash
# Compares the glyph benchmark of an earlier revision with the working tree,
# in one run: builds bench_glyphs of both, runs them alternately and prints
# the median (and range) of each figure. Prints figures only; asserts nothing.
# Usage: tools/bench_glyphs/before_after.sh REVISION [FACE] [ROUNDS]
set -euo pipefail
revision=${1:?usage: before_after.sh REVISION [FACE] [ROUNDS]}
face=${2:-Arial}
rounds=${3:-7}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

git -C "$root" archive "$revision" | tar -x -C "$scratch"
for tree in "$scratch" "$root"; do
  cmake -S "$tree" -B "$tree/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$tree/build-bench" --target bench_glyphs -j2 >/dev/null
done

# Each round runs both programs once, each doing 3 runs: run 1 (first use of
# the context) and the steady runs 2-3 are reported apart.
for round in $(seq "$rounds"); do
  for which in before after; do
    tree=$([ "$which" = before ] && echo "$scratch" || echo "$root")
    "$tree/build-bench/tools/bench_glyphs/bench_glyphs" "$face" 3 | sed "s/^/$which /"
  done
done | awk '
  / run [0-9]+:/ {
    which = $1; run = $3 + 0; kind = (run == 1) ? "first" : "steady"
    for (i = 1; i <= NF; i++) {
      if ($i == "only") add(which, kind, "geometry only (256 codes)", $(i + 1))
      if ($i == "lists") add(which, kind, "256 lists from nothing", $(i + 1))
      if ($i == "font") add(which, kind, "256 lists again, new font", $(i + 1))
      if ($i ~ /^\(/ && $(i + 1) ~ /^vertices/) { v = $i; gsub(/\(/, "", v); vertices[which] = v }
    }
  }
  function add(w, k, name, value) { key = w SUBSEP k SUBSEP name; n[key]++; vals[key, n[key]] = value + 0; names[name] = 1 }
  function median(key,   i, j, t, a, m) {
    m = n[key]; for (i = 1; i <= m; i++) a[i] = vals[key, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    lo = a[1]; hi = a[m]
    return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    printf "%-30s %-7s %24s %24s\n", "figure (ms)", "runs", "before: median [range]", "after: median [range]"
    split("geometry only (256 codes)|256 lists from nothing|256 lists again, new font", order, "|")
    for (o = 1; o <= 3; o++) for (k = 1; k <= 2; k++) {
      name = order[o]; kind = (k == 1) ? "first" : "steady"
      line = sprintf("%-30s %-7s", name, kind)
      for (w = 1; w <= 2; w++) {
        which = (w == 1) ? "before" : "after"; key = which SUBSEP kind SUBSEP name
        if (n[key]) { m = median(key); line = line sprintf(" %10.1f [%5.1f-%5.1f]", m, lo, hi) }
        else line = line sprintf(" %24s", "-")
      }
      print line
    }
    printf "%-38s %24s %24s\n", "vertices of the 256 codes", vertices["before"], vertices["after"]
  }'
