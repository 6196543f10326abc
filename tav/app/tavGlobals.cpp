/*
 * Keeps the data folder in one file-local string behind a getter and setter.
 */
#include "tav/app/tavGlobals.h"

namespace {
QString g_dataFolder;
}

QString TavDataFolder() { return g_dataFolder; }
void SetTavDataFolder(const QString& folder) { g_dataFolder = folder; }
