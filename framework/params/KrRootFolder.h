#pragma once

// The installation's root folder, read once from the registry file
// /etc/corvexlumbra/registry.ini (section [SOFTWARE\CorvexLumbra], key MainDir) and kept for
// the life of the process. Without that value the root is the parent of the running
// program's folder when that folder is named BIN (any case), else "/". Every folder here
// ends with '/'; an existing folder keeps the spelling it has on disk.

#include <QString>

QString RootFolder();
QString LibFolder();  // root + "LIB/": libraries and the image library
QString EtcFolder();  // root + "ETC/": setting files
QString BinFolder();  // root + "BIN/": programs
QString DocFolder();  // root + "DOC/": manuals
QString HelpFolder(); // root + "HELP/": help files
QString UsrFolder();  // root + "USR/": user data

// Folder of the running program, with a trailing '/'.
QString ExeFolder();

// For tests and for programs started with another registry file: reads the root from
// `path` from now on and forgets the cached root.
void KrSetRegistryFile(const QString& path);
// Forgets the cached root so the next call reads it again.
void KrResetRootFolder();
