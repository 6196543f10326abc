#pragma once

// The work folder: the flat folder of data-packet files that holds one class in one session.
// This unit knows every table of the folder with its fields (names, types, widths), resolves
// file names without regard to letter case and tells whether a folder can be used.

#include "platform/datapacket/fielddef.h"
#include "platform/datapacket/table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace classdata {

// One table of the work folder and the fields it is declared with.
struct WorkFile {
    QString name; // spelled as the export writes it, e.g. "ClsAlu.xml"
    std::vector<dpk::FieldDef> fields;
};

// Field declarations from a compact list: "iSitId, Nome Docente:s65, Media Voti:r". A kind
// after ':' is "i" (integer), "r" (float), "d" (date), "t" (date-time), "m" (text memo),
// "f" (0/1 flag), "l" (boolean) or "sN" (string of width N); without one the name's prefix
// decides as in the export's files. Throws dpk::Error for a kind it does not know.
std::vector<dpk::FieldDef> FieldList(const char* list);

// Every data-packet table of the work folder, with its fields in declaration order.
// "Info.ini" is a settings file, not a table, and is not listed; neither are the minutes'
// own working files, which live in the sub-folders "out" and "outfin".
const std::vector<WorkFile>& workFolderCatalog();

// The catalogue entry whose name matches `name` without regard to case; nullptr when unknown.
const WorkFile* findWorkFile(const QString& name);

// An empty table with the declared fields of `name`; throws dpk::Error for an unknown name.
dpk::Table emptyWorkTable(const QString& name);

// `folder` (with or without a trailing '/') joined with `name`, every component resolved
// without regard to case. A file that does not exist yet takes the catalogue's spelling.
QString workFilePath(const QString& folder, const QString& name);

// The field names of the data-packet file at `path`, in file order; empty when the file is
// missing or cannot be read.
QStringList fileFieldNames(const QString& path);

enum class FolderState {
    Valid,
    Missing,  // no "ClsSes.xml", or it cannot be read
    Obsolete, // "ClsSes.xml" without the field iAnsFreDwgId (an older export)
};

// Whether `folder` holds a usable class: its "ClsSes.xml" exists, reads and declares
// iAnsFreDwgId. `reason`, when given, receives an Italian sentence for the other states.
FolderState checkWorkFolder(const QString& folder, QString* reason = nullptr);

} // namespace classdata
