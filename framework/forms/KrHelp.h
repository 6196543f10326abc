#pragma once

// The application help file (root + "HELP/" + name) and opening its topics.

#include <QString>

// Sets the application help file from a bare file name; an empty name clears it. A name
// holding a folder raises EKrInternalError.
void KrSetApplicationHelpFile(const QString& name);
QString KrApplicationHelpFile();

// Opens the topic `context` of the application help file (the index when context is 0).
// Says so when no help file is set, the file is missing or nothing can open it.
void KrShowHelpContext(int context);
void KrShowHelpIndex();
