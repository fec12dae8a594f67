#!/bin/bash
# The committed icons are exactly what make_icon draws now: an edit of the
# drawing that was not followed by a run of the tool shows up here.
# usage: icons_test.sh MAKE_ICON COMMITTED_DIR SCRATCH_DIR
set -eu
makeIcon=$1 committed=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
"$makeIcon" "$scratch"
status=0
for file in "$committed"/* "$scratch"/*; do
    name=$(basename "$file")
    cmp -s "$committed/$name" "$scratch/$name" \
        || { echo "packaging/icons/$name differs from make_icon's output (run: make_icon packaging/icons)"; status=1; }
done
exit $status
