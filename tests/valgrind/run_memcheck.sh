#!/bin/bash
# Runs a program under valgrind memcheck: any invalid access or use of an
# uninitialised value is an error (exit status 99).
#
# usage: run_memcheck.sh PROGRAM [ARGUMENTS...]
#
# pending-relpic.supp holds the one known fault of our own that another
# branch mends (GLU's rescaling reads two bytes past a picture bitmap that
# is not padded: relpic pads it). It is used until that branch is merged;
# SOLVINTER_ALL_ROWS=1 runs without it.
set -u
dir=$(cd "$(dirname "$0")" && pwd)
suppressions=(--suppressions="$dir/memcheck.supp")
if [ "${SOLVINTER_ALL_ROWS:-}" != 1 ]; then
    suppressions+=(--suppressions="$dir/pending-relpic.supp")
fi
exec valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes \
    --smc-check=all-non-file --num-callers=30 --gen-suppressions=all \
    "${suppressions[@]}" "$@"
