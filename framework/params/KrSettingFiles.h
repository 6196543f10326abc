#pragma once

// Where the programs keep the setting files of root + "ETC/" that they write while running
// (the work folder, the boards' visualisation settings). The root folder of an installed
// system belongs to the administrator: when a file cannot be written there, each user keeps
// their own copy in their configuration folder, read before the root's copy.

#include <QString>

#include <functional>

struct KrSettingFileLocation {
    // The file that is read and written.
    QString fileName;
    // Read while fileName does not exist; the first write starts from a copy of it. Empty
    // when the file lives in the root folder itself.
    QString fallback;

    bool operator==(const KrSettingFileLocation&) const = default;
};

// True when the file at `path` can be written or created by this process: the file itself,
// when it exists, and the nearest existing folder above it (every write replaces the file
// through a new file in its folder).
bool KrCanWriteFile(const QString& path);

// The location of the setting file `name` of `etcFolder`: the root's file when `canWrite`
// says it can be written, else the same name in `userFolder` with the root's file as fallback.
KrSettingFileLocation KrLocateSettingFile(const QString& etcFolder, const QString& userFolder, const QString& name,
                                          const std::function<bool(const QString&)>& canWrite = KrCanWriteFile);

// The user's configuration folder for these programs, with a trailing '/':
// "mirello-scrutinio/" in the desktop's configuration folder (usually ~/.config).
QString KrUserConfigFolder();

// KrLocateSettingFile over EtcFolder() and KrUserConfigFolder().
KrSettingFileLocation KrSettingFile(const QString& name);
