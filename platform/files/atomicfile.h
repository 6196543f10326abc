#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace files {

// Writes `data` to `path` through a temporary file in the same folder that then replaces
// the old file in one rename, after the bytes have reached the disk. A crash or a full disk
// leaves either the old file or the new one, never a half-written one. Throws
// files::WriteError with an Italian message naming the file on failure.
void writeFileAtomically(const QString& path, const QByteArray& data);

class WriteError : public std::exception {
public:
    explicit WriteError(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace files
