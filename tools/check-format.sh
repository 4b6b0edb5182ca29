#!/usr/bin/env bash
# Fails when any source file differs from what clang-format would write.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
