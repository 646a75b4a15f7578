#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail
kind=${1:-run}
pkgs=(build-essential cmake pkg-config qt6-base-dev qt6-multimedia-dev libqt6multimedia6
      libespeak-ng-dev espeak-ng-data libgl1-mesa-dev fonts-dejavu-core
      libhunspell-dev hunspell-ru hunspell-en-us qtkeychain-qt6-dev libsecret-1-0)
if [ "$kind" = test ]; then
    pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev ngircd inspircd anope znc openssl espeak-ng sox pulseaudio
          desktop-file-utils appstream dbus-daemon gnome-keyring libsecret-tools)
fi
if [ "$kind" = local-server ]; then
    pkgs+=(inspircd)
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
# A packaged ngircd or InspIRCd starts a system service on port 6667 (and anope
# one that links to it); the tests and ./run.sh --local-server run their own.
for service in ngircd inspircd anope; do
    if [[ " ${missing[*]} " == *" $service "* ]] && command -v systemctl >/dev/null 2>&1; then
        $sudo systemctl disable --now "$service" >/dev/null 2>&1 || true
    fi
done
