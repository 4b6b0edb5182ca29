#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  clang libc++-14-dev libc++abi-14-dev libclang-rt-14-dev
  nlohmann-json3-dev libglm-dev libstb-dev
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-quicksand fonts-dejavu-core
  xvfb xauth xdotool python3
  emscripten chromium brotli
  help2man desktop-file-utils appstream dpkg-dev file
)
# The browser test drives Chromium through playwright-core and audits the page with Lighthouse, both
# installed with npm under tools/web-test/.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The versions in the lock file (playwright-core drives the browser, Lighthouse audits the page), and
# never a browser of their own: the test uses the system's Chromium.
web_test="$(dirname "$0")/web-test"
if [ ! -f "$web_test/node_modules/playwright-core/package.json" ] ||
   [ ! -f "$web_test/node_modules/lighthouse/package.json" ]; then
  (cd "$web_test" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
    npm ci --no-audit --no-fund --silent)
fi
