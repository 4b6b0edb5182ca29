#!/usr/bin/env bash
# The browser build uses clang with libc++: everything outside the SDL backend must compile there too.
set -euo pipefail
cd "$(dirname "$0")/.."
# The browser's own files are Emscripten's, compiled by make web.
files=$(find src -name '*.cpp' ! -path 'src/platform/sdl/*' ! -path 'src/platform/gles/*' ! -path 'src/platform/web/*' \
  ! -path 'src/app/web/*' | sort)
printf '%s\n' $files | xargs -P "$(nproc)" -n 4 \
  clang++ -std=c++20 -stdlib=libc++ -Wall -Wextra -Werror -Isrc -DTUMBLERON_ASSET_DIR='"assets"' -fsyntax-only
echo "clang + libc++: $(printf '%s\n' $files | wc -l) files compile"
