#!/usr/bin/env bash
# Builds the Debian package of the dev build and checks it without installing it: control
# data and dependencies, the conffile, the root folder's files, the commands on the PATH, the
# menu entries with their icons, the manual pages (one per command, the same text as its
# --help), and lintian's verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build/dev"

rm -f "$build"/mirello-scrutinio_*.deb
cmake --build "$build" --target package >/dev/null
debs=("$build"/mirello-scrutinio_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "package-check: nessun pacchetto in $build" >&2; exit 1; }
deb="${debs[0]}"
echo "Pacchetto: $deb"

failures=0
fail() {
  echo "package-check: $*" >&2
  failures=$((failures + 1))
}

root=/opt/mirello-scrutinio
commands=(gev tav gevctl dpk mkclass rpt lup)

# Control data: the name, dependencies found by dpkg-shlibdeps, the conffile.
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: mirello-scrutinio$' <<<"$info" || fail "manca il nome del pacchetto"
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libpugixml1v5 libzip4 qt6-qpa-plugins; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends non nomina $dep: $depends"
done
[[ "$(dpkg-deb --info "$deb" conffiles)" == "/etc/corvexlumbra/registry.ini" ]] ||
  fail "conffiles non è /etc/corvexlumbra/registry.ini"

# The files.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }')
expect=(
  "./etc/corvexlumbra/registry.ini"
  ".$root/ETC/" ".$root/USR/GEV/" ".$root/USR/GEV/GevStampe.zip" ".$root/LIB/KrLCommon.rcc"
  ".$root/DOC/MAN/MirelloS.PDF" ".$root/HELP/gev.html"
  "./usr/share/applications/mirello-scrutinio-gev.desktop" "./usr/share/applications/mirello-scrutinio-tav.desktop"
  "./usr/share/doc/mirello-scrutinio/copyright" "./usr/share/doc/mirello-scrutinio/changelog.gz"
)
for c in "${commands[@]}"; do
  expect+=(".$root/BIN/$c" "./usr/bin/$c -> $root/BIN/$c" "./usr/share/man/man1/$c.1.gz")
done
for size in 16 22 24 32 48 64 128 256; do
  for p in gev tav; do
    expect+=("./usr/share/icons/hicolor/${size}x${size}/apps/mirello-scrutinio-$p.png")
  done
done
for e in "${expect[@]}"; do
  grep -qxF -- "$e" <<<"$contents" || fail "manca $e"
done
# Nothing written at run time ships in the package: no settings in ETC/, nothing in a home.
grep -E "^\.$root/ETC/.+" <<<"$contents" && fail "il pacchetto contiene file in ETC/"
grep -E '^\./(home|root)/' <<<"$contents" && fail "il pacchetto scrive nelle cartelle degli utenti"

# A look inside, without installing.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
grep -qx "MainDir=$root" "$tmp/etc/corvexlumbra/registry.ini" || fail "registry.ini non indica $root"
for p in gev tav; do
  desktop="$tmp/usr/share/applications/mirello-scrutinio-$p.desktop"
  desktop-file-validate "$desktop" || fail "mirello-scrutinio-$p.desktop non è valido"
  grep -qx "Exec=$p" "$desktop" || fail "mirello-scrutinio-$p.desktop non avvia $p"
  grep -qx "Icon=mirello-scrutinio-$p" "$desktop" || fail "mirello-scrutinio-$p.desktop senza la sua icona"
  file "$tmp/usr/share/icons/hicolor/48x48/apps/mirello-scrutinio-$p.png" | grep -q '48 x 48' ||
    fail "l'icona 48x48 di $p non misura 48x48"
done
# Each manual page is Italian and holds the packaged command's --help, line by line: the
# summary as its NOME line, every other line as it is printed.
for c in "${commands[@]}"; do
  roff=$(zcat "$tmp/usr/share/man/man1/$c.1.gz" | sed 's/\\-/-/g; s/\\e/\\/g; s/^\\&//')
  grep -qx '.SH NOME' <<<"$roff" && grep -qx '.SH DESCRIZIONE' <<<"$roff" ||
    fail "$c.1: mancano NOME e DESCRIZIONE"
  help=$(QT_QPA_PLATFORM=offscreen "$tmp$root/BIN/$c" --help 2>/dev/null) || fail "$c --help non riesce"
  [[ -n "$help" ]] || fail "$c --help non scrive nulla"
  while IFS= read -r line; do
    [[ -z "${line// /}" ]] && continue
    grep -qxF -- "$line" <<<"$roff" || grep -qxF -- "$c - ${line#"${c}: "}" <<<"$roff" ||
      fail "$c.1 non ha la riga di --help: $line"
  done <<<"$help"
done

if command -v lintian >/dev/null 2>&1; then
  # Chosen on purpose: the programs live in their root folder under /opt, as the installation
  # always had it, and the report layout measures with the DejaVu fonts shipped in LIB/fonts,
  # so that an update of the system's fonts never moves a printed page.
  lintian --fail-on error,warning --tag-display-limit 0 \
    --suppress-tags dir-or-file-in-opt,duplicate-font-file \
    "$deb" || fail "lintian ha trovato dei problemi"
else
  echo "lintian non è installato: salto il suo controllo."
fi

if [[ $failures -gt 0 ]]; then
  echo "package-check: $failures problemi nel pacchetto $deb" >&2
  exit 1
fi
echo "Pacchetto controllato: $deb"
