#include "platform/files/atomicfile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace files {

void writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, file.errorString()));
    // The new file takes the old one's permission bits exactly. QSaveFile copies them
    // through Qt's permission flags, which add the owner's write bit whenever the running
    // user may write (always, for root): a read-only file would come back writable.
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    if (replacing && ::fchmod(file.handle(), old.st_mode & 07777) != 0) {
        const QString reason = QString::fromLocal8Bit(::strerror(errno));
        file.cancelWriting();
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, reason));
    }
    if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, reason));
    }
    if (!file.commit())
        throw WriteError(QStringLiteral("Impossibile sostituire il file \"%1\": %2").arg(path, file.errorString()));
}

} // namespace files
