#pragma once

// A new set of print templates arrives as "GevStampe.zip" in the print catalogue folder: at
// start-up gev extracts it there and removes it once at least one file came out.

#include "platform/zip/ziparchive.h"

#include <QString>

inline constexpr char kgevPrintPackageName[] = "GevStampe.zip";

struct TgevPackageResult {
    bool found = false; // the package was there
    int extracted = 0;  // files written
    bool removed = false;
    QString error;      // why nothing (or not everything) was extracted
};

// Extracts `folder` + "GevStampe.zip" (any case) into `folder`; removes the package when at
// least one file was extracted. A package that cannot be read or holds an entry that would
// land outside the folder is left in place and nothing of it is extracted.
TgevPackageResult GevUnpackPrintPackage(const QString& folder, const archive::Progress& progress = {});
