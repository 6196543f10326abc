#pragma once

// The rules of copying a catalogue template under a new name: the name the copy gets, what
// stops the copy, and the copy itself (the new file appears whole or not at all, and an
// existing file of that name is replaced only by the finished copy).

#include <QString>

namespace prints {

class PrintCatalogue;

// The name typed with ".frf" appended unless it already ends in ".frf" (any case).
QString CopyTargetName(const QString& typed);

struct CopyCheck {
    enum Outcome {
        Ready,        // copy to `targetPath`
        Overwrite,    // a custom print of that name exists: ask before replacing it
        SameAsSource, // the name (or the file it resolves to) is the source's
        NotBareName,  // a folder part, "." / "..", or nothing but the extension
        IndexedPrint, // a print of the index (or any file while the index is unreadable): kept
    };
    Outcome outcome = Ready;
    QString targetName;
    QString targetPath; // absolute, inside the catalogue folder (Ready and Overwrite)
    // The Italian message for every outcome but Ready.
    QString message;
};

// Checks copying `sourceName` of `catalogue`'s folder to the name the user typed. Names are
// compared without regard to case and by the files they resolve to.
CopyCheck CheckTemplateCopy(const PrintCatalogue& catalogue, const QString& sourceName, const QString& typed);

// Copies `sourcePath` to `targetPath` through a temporary file that replaces the target in
// one step. Throws files::MessageError (Italian, naming the file) when the source cannot be
// read or the copy cannot be written; the target is then as it was.
void CopyTemplate(const QString& sourcePath, const QString& targetPath);

} // namespace prints
