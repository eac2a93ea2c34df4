#!/usr/bin/env bash
# Installs (as root, through apt-get) whatever the build and the tests need
# and is not there yet. Sourced by scripts/run and scripts/test.

ORVINET_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools libqt5opengl5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins libqt5svg5-dev
  libzip-dev ccache
)
ORVINET_TEST_PACKAGES=(
  xvfb xauth iproute2 python3 python3-aiosmtpd openssl tshark ola
)

orvinet_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  # tshark asks whether non-root users may capture; the answer does not matter here.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | $sudo debconf-set-selections 2>/dev/null || true
  # No package's service starts on installing: ola's would run olad with every plugin on the
  # machine's real interfaces. The tests start their own olad inside their own namespaces.
  local policy=/usr/sbin/policy-rc.d made_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    made_policy=1
  fi
  local status=0
  $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  if [ -n "$made_policy" ]; then
    $sudo rm -f "$policy"
  fi
  return "$status"
}
