// The save every board page makes, on a small absences file: which rows go, which keys the
// new rows take, when the records learn them, and what a failure leaves behind.
//
// Stored (key: student, session): 1: 7/100 · 2: 7/99 · 3: 5/100 · 9: 8/100 · 4: 8/99.
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixture::Row;

const QString kFile = QStringLiteral("ClsAss.xml");

Row absence(int pk, int sit, int session) {
    return {{"iPKId", pk},      {"iSitId", sit},    {"iClsId", 5},        {"iValId", 0},
            {"sValSDesc", "3"}, {"sValLDesc", "3"}, {"iClsSesMatId", 11}, {"iClsSesId", session}};
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "key:student/session" of every stored row, in file order.
QStringList stored(const QString& path) {
    dpk::Table t;
    t.open(path);
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << QStringLiteral("%1:%2/%3")
                   .arg(t.field(u"iPKId").asInt())
                   .arg(t.field(u"iSitId").asInt())
                   .arg(t.field(u"iClsSesId").asInt());
    return out;
}

class ScopedSaveTest : public ::testing::Test {
protected:
    ScopedSaveTest() {
        EXPECT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/work/");
        EXPECT_TRUE(QDir().mkpath(folder));
        fixture::writeTable(
            folder, kFile,
            {absence(1, 7, 100), absence(2, 7, 99), absence(3, 5, 100), absence(9, 8, 100), absence(4, 8, 99)});
    }
    QString path() const { return classdata::workFilePath(folder, kFile); }
    board::ScopedSave open() const { return board::ScopedSave(path(), classdata::emptyWorkTable(kFile)); }
    // The rows of one session for the students shown: what a page owns.
    static auto owned(int session, const QSet<int>& students) {
        return [session, students](const dpk::Table& row) {
            return row.field(u"iClsSesId").asInt() == session && students.contains(int(row.field(u"iSitId").asInt()));
        };
    }
    static auto fill(int sit, int session) {
        return [sit, session](dpk::Table& row) {
            row.field(u"iSitId").setInt(sit);
            row.field(u"iClsSesId").setInt(session);
            row.field(u"sValSDesc").setString(QStringLiteral("4"));
        };
    }

    QTemporaryDir dir;
    QString folder;
};

struct Case {
    const char* name;
    int session;
    QSet<int> students; // shown on the page
    QList<int> newRows; // one new row per student listed
    bool missingFile;
    QStringList expected; // the stored rows afterwards
};

TEST_F(ScopedSaveTest, OnlyTheOwnedRowsGoAndNewRowsTakeKeysAfterTheHighest) {
    const std::vector<Case> cases = {
        {"session 100, two students shown",
         100,
         {7, 8},
         {7, 8},
         false,
         {"2:7/99", "3:5/100", "4:8/99", "10:7/100", "11:8/100"}},
        {"session 99, one student shown", 99, {7}, {7}, false, {"1:7/100", "3:5/100", "9:8/100", "4:8/99", "10:7/99"}},
        {"two owned rows next to each other", 100, {5, 8}, {5}, false, {"1:7/100", "2:7/99", "4:8/99", "10:5/100"}},
        {"a student shown without rows",
         100,
         {6},
         {6},
         false,
         {"1:7/100", "2:7/99", "3:5/100", "9:8/100", "4:8/99", "10:6/100"}},
        {"no file yet", 100, {7}, {7, 8}, true, {"1:7/100", "2:8/100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missingFile)
            ASSERT_TRUE(QFile::remove(path()));
        else
            fixture::writeTable(
                folder, kFile,
                {absence(1, 7, 100), absence(2, 7, 99), absence(3, 5, 100), absence(9, 8, 100), absence(4, 8, 99)});
        board::ScopedSave save = open();
        EXPECT_EQ(save.HighestKey(), c.missingFile ? 0 : 9);
        save.RemoveOwned(owned(c.session, c.students));
        for (int sit : c.newRows)
            save.Add(fill(sit, c.session));
        save.Write();
        EXPECT_EQ(stored(path()), c.expected);
    }
}

TEST_F(ScopedSaveTest, NothingChangedLeavesTheFileUntouched) {
    const QByteArray before = bytesOf(path());
    // Different bytes on disk than a write would make: a write would show.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n");
    f.close();
    const QByteArray touched = bytesOf(path());
    ASSERT_NE(touched, before);
    board::ScopedSave save = open();
    EXPECT_EQ(save.RemoveOwned(owned(100, {6})), 0);
    qint64 kept = 0;
    save.Keep(9, [&](qint64 k) { kept = k; });
    save.Write();
    EXPECT_EQ(bytesOf(path()), touched);
    EXPECT_EQ(kept, 9);
}

TEST_F(ScopedSaveTest, RecordsLearnTheirKeysOnlyOnceTheFileHoldsThem) {
    board::ScopedSave save = open();
    save.RemoveOwned(owned(100, {7}));
    QList<QStringList> onDisk; // the file each time the record learnt its key
    qint64 first = 0, second = 0, kept = 0;
    save.Add(fill(7, 100), [&](qint64 k) {
        first = k;
        onDisk << stored(path());
    });
    save.Keep(9, [&](qint64 k) { kept = k; });
    save.Add(fill(5, 100), [&](qint64 k) { second = k; });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(kept, 0);
    save.Write();
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 11);
    EXPECT_EQ(kept, 9);
    // Once, with its own row and the row after it already in the file.
    EXPECT_EQ(onDisk, (QList<QStringList>{{"2:7/99", "3:5/100", "9:8/100", "4:8/99", "10:7/100", "11:5/100"}}));
}

TEST_F(ScopedSaveTest, AFailureLeavesTheFileAsItWasAndTheRecordsWithoutKeys) {
    struct Failure {
        const char* name;
        bool folderGone; // the write itself fails: the folder is not there when the file is written
        bool fillFails;  // a row cannot be built after others were removed and added
        QString named;   // what the reason names
    };
    const std::vector<Failure> failures = {
        {"the write fails on disk", true, false, kFile},
        {"a row cannot be built", false, true, QStringLiteral("nonEsiste")},
    };
    for (const Failure& c : failures) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytesOf(path());
        qint64 first = 0, kept = 0;
        QString why;
        const QString moved = dir.path() + QStringLiteral("/moved");
        try {
            board::ScopedSave save = open();
            save.RemoveOwned(owned(100, {7, 8}));
            save.Add(fill(7, 100), [&](qint64 k) { first = k; });
            save.Keep(3, [&](qint64 k) { kept = k; });
            if (c.fillFails)
                save.Add([](dpk::Table& row) { row.field(u"nonEsiste").setInt(1); });
            if (c.folderGone) {
                ASSERT_TRUE(QDir().rename(folder, moved));
            }
            save.Write();
        } catch (const dpk::Error& e) {
            why = e.message();
        }
        if (c.folderGone) {
            ASSERT_TRUE(QDir().rename(moved, folder));
        }
        EXPECT_TRUE(why.contains(c.named)) << why.toStdString();
        EXPECT_EQ(bytesOf(path()), before);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(kept, 0);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{kFile}); // no temporary left behind
    }
}

} // namespace
