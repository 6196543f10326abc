#pragma once

// The one check for a file name that comes from a print index, a package or the user before
// it is joined to the print catalogue folder: a bare name (no folder part, no "." or ".."),
// with one of the expected extensions, that resolves to a file directly inside the folder.

#include <QString>
#include <QStringList>

#include <optional>

namespace prints {

// Whether `name` is a bare file name ending (without regard to case) in one of `extensions`
// (".frf"): not empty, no '/' or '\\', no control characters, not "." or "..", and not
// only the extension.
bool IsBareName(const QString& name, const QStringList& extensions);

// The absolute path of `name` inside `folder` (found without regard to case when it exists),
// or nothing when `name` is not a bare name with one of `extensions` or would resolve
// outside the folder (a symbolic link that leads elsewhere).
std::optional<QString> PathInFolder(const QString& folder, const QString& name, const QStringList& extensions);

// The extensions of report templates and of index packets.
inline QStringList TemplateExtensions() { return {QStringLiteral(".frf")}; }
inline QStringList IndexExtensions() { return {QStringLiteral(".cds")}; }

} // namespace prints
