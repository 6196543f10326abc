#include "platform/files/atomicfile.h"

#include <QSaveFile>

#include <unistd.h>

namespace files {

void writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                             .arg(path, file.errorString()));
    if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, reason));
    }
    if (!file.commit())
        throw WriteError(QStringLiteral("Impossibile sostituire il file \"%1\": %2")
                             .arg(path, file.errorString()));
}

} // namespace files
