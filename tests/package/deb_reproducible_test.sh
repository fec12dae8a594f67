#!/bin/bash
# The .deb is hardened and reproducible: the source's current commit, cloned
# into two folders of different names and depths, built from scratch (the
# program alone, no compiler cache) and packed by cpack without
# SOURCE_DATE_EPOCH set, gives two byte-identical packages whose time stamps
# are the commit's date; hardening-check passes the program and lintian
# shows no hardening tag.
#
# usage: deb_reproducible_test.sh SOURCE_DIR
# Exit 77 (skipped) when the source is not a git checkout.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/x_session.sh"

sourceDir=${1:?source dir}
workDir=$(mktemp -d "${TMPDIR:-/tmp}/solvinter-repro.XXXXXX")
trap 'rm -rf "$workDir"' EXIT

Fail() {
    echo "FAIL: $*"
    exit 1
}

commit=$(git -C "$sourceDir" rev-parse HEAD 2>/dev/null) || Skip "$sourceDir is not a git checkout"
commitTime=$(git -C "$sourceDir" log -1 --format=%ct "$commit")
for tool in cmake cpack dpkg-deb lintian hardening-check; do
    command -v "$tool" >/dev/null || Fail "$tool is missing (scripts/install-deps.sh --test installs it)"
done

# BuildPackage FOLDER: clone, build and pack; prints the .deb's path.
BuildPackage() {
    local folder=$1 log=$1.log
    mkdir -p "$(dirname "$folder")"
    {
        git clone -q --shared --no-checkout "$sourceDir" "$folder" &&
            git -C "$folder" checkout -q "$commit" &&
            env -u SOURCE_DATE_EPOCH CCACHE_DISABLE=1 cmake -S "$folder" -B "$folder/build" \
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
            env CCACHE_DISABLE=1 cmake --build "$folder/build" -j"$(nproc)" &&
            (cd "$folder/build" && env -u SOURCE_DATE_EPOCH cpack -G DEB)
    } >"$log" 2>&1 || { tail -n 30 "$log"; Fail "building the package in $folder failed"; }
    ls "$folder"/build/solvinter_*.deb 2>/dev/null | head -n 1
}

started=$(Now)
first=$(BuildPackage "$workDir/a") || exit 1
second=$(BuildPackage "$workDir/another/deeper/folder") || exit 1
echo "measured: two from-scratch builds and packages in $(Elapsed "$started" "$(Now)") s"
[ -n "$first" ] && [ -n "$second" ] || Fail "cpack made no .deb"

if ! cmp -s "$first" "$second"; then
    # Say which member differs, to start the search.
    for deb in "$first" "$second"; do
        mkdir -p "$deb.x" && (cd "$deb.x" && ar x "$deb" && md5sum ./* >"$deb.members")
    done
    diff "$first.members" "$second.members" || true
    diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") || true
    Fail "the two packages differ"
fi
echo "measured: both packages $(stat -c %s "$first") bytes, sha256 $(sha256sum "$first" | cut -c1-16)..."

# Every member's time stamp is the commit's date.
expected=$(date -u -d "@$commitTime" '+%Y-%m-%d %H:%M')
others=$(TZ=UTC dpkg-deb -c "$first" | awk -v d="$expected" '$4 " " $5 != d' | head -n 3)
[ -z "$others" ] || Fail "members not stamped with the commit's date ($expected):"$'\n'"$others"

mkdir "$workDir/unpacked" && dpkg-deb -x "$first" "$workDir/unpacked"
# Control-flow protection (-fcf-protection) is compiled into every object of
# ours, but Debian 12's C library start files (Scrt1.o, crti.o) carry no
# IBT/SHSTK property, so no program linked there can be marked: that one
# line is left out (it says "no" for /usr/bin/ls too).
hardening-check --nocfprotection "$workDir/unpacked/usr/lib/solvinter/solvinter" \
    || Fail "hardening-check finds the program unhardened"
lintian "$first" >"$workDir/lintian.log" 2>&1
grep -v 'running with root privileges' "$workDir/lintian.log" | sed 's/^/lintian: /'
grep -q 'hardening' "$workDir/lintian.log" && Fail "lintian reports a hardening tag"
echo "PASS"
