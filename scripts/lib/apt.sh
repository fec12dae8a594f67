# Installing Debian packages, for the scripts that need them (sourced, not
# run): install-deps.sh, build-windows.sh and build-web.sh.

# InstallMissingPackages [--quiet] PACKAGE...: asks apt for those of the
# packages that are not installed yet, so a second run is quick; only the
# installation needs root (sudo when not root). --quiet keeps apt's progress
# out of a build's output; its errors still show.
InstallMissingPackages() {
  local quiet=0
  if [ "${1:-}" = "--quiet" ]; then
    quiet=1
    shift
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing ${#missing[@]} packages and what they need: ${missing[*]}"
  if [ $quiet -eq 1 ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
