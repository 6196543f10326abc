#pragma once

// A new set of print templates arrives as "GevStampe.zip" in the print catalogue folder: at
// start-up gev renames it "GevStampe.installato.zip", extracts it there and removes it once
// it has been installed (prints::InstallPackage: checked whole, backed up, all or nothing).
// A package that cannot be renamed is not installed at all, so a package that cannot be
// removed is never unpacked twice.

#include "platform/zip/ziparchive.h"

#include <QString>
#include <QStringList>

inline constexpr char kgevPrintPackageName[] = "GevStampe.zip";
// The name the package has while it is unpacked; left behind only when it cannot be removed.
inline constexpr char kgevInstalledPackageName[] = "GevStampe.installato.zip";

struct TgevPackageResult {
    bool found = false;          // the package was there
    int extracted = 0;           // files written
    bool removed = false;        // the package is gone (else it stays as kgevInstalledPackageName)
    QString error;               // why nothing was installed
    QStringList brokenTemplates; // installed, but the report engine cannot load them (file, line, why)
};

// Installs `folder` + "GevStampe.zip" (any case) into `folder` and removes the package. A
// package that is refused is left in place and nothing of it is installed; so is one that
// cannot be renamed (error says so).
TgevPackageResult GevUnpackPrintPackage(const QString& folder, const archive::Progress& progress = {});
