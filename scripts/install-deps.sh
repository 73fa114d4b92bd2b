#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing zNT need.
# Runs apt-get through sudo when not root; does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev qt6-svg-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libboost-math-dev nlohmann-json3-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libxxhash-dev hyperfine
  python3 python3-dbfread python3-numpy poppler-utils
  xvfb xauth xdotool
  clang clang-format clang-tidy libclang-rt-14-dev
)
if [ "${1:-}" = "--package" ]; then
  # scripts/package-deb.sh: the build, the packaging tools and the checks of the package.
  packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libxxhash-dev fonts-dejavu-core
    libqcustomplot-dev libqcustomplot2.1-qt6
    dpkg-dev file lintian appstream desktop-file-utils man-db xvfb xauth xdotool)
fi
if [ "${1:-}" = "--run-only" ]; then
  packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins libgl-dev qt6-svg-dev
            libqcustomplot-dev libqcustomplot2.1-qt6 libboost-math-dev nlohmann-json3-dev
            libxxhash-dev fonts-dejavu-core)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends \
  "${missing[@]}"
