#!/usr/bin/env bash
# Installs what the build and the tests need from Debian packages.  Does
# nothing when everything is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libcgns-dev libhdf5-dev libaec-dev
  gmsh python3-meshio python3-numpy
  clang libclang-rt-14-dev
  zlib1g-dev libbz2-dev libisal-dev gzip bzip2 pigz man-db
  cgns-convert python3-vtk9 tetgen openfoam ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
