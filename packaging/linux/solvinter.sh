#!/bin/sh
# Starts Solvinter from its install folder, share/solvinter next to this
# script's bin/: the program reads its pictures and music from data/ in its
# working directory, so it must run there, wherever it is started from.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/solvinter" || exit 1
exec ./solvinter "$@"
