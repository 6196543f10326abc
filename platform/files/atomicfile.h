#pragma once

#include "platform/files/messageerror.h"

#include <QByteArray>
#include <QString>

namespace files {

// Writes `data` to `path` through a temporary file in the same folder that then replaces
// the old file in one rename, after the bytes have reached the disk. A crash or a full disk
// leaves either the old file or the new one, never a half-written one. Throws
// files::WriteError with an Italian message naming the file on failure.
void writeFileAtomically(const QString& path, const QByteArray& data);

class WriteError : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace files
