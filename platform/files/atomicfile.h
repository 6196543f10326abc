#pragma once

#include "platform/files/messageerror.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace files {

// Writes `data` to `path` through a temporary file in the same folder that then replaces
// the old file in one rename, after the bytes have reached the disk. A crash or a full disk
// leaves either the old file or the new one, never a half-written one. Throws
// files::WriteError with an Italian message naming the file on failure.
void writeFileAtomically(const QString& path, const QByteArray& data);

struct FileContent {
    QString path;
    QByteArray data;
};

// Writes every file of `files` or none: each is first written in full, beside its place, under
// a temporary name; only when all of them are on disk do they replace the old files, one rename
// each. When any step fails, the files already replaced get their old content back, the
// temporary files go, and files::WriteError names the file and the reason: every file is then
// byte for byte as it was. A file that did not exist before is removed again.
void writeFilesTogether(const QList<FileContent>& files);

class WriteError : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace files
