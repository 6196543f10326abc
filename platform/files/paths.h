#pragma once

#include <QString>

namespace files {

// Resolves `path` against what exists on disk, matching each component without regard to
// letter case ("clsalu.xml" finds "ClsAlu.xml", "usr/gev" finds "USR/GEV"). Components that
// exist keep the spelling found on disk; from the first component that does not exist on,
// the path keeps the spelling asked for, so a new file or folder is created as the code
// names it. An exact match always wins over a case-insensitive one; among several
// case-insensitive matches the first in byte order is taken, so the result is stable.
QString resolvePath(const QString& path);

// The folder part with a trailing '/', as the programs join names to it.
QString withTrailingSeparator(const QString& folder);

// Removes one trailing '/' unless the path is the root itself.
QString withoutTrailingSeparator(const QString& folder);

} // namespace files
