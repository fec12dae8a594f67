#!/bin/bash
# Runs a program under valgrind memcheck: any invalid access or use of an
# uninitialised value is an error (exit status 99).
#
# usage: run_memcheck.sh PROGRAM [ARGUMENTS...]
set -u
dir=$(cd "$(dirname "$0")" && pwd)
suppressions=(--suppressions="$dir/memcheck.supp")
exec valgrind --tool=memcheck --error-exitcode=99 --track-origins=yes \
    --smc-check=all-non-file --num-callers=30 --gen-suppressions=all \
    "${suppressions[@]}" "$@"
