#include "platform/files/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <vector>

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

namespace {

QString reasonOf(int error) { return QString::fromLocal8Bit(::strerror(error)); }

// Writes `data` to `temp`, with the permission bits of `path` when it exists, and brings it to
// the disk. Throws WriteError naming `path`.
void writeTemporary(const QString& path, const QString& temp, const QByteArray& data) {
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, file.errorString()));
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.handle(), old.st_mode & 07777);
    if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(temp);
        throw WriteError(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, reason));
    }
}

} // namespace

void writeFilesTogether(const QList<FileContent>& files) {
    struct Step {
        QByteArray path, temp, saved; // saved: a second name of the old file while the set is replaced
        bool existed = false;
        bool replaced = false;
    };
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(files.size()));
    auto cleanUp = [&] {
        for (Step& s : steps) {
            if (s.replaced) {
                if (s.existed)
                    ::rename(s.saved.constData(), s.path.constData());
                else
                    ::unlink(s.path.constData());
            } else if (s.existed) {
                ::unlink(s.saved.constData());
            }
            ::unlink(s.temp.constData());
        }
    };
    try {
        for (const FileContent& f : files) {
            const QFileInfo info(f.path);
            Step s;
            s.path = QFile::encodeName(f.path);
            s.temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                       QStringLiteral(".nuovo"));
            s.saved = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".vecchio"));
            steps.push_back(s);
            writeTemporary(f.path, QFile::decodeName(s.temp), f.data);
        }
        // The old files keep a second name, so that every one of them can come back.
        for (Step& s : steps) {
            struct stat st {};
            s.existed = ::lstat(s.path.constData(), &st) == 0;
            if (!s.existed)
                continue;
            ::unlink(s.saved.constData());
            if (!S_ISREG(st.st_mode) || ::link(s.path.constData(), s.saved.constData()) != 0) {
                const int error = S_ISREG(st.st_mode) ? errno : EISDIR;
                s.existed = false; // nothing to give back, nothing to remove
                throw WriteError(QStringLiteral("Impossibile sostituire il file \"%1\": %2")
                                     .arg(QFile::decodeName(s.path), reasonOf(error)));
            }
        }
        for (Step& s : steps) {
            if (::rename(s.temp.constData(), s.path.constData()) != 0)
                throw WriteError(QStringLiteral("Impossibile sostituire il file \"%1\": %2")
                                     .arg(QFile::decodeName(s.path), reasonOf(errno)));
            s.replaced = true;
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    for (const Step& s : steps)
        if (s.existed)
            ::unlink(s.saved.constData());
}

} // namespace files
