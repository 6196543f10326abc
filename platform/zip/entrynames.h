#pragma once

// Names of zip entries as paths below the folder an archive is extracted into.

#include <QString>

#include <optional>

namespace archive {

// The path below the target folder that the entry `name` is extracted to: '/' separated
// (a '\' counts as a separator too, as archives made on Windows use it), without empty or
// "." components and without a trailing '/'. Nothing when the name could land outside the
// folder or names no file: empty, absolute ("/x", "C:x", "C:\x", "\\server\x"), holding a ".."
// component anywhere, or holding a control character.
std::optional<QString> safeRelativePath(const QString& name);

// Whether the entry names a folder (its name ends with a separator).
bool namesFolder(const QString& name);

} // namespace archive
