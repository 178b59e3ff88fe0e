#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libboost1.81-all-dev libpugixml-dev libxml2-dev libpcap-dev nlohmann-json3-dev
  libfastrtps-dev libfastcdr-dev pybind11-dev python3-dev python3-pytest mypy
  libgtest-dev libgmock-dev libbenchmark-dev
  cyclonedds-tools cyclonedds-dev tcpdump iproute2 util-linux
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
