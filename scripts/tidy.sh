#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) on the programs' and libraries' own sources,
# with the compile commands of the dev build. Prints what it finds; fails when anything is found.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/dev/compile_commands.json ]] || scripts/build.sh dev
files=()
while IFS= read -r f; do files+=("$f"); done < <(git ls-files 'platform/*.cpp' 'framework/*.cpp' 'gev/*.cpp' 'tav/*.cpp' 'tools/*.cpp')
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p build/dev --quiet 2>/dev/null >"$out" || true
if grep -E '(warning|error):' "$out"; then
  exit 1
fi
echo "clang-tidy: nessun avviso su ${#files[@]} file"
