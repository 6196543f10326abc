#pragma once

// The remedial records of a work folder ("Rec.xml"), without widgets. Every window that shows
// or changes remedial work goes through a store: each change reads the file again, changes it
// in memory and writes it in one atomic step, so two windows open on the same file never
// erase each other's records. New records are numbered at write time after the highest number
// below 1,000,000 in the file just read (numbers from 1,000,000 up belong to the school
// office). A record is found by its number and by (student, subject, phase); a change whose
// record is gone or was replaced in the meantime is refused. Every write raises the file's
// revision, so that open windows know they must rebuild.

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace remedial {

// Numbers from here up are never given by gev.
inline constexpr qint64 kRecIdLimit = 1000000;

// What identifies a student's remedial work in a subject.
struct RecKey {
    int iSitId = 0;
    int iMatId = 0;
    int iAnsFreDwgId = 0;
    friend bool operator==(const RecKey&, const RecKey&) = default;
};

struct RecRecord {
    qint64 iRecId = 0;
    std::optional<int> iTreId; // remedial type
    std::optional<int> iEreId; // outcome
    int iMatId = 0;
    int iSitId = 0;
    int iAnsFreDwgId = 0;
    QDate dRecAttr;
    QDate dRecVer;
    std::optional<int> iPvrId; // test
    RecKey Key() const { return {iSitId, iMatId, iAnsFreDwgId}; }
    friend bool operator==(const RecRecord&, const RecRecord&) = default;
};

// The revision of every remedial file written in this process, and a signal for each write.
class RecRevisions : public QObject {
    Q_OBJECT
public:
    static RecRevisions& Instance();
    // 0 for a file never written here.
    quint64 Revision(const QString& file) const;
    void Raise(const QString& file);

signals:
    void Changed(const QString& file, quint64 revision);

private:
    QHash<QString, quint64> m_revisions;
};

class RecStore {
public:
    // The store of "Rec.xml" in `workFolder`; nothing is read yet.
    explicit RecStore(const QString& workFolder);

    const QString& FileName() const { return m_file; }

    // Reads the file again (a missing file has no records). Throws dpk::Error.
    void Load();
    // The records as last read or written, in file order.
    const QList<RecRecord>& Records() const { return m_records; }
    // The file's revision when last read or written here.
    quint64 Revision() const { return m_revision; }
    // Another store wrote the file since this one last read or wrote it.
    bool Stale() const;

    // The first record of the key, or of the number; nullptr when none.
    const RecRecord* Find(const RecKey& key) const;
    const RecRecord* FindById(qint64 iRecId) const;

    // The next free number of the file as last read: one more than the highest below the limit.
    qint64 NextId() const;

    // The changes. Each reads the file, changes it in memory and writes it at once; the records
    // then are those of the file written. Each throws dpk::Error saying why, and the file is
    // then byte for byte as it was.

    // Adds a record for a key that has none (its number is given at write time and returned).
    qint64 Add(RecRecord record);
    // Changes the record of `key`, which must still be number `iRecId` (0: whichever it is).
    void Change(const RecKey& key, qint64 iRecId, const std::function<void(RecRecord&)>& change);
    // Deletes the record of `key`, which must still be number `iRecId`.
    void Remove(const RecKey& key, qint64 iRecId);
    // Deletes every record for which `drop` is true; the number deleted.
    int RemoveWhere(const std::function<bool(const RecRecord&)>& drop);
    // Deletes every record of the phase and adds `added` (numbered consecutively), in one write.
    // The numbers given.
    QList<qint64> ReplacePhase(int iAnsFreDwgId, const QList<RecRecord>& added);
    // Calls `change` on every record; writes when one changed. The number changed.
    int ChangeEach(const std::function<bool(RecRecord&)>& change);

private:
    class Edit;
    void transact(const std::function<void(Edit&)>& work);
    void read();

    QString m_file;
    QList<RecRecord> m_records;
    quint64 m_revision = 0;
};

} // namespace remedial
