# Shared by the scripts: installs what a fresh Debian 12 machine lacks, once.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

apt_packages=(
  build-essential cmake pkg-config clang-format clang libclang-rt-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev libsodium-dev
  nlohmann-json3-dev libgtest-dev libcurl4-openssl-dev
  xvfb xauth chromium minisign openssl fonts-noto-cjk
  # Symbols the pages draw as text (⧉ ⌖ 📌 ✚) that the CJK and default fonts lack.
  fonts-symbola
)

install_system() {
  local missing=()
  for p in "${apt_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_node() {
  # npm ci only when the lock file changed since the last install.
  local stamp=node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund
    cp package-lock.json "$stamp"
  fi
}

install_all() {
  install_system
  install_node
}
