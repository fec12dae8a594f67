#!/bin/bash
# Fails, naming the files, when a tracked C or C++ source differs from what
# clang-format makes of it.
# usage: check_format.sh SOURCE_DIR
set -u
cd "${1:?source dir}" || exit 1
command -v clang-format >/dev/null || { echo "SKIP: no clang-format"; exit 77; }
git rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIP: not a git checkout"; exit 77; }
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no sources found"; exit 1; }
if clang-format --dry-run --Werror "${files[@]}"; then
    echo "PASS: ${#files[@]} files as clang-format writes them"
else
    echo "FAIL: run clang-format -i on the files named above"
    exit 1
fi
