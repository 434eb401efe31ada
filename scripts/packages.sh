# Sourced by the project's scripts: makes sure Debian packages are installed.

# The libraries every build of the core links: zlib (CRC32), expat (XML) and
# Nettle (SHA-1); the Windows build takes zlib from MinGW-w64's package and
# XML and SHA-1 from the system.
native_libraries="zlib1g-dev libexpat1-dev nettle-dev"
windows_libraries="libz-mingw-w64-dev"

# As root the missing ones are installed; otherwise the one apt-get line to
# run is printed and the script stops.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
