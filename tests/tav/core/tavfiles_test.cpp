// The two data files: reading them, and when lup must write them again.
#include "tav/core/tavfiles.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tav;

namespace {

// Creates the file empty when it is absent, then reopens it to stamp its modification time, since
// setFileTime works only on an open file. An ASSERT that fails here ends only this helper, and the
// calling test goes on.
void touch(const QString& path, const QDateTime& when) {
    QFile f(path);
    if (!f.exists()) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Fields that are never set, fMediaVtp and iCredito, come back as empty optionals rather than
// zero. NC, stored as the integer 1, reads back as true.
TEST(TavFiles, GeneralFileReadsBackWithNullsKept) {
    QTemporaryDir dir;
    dpk::Table t(generalFields());
    t.append();
    t.field(u"iidAlunno").setInt(7);
    t.field(u"sCognomeNome").setString(QStringLiteral("Rossi Mario"));
    t.field(u"fMediaVot").setFloat(6.5);
    t.field(u"iCondotta").setInt(9);
    t.field(u"NC").setInt(1);
    t.post();
    // Saved under an upper-case name. The lookup below must still find it, just as the other tests
    // here use other letter cases.
    t.saveToFile(dir.filePath(QStringLiteral("GENERALE.CDS")));
    ASSERT_TRUE(hasDataFile(dir.path(), generalFileName()));
    const std::vector<GeneralRow> rows = readGeneral(dataFilePath(dir.path(), generalFileName()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].iidAlunno, 7);
    EXPECT_EQ(rows[0].fMediaVot, 6.5);
    EXPECT_FALSE(rows[0].fMediaVtp.has_value());
    EXPECT_EQ(rows[0].iCondotta, 9);
    EXPECT_FALSE(rows[0].iCredito.has_value());
    EXPECT_TRUE(rows[0].NC);
}

// The table holds only iidAlunno, so readSubjects must throw a dpk::Error whose message names a
// missing field, here sCognomeNome.
TEST(TavFiles, FileWithoutAFieldIsAnErrorNamingIt) {
    QTemporaryDir dir;
    dpk::Table t({dpk::intField(QStringLiteral("iidAlunno"))});
    t.saveToFile(dir.filePath(QStringLiteral("materie.cds")));
    try {
        readSubjects(dir.filePath(QStringLiteral("materie.cds")));
        FAIL() << "no error";
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("sCognomeNome"))) << e.what();
    }
}

TEST(TavFiles, NoFolderIsNoFile) {
    // The working folder of the process may hold the files: an empty folder still has none.
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Inside this folder, a lookup relative to the working folder would find generale.cds. An
    // empty folder name must still give no file and an empty path.
    QDir::setCurrent(dir.path());
    QFile(QStringLiteral("generale.cds")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(hasDataFile(QString(), generalFileName()));
    EXPECT_TRUE(dataFilePath(QString(), generalFileName()).isEmpty());
    QDir::setCurrent(previous);
}

// Each data file is stamped t0, so with both present only ClsVot decides. Stamped at t0 − 60 s
// nothing is needed; stamped at t0 + 60 s extraction is needed.
TEST(TavFiles, WhenLupMustWriteTheFilesAgain) {
    const QDateTime t0(QDate(2025, 6, 10), QTime(9, 0));
    struct Case {
        const char* what;
        bool general, subjects;
        QDateTime grades; // modification of ClsVot.xml
        bool needed;
    };
    const Case cases[] = {
        {"both missing", false, false, t0, true},
        {"general missing", false, true, t0, true},
        {"subjects missing", true, false, t0, true},
        {"nothing changed since", true, true, t0.addSecs(-60), false},
        {"a grade saved later", true, true, t0.addSecs(60), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The session file is an hour older than the data files, so here it never forces
        // extraction on its own.
        touch(dir.filePath(QStringLiteral("ClsSes.xml")), t0.addSecs(-3600));
        touch(dir.filePath(QStringLiteral("clsvot.xml")), c.grades);
        // Not read by lup: never a reason.
        touch(dir.filePath(QStringLiteral("TmpClsVot.xml")), t0.addSecs(3600));
        if (c.general)
            touch(dir.filePath(QStringLiteral("Generale.cds")), t0);
        if (c.subjects)
            touch(dir.filePath(QStringLiteral("materie.CDS")), t0);
        EXPECT_EQ(extractionNeeded(dir.path()), c.needed) << c.what;
    }
}
