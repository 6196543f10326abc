#!/usr/bin/env bash
# Installs what is missing, builds, and shows a sample data packet with dpk.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev
build/dev/tools/dpk/dpk mostra data/esempi/ClsAlu.xml
