#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite, then the platform
# layers' tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

scripts/build.sh dev
ctest --preset dev -j "$(nproc)"

scripts/build.sh asan
ctest --preset asan -j "$(nproc)"
