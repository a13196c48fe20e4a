#!/usr/bin/env bash
# Installs what building and testing TIERFIX needs on Debian. Safe to run again.
#
#   scripts/setup.sh          # everything: building, testing, packaging
#   scripts/setup.sh build    # only what building and running the programs needs
set -euo pipefail

build_packages=(
  cmake make g++ binutils                # the Linux program
  libc6-dev-i386                         # C++ headers for the 16-bit DOS build
)
test_packages=(
  libgtest-dev                           # unit tests
  dosbox                                 # runs TIERFIX.COM in the end-to-end tests
  python3                                # the end-to-end runners
  tmux                                   # terminal tests
  strace util-linux mount                # fault injection: strace, unshare, setpriv, prlimit, mount
  clang libclang-rt-14-dev               # fuzzing with libFuzzer, sanitizers
  lintian man-db mandoc                  # the package test: lint, read the manual page
  emscripten llvm-14                     # the page tierfix.html; llvm-objdump-14 reads its module
  chromium nodejs                        # the page's tests in headless Chromium
)

case "${1:-all}" in
  build) packages=("${build_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [build]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm comes with some builds of nodejs and as a package of its own with Debian's.
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends npm
fi

# puppeteer-core drives Chromium in the page's tests; it lives in .tools/puppeteer, which is
# not committed, and is kept while it is the pinned version.
PUPPETEER_VERSION=23.11.1
tools="$(cd "$(dirname "$0")/.." && pwd)/.tools/puppeteer"
installed="$(node -p "require('$tools/node_modules/puppeteer-core/package.json').version" 2>/dev/null || true)"
if [ "$installed" != "$PUPPETEER_VERSION" ]; then
  mkdir -p "$tools"
  echo '{"private": true}' > "$tools/package.json"
  npm install --prefix "$tools" --no-audit --no-fund --save-exact "puppeteer-core@$PUPPETEER_VERSION"
fi
