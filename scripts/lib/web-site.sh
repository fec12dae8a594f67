# The browser build's site, sourced by scripts/build-web.sh and its test:
#   BaseUrl URL            prints the address with a closing "/", or fails
#                          with a message for an address that is not one of
#                          a site's folder
#   AssembleSite DIR [URL] fills DIR with the page, the program
#                          (build-web/solvinter.js and .wasm), the data, the
#                          font, the icons and the licences; with URL the
#                          link preview's tags (og:url, og:image,
#                          twitter:image) are absolute, as the Open Graph
#                          protocol asks and messengers need to show the
#                          picture
# Both run from the repository root.

BaseUrl() {
  local address=$1
  # Only what an address of a site needs (no quotes, spaces, "&", "|", "?"
  # or "#"), so it goes into the page's attributes as it is.
  local pattern='^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~%/:@+,;=-]*)?$'
  if ! [[ $address =~ $pattern ]]; then
    echo "build-web.sh: --base-url must be the http:// or https:// address of the site's folder: $address" >&2
    return 2
  fi
  case $address in */) echo "$address" ;; *) echo "$address/" ;; esac
}

AssembleSite() {
  local site=$1 baseUrl=${2:-}
  rm -rf "$site"
  mkdir -p "$site/data" "$site/fonts" "$site/icons"
  cp platform/web/site/* "$site/"
  cp build-web/solvinter.js build-web/solvinter.wasm "$site/"
  cp data/fon.jpg data/snow.jpg data/Cristmas.ogg "$site/data/"
  if [ -d platform/web/fonts ]; then
    cp platform/web/fonts/* "$site/fonts/"
  fi
  # The program's icon: the page's favicon, touch and home-screen icons.
  cp packaging/icons/solvinter.svg packaging/icons/solvinter-{48,180,192,512}.png "$site/icons/"
  cp packaging/icons/solvinter.ico "$site/favicon.ico"
  cp LICENSE "$site/LICENSE.txt"
  cp THIRD-PARTY-NOTICES.txt "$site/THIRD-PARTY-NOTICES.txt"
  if [ -n "$baseUrl" ]; then
    sed -i -e 's#<meta property="og:url" content="[^"]*">#<meta property="og:url" content="'"$baseUrl"'">#' \
      -e 's#\(<meta [a-z]*="\(og\|twitter\):image" content="\)\([^"]*\)">#\1'"$baseUrl"'\3">#' "$site/index.html"
  fi
}
