#pragma once

// tav's current data folder: the folder holding "generale.cds" and "materie.cds", empty while
// none is set. Every board and chart reads it when it opens.

#include <QString>

QString TavDataFolder();
void SetTavDataFolder(const QString& folder);
