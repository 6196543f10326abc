/*
 * Works out the installation root once and caches it in mutex-guarded state, together with the
 * registry file it is read from. The sub-folder functions build on RootFolder() and resolve each
 * name against the disk on every call. Setting a new registry file or resetting drops the cached
 * root, so the next RootFolder() call reads it again.
 */
#include "framework/params/KrRootFolder.h"

#include "framework/params/KrProfileFile.h"

#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <optional>

namespace {

struct RootState {
    QMutex mutex;
    QString registryFile = QStringLiteral("/etc/corvexlumbra/registry.ini");
    std::optional<QString> root;
};

RootState& state() {
    static RootState s;
    return s;
}

QString readRoot(const QString& registryFile) {
    KrProfileFile registry(registryFile);
    // Read through a plain KrProfileFile, so inside a KrProfileReadScope the lines may come from
    // the cache.
    QString dir = registry.ReadString(QStringLiteral("SOFTWARE\\CorvexLumbra"), QStringLiteral("MainDir"), QString());
    // Backslashes become '/', so a MainDir written with backslashes still works as a path.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.isEmpty())
        return files::withTrailingSeparator(dir);
    const QString exe = QCoreApplication::applicationDirPath();
    // For example, a program in /opt/app/bin gives /opt/app/.
    if (!exe.isEmpty() && QFileInfo(exe).fileName().compare(QLatin1String("BIN"), Qt::CaseInsensitive) == 0) {
        QDir parent(exe);
        parent.cdUp();
        return files::withTrailingSeparator(parent.absolutePath());
    }
    return QStringLiteral("/");
}

QString below(const char* name) {
    // Calls RootFolder(), which takes the mutex; below() holds no lock itself, so the mutex is
    // never taken twice.
    return files::withTrailingSeparator(files::resolvePath(RootFolder() + QLatin1String(name)));
}

} // namespace

QString RootFolder() {
    RootState& s = state();
    QMutexLocker lock(&s.mutex);
    // The registry file is read under the lock, so concurrent first calls read it only once.
    if (!s.root)
        s.root = readRoot(s.registryFile);
    return *s.root;
}

QString LibFolder() { return below("LIB"); }
QString EtcFolder() { return below("ETC"); }
QString BinFolder() { return below("BIN"); }
QString DocFolder() { return below("DOC"); }
QString HelpFolder() { return below("HELP"); }
QString UsrFolder() { return below("USR"); }

QString ExeFolder() { return files::withTrailingSeparator(QCoreApplication::applicationDirPath()); }

void KrSetRegistryFile(const QString& path) {
    RootState& s = state();
    QMutexLocker lock(&s.mutex);
    s.registryFile = path;
    s.root.reset();
}

void KrResetRootFolder() {
    RootState& s = state();
    QMutexLocker lock(&s.mutex);
    s.root.reset();
}
