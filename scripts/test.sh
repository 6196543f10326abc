#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the whole suite, random keys and clicks
# on the class board, then the platform layers' tests and the grade board's tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

scripts/deps.sh

# Every C++ source follows the project's .clang-format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

scripts/build.sh dev
ctest --preset dev -j "$(nproc)"

# Random keys and clicks on the class board, three fixed seeds, a minute each.
scripts/monkey.sh 60

scripts/build.sh asan
ctest --preset asan -j "$(nproc)"

# The boards keep raw pointers to the records of their cells: their tests run instrumented too.
scripts/build.sh asan-board
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
for t in board_test board_classboard_test board_demo_test; do
  build/asan-board/tests/gev/board/$t --gtest_brief=1
done
