#pragma once

// Opening documents (manuals, help) with the desktop's viewer and starting programs. The
// document opener is replaceable so that tests see what would be opened.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

using KrDocumentOpener = std::function<bool(const QUrl& url)>;

// Installs `opener` (an empty one restores the desktop's viewer); returns the previous one.
KrDocumentOpener KrSetDocumentOpener(KrDocumentOpener opener);

// Opens a local file (and, when given, the topic named by `fragment`) with the viewer.
bool KrOpenDocument(const QString& path, const QString& fragment = QString());

// KrOpenDocument for a file the user asked to see (help, manuals): when the file is missing
// or nothing on the system can open it, says so with a warning. Returns whether it opened.
bool KrShowDocument(const QString& path, const QString& fragment = QString());

// Starts `program` with `arguments` in `workingDirectory` (current when empty). When `wait`
// is true, returns only after the process has ended. Returns false when it could not start.
bool KrStartProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory, bool wait);

// Splits a parameter string into arguments: blanks separate them, double quotes group.
QStringList KrSplitParameters(const QString& parameters);
