#pragma once

// The extraction of tav's data files from a work folder: "generale.cds", a row per student of
// the folder's class session, and "materie.cds", a row per student and subject.

#include "platform/datapacket/table.h"

#include <QString>

namespace lup {

struct TavData {
    dpk::Table general;
    dpk::Table subjects;
};

// Reads the saved files of the work folder (never the boards' working copies) for the
// session of the first row of "ClsSes.xml". Throws dpk::Error or EKrException with an
// Italian message when a file cannot be read.
TavData extractTavData(const QString& workFolder);

// Writes "materie.cds" and then "generale.cds" into the folder, each replaced atomically.
// Throws files::WriteError naming the file that could not be written.
void writeTavData(const QString& workFolder, TavData& data);

} // namespace lup
