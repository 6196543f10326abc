#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the whole
# suite, the Debian package's check, random keys and clicks on the class board, then the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

scripts/deps.sh

# Every C++ source follows the project's .clang-format.
find . \( -path './build*' -o -path './.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

scripts/build.sh dev
ctest --preset dev -j "$(nproc)"

# The Debian package, built and checked without installing it.
scripts/package-check.sh

# Random keys and clicks on the class board, three fixed seeds, a minute each.
scripts/monkey.sh 60

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/build.sh asan
ctest --preset asan -j "$(nproc)"
