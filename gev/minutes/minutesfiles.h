#pragma once

// The files of the minutes: every file the two minutes windows write into the work folder's
// "out" (a term meeting) and "outfin" (the final meeting), declared once with its form, its
// fields, the index a print sets on it and the report datasets that read it. The writers, the
// print modules and the tests all take the files from here.

#include "platform/datapacket/table.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace minutes {

enum class Meeting {
    Term,  // "out": a meeting of a term (iSfiId 1)
    Final, // "outfin": the final meeting
};

// The meeting a session belongs to: iSfiId 1 is a term meeting, every other value the final one.
Meeting MeetingOf(int iSfiId);

enum class FileRole {
    Report,  // read by the templates
    Working, // the window's own state (also read back when the window opens)
    Both,    // the window's state that the templates read as well ("datigen.cds", "andamento.xml")
};

struct OutputFile {
    QString name; // as written: "datigen.cds", "andamento.xml"
    std::vector<dpk::FieldDef> fields;
    QString index;                           // fields a print orders the file by; empty: file order
    QList<QPair<QString, QString>> datasets; // report dataset (may be empty), dataset
    FileRole role = FileRole::Report;
    // The joined remedial records: fields decided by the remedial files when written.
    bool fieldsFromSources = false;

    dpk::FileForm form() const { return dpk::formForFileName(name); }
};

// Every file of the meeting's folder, in the order a save writes them.
const std::vector<OutputFile>& OutputContract(Meeting meeting);
// The entry named `name` (any case); nullptr when the meeting has no such file.
const OutputFile* FindOutputFile(Meeting meeting, const QString& name);
// An empty table with the declared fields; throws dpk::Error for an unknown name.
dpk::Table EmptyOutputTable(Meeting meeting, const QString& name);

// The folder name of the meeting: "out" or "outfin".
QString OutputFolderName(Meeting meeting);
// `workFolder` joined with the meeting's folder (resolved without regard to case).
QString OutputFolder(const QString& workFolder, Meeting meeting);

// The teacher list both meetings also leave in the work folder for the general prints.
inline const char* const kOrderedTeachersFile = "DocClsOrdinati.xml";

// The number of grade columns the minutes carry (Cmp1 … Cmp7).
inline constexpr int kGradeColumns = 7;

} // namespace minutes
