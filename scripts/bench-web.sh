#!/usr/bin/env bash
# Figures of the browser build against the Linux program on the same machine
# in the same run:
#   - the site's size without data/: each file as it is, gzipped (-9), as
#     a server that compresses sends it (target: under 1.5 MB gzipped), and
#     its precompressed .br copy;
#   - navigation to the first scene frame in the page, less the time the
#     question was open, and the Linux program's exec to first frame (the
#     same figure of scripts/bench.sh); the answer to the first scene frame
#     in both;
#   - frames per second in the page and in the Linux program.
# The page is opened in a browser that has already shown a page (see
# tests/web/page_figures.py), and once more in one just launched, which is
# still starting its graphics process.
# The page runs in headless Chromium with WebGL on SwiftShader (software),
# the Linux program under Xvfb with Mesa's llvmpipe (software): both draw on
# the processor. The page presents one frame per animation frame of the
# browser (at most 60 a second); the Linux program presents as fast as it
# draws. Figures only; nothing here passes or fails on a time.
#
# Then the page over emulated phone lines (DevTools' Slow 4G and Fast 3G, the
# cache disabled, served as static hosts serve it with the precompressed
# copies, the question answered 2 s after it shows; tests/web/line_figures.py):
# navigation to the question, the answer to the first scene frame and to the
# music heard and its file complete, and the bytes of each file on the wire
# before the question and before the first frame. Targets on Slow 4G: the
# question within 1.5 s, the first frame within 0.5 s of the answer, the
# music heard before its file is complete.
#
# usage: scripts/bench-web.sh   (BENCH_RUNS=N: runs of each, default 5;
#                                BENCH_LINE_RUNS=N: runs on each line, default 3;
#                                BENCH_OTHER_SITE=DIR: another site (an older
#                                build) measured on the lines beside this one,
#                                served without compression;
#                                BENCH_SKIP_BUILD=1: use build-web/site as it is)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
runs=${BENCH_RUNS:-5}
site=build-web/site

[ "${BENCH_SKIP_BUILD:-0}" = 1 ] || bash scripts/build-web.sh >/dev/null
[ -f "$site/index.html" ] || { echo "bench-web: no site in $site" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-bench-web.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "bench-web: the site without data/"
# (the precompressed copies are the files' other forms, shown beside them)
(cd "$site" && find . -path ./data -prune -o -type f ! -name '*.gz' ! -name '*.br' -print | sort) |
    while read -r file; do
        brotli=$( [ -f "$site/$file.br" ] && stat -c %s "$site/$file.br" || echo 0)
        printf '%s %s %s %s\n' "$(stat -c %s "$site/$file")" "$(gzip -9 -c "$site/$file" | wc -c)" "$brotli" "${file#./}"
    done >"$work/sizes"
awk '{ printf "  %-40s %9d bytes %9d gzipped %9d .br\n", $4, $1, $2, $3; raw += $1; packed += $2; br += ($3 ? $3 : $2) }
    END { printf "  %-40s %9d bytes %9d gzipped %9d .br (%.2f MB gzipped; target < 1.5 MB)\n", "all", raw, packed, br, packed / 1e6 }' \
    "$work/sizes"

echo "bench-web: $runs runs of the page"
/usr/bin/python3 tests/web/page_figures.py "$site" "$runs" >"$work/page"
echo "bench-web: $runs runs of the page in a browser just launched"
PAGE_COLD_BROWSER=1 /usr/bin/python3 tests/web/page_figures.py "$site" "$runs" | sed 's/^page /cold /' >>"$work/page"
echo "bench-web: $runs runs of the Linux program (scripts/bench.sh)"
BENCH_RUNS=$runs bash scripts/bench.sh >"$work/linux"

PageMedian() {
    awk -v w="${2:-page}" -v f="$1" '$1 == w && $2 == f { print $3 }' "$work/page" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

PageRange() {
    awk -v w="${2:-page}" -v f="$1" '$1 == w && $2 == f { print $3 }' "$work/page" | sort -n |
        awk 'NR == 1 { a = $1 } { b = $1 } END { print a "-" b }'
}

# The Linux figures are the solvinter column of bench.sh's wall-clock table.
echo
echo "Medians of $runs runs; the page in headless Chromium (SwiftShader), the Linux program under Xvfb (llvmpipe)"
printf '%-52s %18s %10s\n' "figure" "page (range)" "Linux"
printf '%-52s %18s %10s\n' "start to first scene frame, ms (less the question)" \
    "$(PageMedian nav.first) ($(PageRange nav.first))" "$(grep -m1 '^exec to first frame ' "$work/linux" | sed 's/([^)]*)//g' | awk '{ print $6 }')"
printf '%-52s %18s %10s\n' "  the same, the browser just launched" \
    "$(PageMedian nav.first cold) ($(PageRange nav.first cold))" ""
printf '%-52s %18s %10s\n' "answer to first scene frame, ms" \
    "$(PageMedian answer.frame) ($(PageRange answer.frame))" "$(grep -m1 '^answer to first scene frame ' "$work/linux" | sed 's/([^)]*)//g' | awk '{ print $6 }')"
printf '%-52s %18s %10s\n' "question shown to its answer, clicked at once, ms" \
    "$(PageMedian question.answer) ($(PageRange question.answer))" ""
printf '%-52s %18s %10s\n' "frames per second" \
    "$(PageMedian fps) ($(PageRange fps))" "$(grep -m1 '^frames per second' "$work/linux" | sed 's/([^)]*)//g' | awk '{ print $9 }')"
echo "Load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors."

lineRuns=${BENCH_LINE_RUNS:-3}
echo
echo "bench-web: $lineRuns runs of the page on each phone line"
/usr/bin/python3 tests/web/line_figures.py "$site" "$lineRuns" slow-4g fast-3g | sed 's/^line /this /' >"$work/lines"
if [ -n "${BENCH_OTHER_SITE:-}" ]; then
    /usr/bin/python3 tests/web/line_figures.py "$BENCH_OTHER_SITE" "$lineRuns" slow-4g fast-3g --plain |
        sed 's/^line /other /' >>"$work/lines"
fi

# LineMedian SITE LINE FIGURE [FILE]: the median over the runs, or "-".
LineMedian() {
    awk -v w="$1" -v l="$2" -v f="$3" -v n="${4:-}" '$1 == w && $2 == l && $3 == f && (n == "" || $4 == n) {
        print (n == "" ? $4 : $5) }' "$work/lines" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

for who in this other; do
    grep -q "^$who " "$work/lines" || continue
    [ "$who" = this ] && echo "Medians of $lineRuns runs; this site, precompressed copies served" ||
        echo "Medians of $lineRuns runs; $BENCH_OTHER_SITE, served as it is"
    printf '%-44s %10s %10s\n' "figure, ms" "Slow 4G" "Fast 3G"
    for figure in nav.question answer.frame answer.audible answer.music; do
        printf '%-44s %10s %10s\n' "$figure" "$(LineMedian $who slow-4g $figure)" "$(LineMedian $who fast-3g $figure)"
    done
    for when in question frame; do
        echo "bytes on the wire before the $when (Slow 4G, Fast 3G)"
        awk -v w="$who" -v f="bytes.$when" '$1 == w && $3 == f { print $4 }' "$work/lines" | sort -u | while read -r file; do
            printf '  %-42s %10s %10s\n' "$file" "$(LineMedian $who slow-4g bytes.$when "$file")" \
                "$(LineMedian $who fast-3g bytes.$when "$file")"
        done
    done
done
