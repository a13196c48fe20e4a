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
