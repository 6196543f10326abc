#!/usr/bin/env bash
# Configures and builds one preset (default: dev) after installing what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
# Cache hits across checkouts: paths below the source folder are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
