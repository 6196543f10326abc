#!/usr/bin/env bash
# Random keys and clicks on the class board, on a virtual screen, over a throw-away copy of the
# demo class: fails when gev dies of a signal. Expects the dev build (scripts/build.sh dev).
#
#   scripts/monkey.sh [SECONDS] [SEED...]      default: 60 seconds for each of three fixed seeds
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
shift || true
seeds=("$@")
[[ ${#seeds[@]} -gt 0 ]] || seeds=(11 2024 31337)

monkey="$PWD/../shared/tools/xmonkey"
if [[ ! -x "$monkey" ]]; then
  echo "monkey.sh: manca $monkey" >&2
  exit 1
fi

build="$PWD/build/dev"
root="$(mktemp -d /tmp/ms-monkey.XXXXXX)"
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root" >/dev/null
mkdir -p "$root/USR/CLASSI/5B"
"$root/BIN/mkclass" "$root/USR/CLASSI/5B" --sovrascrivi >/dev/null
printf '[Percorso]\r\nPercorso=%s/\r\n' "$root/USR/CLASSI/5B" >"$root/ETC/gevPerc.ini"

unset QT_QPA_PLATFORM   # the monkey needs real windows on its virtual screen
for seed in "${seeds[@]}"; do
  "$monkey" --secondi "$secs" --seme "$seed" -- "$root/BIN/gev" --comando "Intera classe"
done
