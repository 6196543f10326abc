/*
 * Checks files::writeFileAtomically against a real temporary folder for each test. The write must
 * replace the old content and leave only the target file in the folder. When it fails, it must
 * throw WriteError naming the path and leave the existing entry untouched. The file's permission
 * bits must survive a rewrite, and a missing parent folder counts as an error.
 */
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as the "<assente>" marker instead of an empty array, so a
// failed comparison prints something recognisable.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
}

TEST(WriteFileAtomically, ReplacesTheOldContentAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsVot.xml"));
    files::writeFileAtomically(path, "vecchio");
    files::writeFileAtomically(path, "nuovo contenuto");
    EXPECT_EQ(readAll(path), QByteArray("nuovo contenuto"));
    // Only the target is listed, so any temporary file the write used must already be renamed or
    // removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});
}

TEST(WriteFileAtomically, FailureNamesTheFileAndLeavesWhatWasThere) {
    QTemporaryDir dir;
    // A folder where the file should go: the rename cannot replace it.
    const QString path = dir.filePath(QStringLiteral("ClsVot.xml"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ClsVot.xml")));
    try {
        files::writeFileAtomically(path, "nuovo");
        FAIL() << "the write should have failed";
    } catch (const files::WriteError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    // A failed write must not leave a temporary file behind beside the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST(WriteFileAtomically, KeepsTheFilesPermissions) {
    // Root can write even a 0444 or 0400 file, so the expected outcome depends on the effective
    // user.
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {0644, 0640, 0600, 0664, 0444, 0400}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ClsVot.xml"));
        files::writeFileAtomically(path, "vecchio");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        // The owner write bit decides the case: 0444 and 0400 lack it, so for them the call must
        // throw and "vecchio" must stay.
        const bool writable = root || (mode & S_IWUSR);
        if (writable) {
            files::writeFileAtomically(path, "nuovo");
        } else {
            EXPECT_THROW(files::writeFileAtomically(path, "nuovo"), files::WriteError);
        }
        EXPECT_EQ(readAll(path), writable ? QByteArray("nuovo") : QByteArray("vecchio"));
        // Whether or not the write went through, the mode must come back unchanged; masking with
        // 07777 drops the file-type bits of st_mode.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

TEST(WriteFileAtomically, MissingFolderIsAnError) {
    QTemporaryDir dir;
    // The folder "manca" is never created, so there is nowhere to put the file or a temporary.
    EXPECT_THROW(files::writeFileAtomically(dir.filePath(QStringLiteral("manca/ClsVot.xml")), "x"), files::WriteError);
}

} // namespace
