#!/usr/bin/env bash
# Installs what is missing, builds, installs the programs (gev, tav, lup and the tools) into a
# demo root folder inside the build folder, writes the demo class there with its statistics
# files and starts gev on it. Without a display gev runs
# on a virtual one (xvfb-run), saves a picture of the screen after a few seconds and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh dev

build="$PWD/build/dev"
root="$build/demo"
classe="$root/USR/CLASSI/5B"
cmake --install "$build" --prefix "$root" >/dev/null
mkdir -p "$classe"
"$root/BIN/mkclass" "$classe" --sovrascrivi
# The statistics' data files, so that tav (gev's "Statistiche") opens on the class at once.
"$root/BIN/lup" "$classe"
# gev finds its root folder as the parent of BIN (unless the registry file names another).
printf '[Percorso]\r\nPercorso=%s/\r\n' "$classe" >"$root/ETC/gevPerc.ini"
echo "Cartella radice: $root"
echo "Classe d'esempio: $classe"
if [[ -f /etc/corvexlumbra/registry.ini ]]; then
  echo "Attenzione: /etc/corvexlumbra/registry.ini indica a gev un'altra cartella radice." >&2
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$root/BIN/gev"
fi
shot="$build/demo-gev.png"
echo "Nessuno schermo disponibile: avvio gev su uno schermo virtuale (xvfb-run); dopo qualche"
echo "secondo ne salvo l'immagine in $shot e chiudo."
xvfb-run -a -s "-screen 0 1280x800x24" "$root/BIN/gev" --screenshot "$shot"
