#pragma once

// A new set of print templates arrives as "GevStampe.zip" in the print catalogue folder: at
// start-up gev renames it "GevStampe.installato.zip", extracts it there and removes it once
// at least one file came out. A package that cannot be renamed is not extracted at all, so
// a package that cannot be removed is never unpacked twice.

#include "platform/zip/ziparchive.h"

#include <QString>

inline constexpr char kgevPrintPackageName[] = "GevStampe.zip";
// The name the package has while it is unpacked; left behind only when it cannot be removed.
inline constexpr char kgevInstalledPackageName[] = "GevStampe.installato.zip";

struct TgevPackageResult {
    bool found = false;   // the package was there
    int extracted = 0;    // files written
    bool removed = false; // the package is gone (else it stays as kgevInstalledPackageName)
    QString error;        // why nothing (or not everything) was extracted
};

// Extracts `folder` + "GevStampe.zip" (any case) into `folder`; removes the package when at
// least one file was extracted. A package that cannot be read or holds an entry that would
// land outside the folder is left in place and nothing of it is extracted; so is one that
// cannot be renamed (error says so).
TgevPackageResult GevUnpackPrintPackage(const QString& folder, const archive::Progress& progress = {});
