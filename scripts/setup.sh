#!/usr/bin/env bash
# Installs the Debian packages this project needs, and its test tooling from npm (the TypeScript
# compiler of the page API's type check, pinned by tests/api/package-lock.json, into
# tests/api/node_modules). Idempotent: when everything is present it only checks and returns.
#   scripts/setup.sh         what building, running and testing need
#   scripts/setup.sh fuzz    that, plus the compiler and runtime of the fuzz targets (fuzz/)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  clang libclang-rt-14-dev
  nlohmann-json3-dev libfmt-dev libbrotli-dev libasio-dev libboost-url1.81-dev libpng-dev libssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nodejs
  xvfb xauth webkit2gtk-driver dbus-x11 dbus-bin curl libx11-dev libxfixes-dev libxtst-dev imagemagick xdotool
  openbox x11-utils weston
  dpkg-dev lintian desktop-file-utils appstream
)

# npm comes with Node.js from some sources; Debian packages it apart.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

for extra in "$@"; do
  case "$extra" in
    # libFuzzer and the sanitizer runtimes of clang 16.
    fuzz) packages+=(clang-16 libclang-rt-16-dev) ;;
    *) echo "setup: unknown package set '$extra' (known: fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The npm test tooling, installed again only when the pinned version is not the one present.
api_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/api"
wanted="$(node -p "require('$api_tests/package-lock.json').packages['node_modules/typescript'].version")"
have="$(node -p "try { require('$api_tests/node_modules/typescript/package.json').version } catch { '' }")"
if [ "$wanted" != "$have" ]; then
  echo "setup: installing typescript $wanted (npm) into tests/api/node_modules" >&2
  npm ci --prefix "$api_tests" --no-audit --no-fund --loglevel=error >/dev/null
fi
