/*
 * Picks where a setting file lives: in the ETC folder when that file can be written, else in a
 * per-user configuration folder, with the ETC copy as the fallback to read from until the user
 * copy exists. KrSettingFile applies this choice to EtcFolder() and KrUserConfigFolder().
 */
#include "framework/params/KrSettingFiles.h"

#include "framework/params/KrRootFolder.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool KrCanWriteFile(const QString& path) {
    const QFileInfo file(path);
    // An existing file must itself be writable; a missing file depends on its folder.
    if (file.exists() && !file.isWritable())
        return false;
    QDir folder = file.absoluteDir();
    // Walks up to the nearest existing ancestor, since a missing folder can be created only inside
    // a writable one.
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    return QFileInfo(folder.absolutePath()).isWritable();
}

KrSettingFileLocation KrLocateSettingFile(const QString& etcFolder, const QString& userFolder, const QString& name,
                                          const std::function<bool(const QString&)>& canWrite) {
    const QString inRoot = files::resolvePath(files::withTrailingSeparator(etcFolder) + name);
    // The first member is the file to use and the second is its fallback; an empty fallback means
    // the ETC file is used directly.
    if (canWrite(inRoot))
        return {inRoot, QString()};
    return {files::resolvePath(files::withTrailingSeparator(userFolder) + name), inRoot};
}

QString KrUserConfigFolder() {
    return files::withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                        QStringLiteral("/mirello-scrutinio"));
}

KrSettingFileLocation KrSettingFile(const QString& name) {
    return KrLocateSettingFile(EtcFolder(), KrUserConfigFolder(), name);
}
