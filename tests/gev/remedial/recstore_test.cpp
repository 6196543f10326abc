// The store of the remedial records: two stores on one file never erase each other's records,
// numbers are given at write time below the office's range, a stale change is refused, and a
// failed write leaves the file byte for byte as it was.
#include "gev/remedial/recstore.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using remedial::RecKey;
using remedial::RecRecord;
using remedial::RecStore;

// Arguments run (number, student, subject, phase), while the keys passed to Remove, Change and
// Find run {student, subject, phase}. The start date is fixed, so two records built with the same
// arguments compare equal.
RecRecord rec(qint64 id, int sit, int mat, int phase, std::optional<int> type = 1) {
    RecRecord r;
    r.iRecId = id;
    r.iTreId = type;
    r.iMatId = mat;
    r.iSitId = sit;
    r.iAnsFreDwgId = phase;
    r.dRecAttr = QDate(2025, 2, 3);
    return r;
}

// Each test gets its own empty temporary folder. file() is the Rec.xml in that folder, the same
// file that every RecStore built on `folder` reads and writes.
class RecStoreTest : public ::testing::Test {
protected:
    // The trailing slash is needed because file() joins folder and name with no separator, and the
    // stores get this same string.
    void SetUp() override { folder = dir.path() + QStringLiteral("/"); }
    QString file() const { return folder + QStringLiteral("Rec.xml"); }
    // Returns an empty array when the file cannot be opened, so a byte-for-byte check also fails
    // if the file has disappeared.
    QByteArray bytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes the file with these records.
    void write(const QList<RecRecord>& records) {
        // The table is written directly, not through RecStore, so a test can start from any
        // contents, including office numbers at or above the limit. iEreId and dRecVer are
        // declared but never set, so they stay null on every row.
        dpk::Table t({dpk::intField(QStringLiteral("iRecId")), dpk::intField(QStringLiteral("iTreId")),
                      dpk::intField(QStringLiteral("iEreId")), dpk::intField(QStringLiteral("iMatId")),
                      dpk::intField(QStringLiteral("iSitId")), dpk::intField(QStringLiteral("iAnsFreDwgId")),
                      dpk::dateField(QStringLiteral("dRecAttr")), dpk::dateField(QStringLiteral("dRecVer"))});
        for (const RecRecord& r : records) {
            t.append();
            t.field(u"iRecId").setInt(r.iRecId);
            // A record without a type leaves the column null rather than writing 0.
            if (r.iTreId)
                t.field(u"iTreId").setInt(*r.iTreId);
            t.field(u"iMatId").setInt(r.iMatId);
            t.field(u"iSitId").setInt(r.iSitId);
            t.field(u"iAnsFreDwgId").setInt(r.iAnsFreDwgId);
            t.field(u"dRecAttr").setDate(r.dRecAttr);
            t.post();
        }
        t.mergeChangeLog();
        t.saveToFile(file());
    }
    // (number, student, subject, phase) of the file's records.
    QList<QList<qint64>> onDisk() const {
        // A fresh store is loaded on every call, so the result shows what is in the file, not what
        // store a or b holds in memory.
        RecStore s(folder);
        s.Load();
        QList<QList<qint64>> out;
        for (const RecRecord& r : s.Records())
            out.append({r.iRecId, r.iSitId, r.iMatId, r.iAnsFreDwgId});
        return out;
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(RecStoreTest, TwoStoresOnOneFileKeepEachOthersRecords) {
    write({rec(1000001, 10, 101, 241)});
    RecStore a(folder), b(folder);
    a.Load();
    b.Load();
    // Both stores saw the same file; each adds, then each deletes only its own.
    const qint64 first = a.Add(rec(0, 10, 102, 241));
    const qint64 second = b.Add(rec(0, 11, 101, 241)); // b has not read a's record, the write does
    // The only record on file is 1000001, which lies in the office range, so the first number
    // given is 1.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2); // not 1 again
    EXPECT_EQ(onDisk(), (QList<QList<qint64>>{{1000001, 10, 101, 241}, {1, 10, 102, 241}, {2, 11, 101, 241}}));
    // Remove takes the key together with the number the caller expects there. Only a's record 1
    // goes; b's record 2 and the office record stay.
    a.Remove({10, 102, 241}, first);
    EXPECT_EQ(onDisk(), (QList<QList<qint64>>{{1000001, 10, 101, 241}, {2, 11, 101, 241}}));
    // b never saw a's delete; its next change does not bring the record back.
    b.Change({11, 101, 241}, second, [](RecRecord& r) { r.iEreId = 3; });
    EXPECT_EQ(onDisk(), (QList<QList<qint64>>{{1000001, 10, 101, 241}, {2, 11, 101, 241}}));
    // b's own view shows the outcome it wrote, even though it never loaded the file after a's
    // delete.
    EXPECT_EQ(b.Find({11, 101, 241})->iEreId, 3);
}

TEST_F(RecStoreTest, NumbersAreGivenAtWriteTimeBelowTheOfficeRange) {
    struct Case {
        const char* name;
        QList<RecRecord> file;
        qint64 expected;
    };
    // Trace of the third case: the numbers are 3, 1000005 and 7. 1000005 is at or above the limit
    // and is ignored, so the highest is 7 and the next number is 8. The phase plays no part, since
    // 7 is in phase 242.
    const std::vector<Case> cases = {
        {"an empty file starts at 1", {}, 1},
        {"office numbers do not count", {rec(1000001, 1, 1, 241), rec(1000002, 2, 1, 241)}, 1},
        {"after the highest below the limit", {rec(3, 1, 1, 241), rec(1000005, 2, 1, 241), rec(7, 3, 1, 242)}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the whole file, so no case sees the records of an earlier one.
        write(c.file);
        RecStore s(folder);
        s.Load();
        EXPECT_EQ(s.NextId(), c.expected);
        EXPECT_EQ(s.Add(rec(0, 99, 99, 241)), c.expected);
    }
}

TEST_F(RecStoreTest, ReplacingAPhaseKeepsTheOthersAndNumbersOnFromTheHighest) {
    // The phase-241 records are 4 and the office's 1000001. The highest number below the limit is
    // 9, which is in phase 242.
    write({rec(4, 1, 101, 241), rec(9, 2, 101, 242), rec(1000001, 3, 101, 241), rec(2, 4, 101, 242)});
    RecStore s(folder);
    // Load is never called, yet the numbers continue from the file's contents. The proposals carry
    // phase 0 and come back stored under 241. They get 10 and 11 because 9 in phase 242 still
    // counts, even though 4 is being removed.
    const QList<qint64> ids = s.ReplacePhase(241, {rec(0, 5, 101, 0), rec(0, 6, 102, 0)});
    EXPECT_EQ(ids, (QList<qint64>{10, 11}));
    // Both old phase-241 records are gone, the office's included. The phase-242 records keep their
    // order, and the new records follow them.
    EXPECT_EQ(onDisk(),
              (QList<QList<qint64>>{{9, 2, 101, 242}, {2, 4, 101, 242}, {10, 5, 101, 241}, {11, 6, 102, 241}}));
}

TEST_F(RecStoreTest, ARefusedChangeLeavesTheFileByteForByte) {
    struct Case {
        const char* name;
        std::function<void(RecStore&)> change;
        QString why; // what the message says
    };
    const std::vector<Case> cases = {
        {"the next number would reach 1000000", [](RecStore& s) { s.Add(rec(0, 50, 101, 241)); },
         QStringLiteral("1000000")},
        {"a proposal would reach 1000000", [](RecStore& s) { s.ReplacePhase(241, {rec(0, 50, 101, 0)}); },
         QStringLiteral("1000000")},
        {"the key already has a record", [](RecStore& s) { s.Add(rec(0, 1, 101, 241)); },
         QStringLiteral("già presente")},
        {"the record was replaced",
         [](RecStore& s) {
             // The record at this key has number 4, so asking for 5 looks like a change made by
             // someone else.
             s.Remove({1, 101, 241}, 5);
         },
         QStringLiteral("cambiato o cancellato")},
        {"the record is gone",
         [](RecStore& s) {
             s.Change({7, 101, 241}, 3, [](RecRecord& r) { r.iEreId = 1; });
         },
         QStringLiteral("cambiato o cancellato")},
        {"the file is read-only",
         [this](RecStore& s) {
             // Permissions change after Load, so the store reads the file normally and fails only
             // when it writes.
             QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             s.Remove({1, 101, 241}, 4);
         },
         QStringLiteral("sola lettura")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        // Record 999999 makes the next number 1000000, which reaches the limit and drives the
        // first two cases. Record 4 occupies key (1, 101, 241), which the remaining cases use.
        write({rec(4, 1, 101, 241), rec(999999, 2, 101, 242)});
        const QByteArray before = bytes();
        RecStore s(folder);
        s.Load();
        // Kept so the test can show that a refused change also leaves the store's in-memory
        // records as they were.
        const QList<RecRecord> shown = s.Records();
        QString why;
        try {
            c.change(s);
        } catch (const dpk::Error& e) {
            why = e.message();
        }
        // Write permission is restored before the checks, so the next case and the temporary
        // folder's cleanup can remove the file.
        QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("Rec.xml"))) << why.toStdString();
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(s.Records(), shown);
        // Only Rec.xml is left in the folder: a failed write leaves no temporary or side file
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Rec.xml")});
    }
}

TEST_F(RecStoreTest, EveryWriteRaisesTheRevisionOtherStoresSee) {
    write({});
    RecStore a(folder), b(folder);
    a.Load();
    b.Load();
    // Both stores have just loaded the same revision, so neither is stale.
    EXPECT_FALSE(b.Stale());
    quint64 signalled = 0;
    // The shared RecRevisions instance signals every write with a path and the new revision. The
    // lambda keeps the last revision it was given.
    QObject::connect(&remedial::RecRevisions::Instance(), &remedial::RecRevisions::Changed,
                     [&](const QString&, quint64 r) { signalled = r; });
    const qint64 id = a.Add(rec(0, 1, 101, 241));
    // a's write makes b stale without b touching the file, while a, which wrote, stays current.
    EXPECT_TRUE(b.Stale());
    EXPECT_FALSE(a.Stale());
    EXPECT_EQ(signalled, a.Revision());
    b.Load();
    EXPECT_FALSE(b.Stale());
    ASSERT_NE(b.FindById(id), nullptr);
    // A change that changes nothing writes nothing.
    const quint64 revision = a.Revision();
    // The lambda changes nothing, so no write happens and the revision stays the same.
    a.Change({1, 101, 241}, id, [](RecRecord&) {});
    EXPECT_EQ(a.Revision(), revision);
}

} // namespace
