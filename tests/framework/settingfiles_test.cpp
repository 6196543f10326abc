#include "KrTestSupport.h"

#include "framework/params/KrCPar.h"
#include "framework/params/KrINIFile.h"
#include "framework/params/KrSettingFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A root folder with ETC/ and a user's configuration folder, in a temporary folder; the
// root counts as writable or not as the case says.
struct Folders {
    QTemporaryDir dir;
    QString etc() const { return dir.filePath(QStringLiteral("radice/ETC/")); }
    QString user() const { return dir.filePath(QStringLiteral("home/.config/mirello-scrutinio/")); }
    KrSettingFileLocation locate(const QString& name, bool rootWritable) const {
        return KrLocateSettingFile(etc(), user(), name, [rootWritable](const QString&) { return rootWritable; });
    }
};

// A string parameter on section and key "Percorso" of the file at `where`, written at once.
struct Setting {
    TKrINIFile file;
    TKrParString par;
    explicit Setting(const KrSettingFileLocation& where) {
        file.SetFileName(where.fileName);
        file.SetFallbackFileName(where.fallback);
        file.SetScriviSempre(true);
        par.SetCFGFile(&file);
        par.SetSection(QStringLiteral("Percorso"));
        par.SetIdent(QStringLiteral("Percorso"));
    }
};

} // namespace

TEST(SettingFiles, TheRootWhenWritableElseTheUsersFolder) {
    krTestApp();
    Folders f;
    QDir().mkpath(f.etc());
    struct Case {
        const char* name;
        bool rootWritable;
        QString fileName;
        QString fallback;
    } cases[] = {
        {"writable root", true, f.etc() + QStringLiteral("gevPerc.ini"), QString()},
        {"read-only root", false, f.user() + QStringLiteral("gevPerc.ini"), f.etc() + QStringLiteral("gevPerc.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KrSettingFileLocation where = f.locate(QStringLiteral("gevPerc.ini"), c.rootWritable);
        EXPECT_EQ(where.fileName, c.fileName);
        EXPECT_EQ(where.fallback, c.fallback);
    }
    // The root's file keeps the spelling it has on disk.
    writeBytes(f.etc() + QStringLiteral("GEVPARVIS.INI"), "[0_0]\r\n");
    EXPECT_EQ(f.locate(QStringLiteral("gevParVis.ini"), true).fileName, f.etc() + QStringLiteral("GEVPARVIS.INI"));
    EXPECT_EQ(f.locate(QStringLiteral("gevParVis.ini"), false).fallback, f.etc() + QStringLiteral("GEVPARVIS.INI"));
}

TEST(SettingFiles, AReadOnlyRootIsReadUntilTheUserChangesASettingThenTheUsersCopyFirst) {
    krTestApp();
    Folders f;
    const QByteArray rootText = "[Percorso]\r\nPercorso=/scuola/5B/\r\n[Altro]\r\nChiave=valore\r\n";
    writeBytes(f.etc() + QStringLiteral("gevPerc.ini"), rootText);
    const KrSettingFileLocation where = f.locate(QStringLiteral("gevPerc.ini"), false);

    Setting first(where);
    EXPECT_EQ(first.par.AsString(), QStringLiteral("/scuola/5B/"));
    EXPECT_FALSE(QFile::exists(where.fileName)); // reading alone writes nothing

    first.par.SetValue(QStringLiteral("/home/prof/4A/"));
    EXPECT_EQ(readBytes(f.etc() + QStringLiteral("gevPerc.ini")), rootText); // the root's file is untouched
    EXPECT_EQ(readBytes(where.fileName), "[Percorso]\r\nPercorso=/home/prof/4A/\r\n[Altro]\r\nChiave=valore\r\n");

    // Later starts read the user's copy first, whatever the root's file says.
    writeBytes(f.etc() + QStringLiteral("gevPerc.ini"), "[Percorso]\r\nPercorso=/altra/\r\n");
    Setting later(f.locate(QStringLiteral("gevPerc.ini"), false));
    EXPECT_EQ(later.par.AsString(), QStringLiteral("/home/prof/4A/"));
    EXPECT_EQ(later.file.ReadString(QStringLiteral("Altro"), QStringLiteral("Chiave"), QString()),
              QStringLiteral("valore"));
}

TEST(SettingFiles, AWritableRootKeepsTheSettingsInTheRoot) {
    krTestApp();
    Folders f;
    writeBytes(f.etc() + QStringLiteral("gevPerc.ini"), "[Percorso]\r\nPercorso=/scuola/5B/\r\n");
    Setting s(f.locate(QStringLiteral("gevPerc.ini"), true));
    s.par.SetValue(QStringLiteral("/scuola/4A/"));
    EXPECT_EQ(readBytes(f.etc() + QStringLiteral("gevPerc.ini")), "[Percorso]\r\nPercorso=/scuola/4A/\r\n");
    EXPECT_FALSE(QDir(f.user()).exists());
}

TEST(SettingFiles, CanWriteAFileInAWritableFolderOrBelowIt) {
    krTestApp();
    QTemporaryDir dir;
    EXPECT_TRUE(KrCanWriteFile(dir.filePath(QStringLiteral("gevPerc.ini"))));
    // A folder still to be made counts as its nearest existing folder above.
    EXPECT_TRUE(KrCanWriteFile(dir.filePath(QStringLiteral("ETC/nuova/gevPerc.ini"))));
    // Permissions bind every user but the superuser, who may write anywhere.
    if (::geteuid() != 0) {
        QDir().mkpath(dir.filePath(QStringLiteral("chiusa")));
        QFile::setPermissions(dir.filePath(QStringLiteral("chiusa")), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(KrCanWriteFile(dir.filePath(QStringLiteral("chiusa/gevPerc.ini"))));
        // A folder of another owner, where only the owner may write (the root folder of an
        // installed system, for a user).
        EXPECT_FALSE(KrCanWriteFile(QStringLiteral("/gevPerc.ini")));
        QFile::setPermissions(dir.filePath(QStringLiteral("chiusa")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
