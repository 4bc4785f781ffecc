# Sourced by the project's commands: makes sure the Debian packages they need
# are installed. As root it installs what is missing; otherwise it names the
# missing packages and stops.
require_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" >/tmp/kestrove-apt.log 2>&1; then
    apt-get update >/tmp/kestrove-apt.log 2>&1 || true
    apt-get install -y --no-install-recommends "${missing[@]}" >>/tmp/kestrove-apt.log 2>&1 || {
      echo "Installing ${missing[*]} failed; see /tmp/kestrove-apt.log" >&2
      exit 1
    }
  fi
}

# What the native build and its tests need.
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev nlohmann-json3-dev
  libxml2-dev libedit-dev libssl-dev pkg-config clang-format)

# clang, the one version everything built with clang uses (the deliverables,
# the sanitizer builds, the fuzzers), and its sanitizer and fuzzer runtimes.
CLANG_PACKAGES=(clang-19 lld-19 llvm-19 libclang-rt-19-dev)

# What the suite under wine needs besides cmake and clang.
WINE_PACKAGES=(wine64 g++-mingw-w64-x86-64 libz-mingw-w64-dev cmake ninja-build googletest nlohmann-json3-dev)
