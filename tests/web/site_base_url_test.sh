#!/bin/bash
# The browser build's site made for the address it will be served from: the
# link preview's tags become absolute there and nowhere else, and an address
# that is not a site's folder is refused before anything is built.
# usage: site_base_url_test.sh SOURCE_DIR SCRATCH_DIR (77: no browser build)
set -eu
cd "$1"
scratch=$2
[ -f build-web/solvinter.wasm ] || { echo "SKIP: no browser build (scripts/build-web.sh)"; exit 77; }
source scripts/lib/web-site.sh
status=0
Fail() { echo "FAIL: $*"; status=1; }

base=$(BaseUrl https://greetings.example.org/new-year)
[ "$base" = https://greetings.example.org/new-year/ ] || Fail "the base URL came out as $base"
AssembleSite "$scratch/site" "$base"
page=$scratch/site/index.html
for tag in '<meta property="og:url" content="https://greetings.example.org/new-year/">' \
           '<meta property="og:image" content="https://greetings.example.org/new-year/preview.jpg">' \
           '<meta name="twitter:image" content="https://greetings.example.org/new-year/preview.jpg">' \
           '<meta property="og:image:width" content="1200">'; do
  grep -qF "$tag" "$page" || Fail "no $tag"
done
grep -o 'content="https://[^"]*"' "$page" | grep -v '/new-year/' && Fail "other absolute addresses in the page"
[ "$(grep -c 'content="https://' "$page")" = 3 ] || Fail "absolute addresses beyond the three tags: $(grep 'content="https://' "$page")"

for address in 'https://x.org/a"b' 'https://x.org/a b' 'javascript:alert(1)' 'https://x.org/?q=1' \
               'https://x.org/#top' 'ftp://x.org/' 'https://x.org/a&b' '//x.org/'; do
  if BaseUrl "$address" >/dev/null 2>&1; then Fail "BaseUrl took $address"; fi
  code=0
  bash scripts/build-web.sh --base-url "$address" >/dev/null 2>"$scratch/refused" || code=$?
  [ "$code" = 2 ] && grep -q 'must be the http:// or https:// address' "$scratch/refused" \
    || Fail "build-web.sh --base-url '$address' ended with $code: $(cat "$scratch/refused")"
done
code=0
bash scripts/build-web.sh --base-url >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || Fail "build-web.sh --base-url with no address ended with $code"
[ "$status" = 0 ] && echo "PASS: absolute preview tags with a base URL; bad addresses refused"
exit "$status"
