/*
 * Keeps the remedial records of one work file in memory and sends every change through transact.
 * transact builds an Edit over a board::ScopedSave of the file and lets the caller's work locate,
 * add or remove rows in that table. It writes only when a row was modified. After a write it
 * rebuilds the in-memory records from the written table and raises the file's process-wide
 * RecRevisions counter, whose signal reaches the other windows. Records are matched by RecKey or
 * by number, and new numbers are one more than the highest below kRecIdLimit in the table about to
 * be written.
 */
#include "gev/remedial/recstore.h"

#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace remedial {

namespace {

// The columns of a Rec table, given to ScopedSave together with iRecId as the key field. The three
// optional ints and the two dates may hold null.
dpk::Table emptyRecTable() {
    return dpk::Table({dpk::intField(QStringLiteral("iRecId")), dpk::intField(QStringLiteral("iTreId")),
                       dpk::intField(QStringLiteral("iEreId")), dpk::intField(QStringLiteral("iMatId")),
                       dpk::intField(QStringLiteral("iSitId")), dpk::intField(QStringLiteral("iAnsFreDwgId")),
                       dpk::dateField(QStringLiteral("dRecAttr")), dpk::dateField(QStringLiteral("dRecVer")),
                       dpk::intField(QStringLiteral("iPvrId"))});
}

// A file without the column and a null value both give nullopt, so an unset field is never read
// back as 0.
std::optional<int> optionalInt(const dpk::Table& t, QStringView name) {
    const int i = t.fieldIndex(name);
    if (i < 0 || t.field(i).isNull())
        return std::nullopt;
    return int(t.field(i).asInt());
}

int intOf(const dpk::Table& t, QStringView name) {
    const int i = t.fieldIndex(name);
    return i < 0 ? 0 : int(t.field(i).asInt());
}

// A missing column reads as an invalid QDate, which setDate writes back as null.
QDate dateOf(const dpk::Table& t, QStringView name) {
    const int i = t.fieldIndex(name);
    return i < 0 ? QDate() : t.field(i).asDate();
}

// iRecId is read by name, so the column must exist; read() calls requireField for it before using
// this.
RecRecord recordOf(const dpk::Table& t) {
    RecRecord r;
    r.iRecId = t.field(u"iRecId").asInt();
    r.iTreId = optionalInt(t, u"iTreId");
    r.iEreId = optionalInt(t, u"iEreId");
    r.iMatId = intOf(t, u"iMatId");
    r.iSitId = intOf(t, u"iSitId");
    r.iAnsFreDwgId = intOf(t, u"iAnsFreDwgId");
    r.dRecAttr = dateOf(t, u"dRecAttr");
    r.dRecVer = dateOf(t, u"dRecVer");
    r.iPvrId = optionalInt(t, u"iPvrId");
    return r;
}

void setOptional(dpk::Table& t, QStringView name, const std::optional<int>& v) {
    const int i = t.fieldIndex(name);
    if (i < 0)
        return; // a file without the field keeps none
    // nullopt is written as null rather than 0, so recordOf reads back the same optional and the
    // equality test in Change sees no difference.
    if (v)
        t.field(i).setInt(*v);
    else
        t.field(i).setNull();
}

void setDate(dpk::Table& t, QStringView name, const QDate& d) {
    const int i = t.fieldIndex(name);
    if (i < 0)
        return;
    if (d.isValid())
        t.field(i).setDate(d);
    else
        t.field(i).setNull();
}

// Every field but the number.
void fill(dpk::Table& t, const RecRecord& r) {
    setOptional(t, u"iTreId", r.iTreId);
    setOptional(t, u"iEreId", r.iEreId);
    // iRecId is left alone: save.Add gives a new row its number, and edit/post keeps the number of
    // an existing row. These three columns are written by name; Edit's constructor calls
    // requireField for each of them.
    t.field(u"iMatId").setInt(r.iMatId);
    t.field(u"iSitId").setInt(r.iSitId);
    t.field(u"iAnsFreDwgId").setInt(r.iAnsFreDwgId);
    setDate(t, u"dRecAttr", r.dRecAttr);
    setDate(t, u"dRecVer", r.dRecVer);
    setOptional(t, u"iPvrId", r.iPvrId);
}

// Error messages name only the file, without its folder.
QString displayName(const QString& file) { return QFileInfo(file).fileName(); }

} // namespace

// --- Revisions -----------------------------------------------------------------------------

RecRevisions& RecRevisions::Instance() {
    // A function-local static, so there is one revision table per process, built on first use.
    static RecRevisions instance;
    return instance;
}

quint64 RecRevisions::Revision(const QString& file) const {
    // The path is made absolute so that one file reached through different relative paths shares
    // one counter. An unknown file gives 0.
    return m_revisions.value(QFileInfo(file).absoluteFilePath(), 0);
}

void RecRevisions::Raise(const QString& file) {
    const QString key = QFileInfo(file).absoluteFilePath();
    // operator[] inserts 0 for a new key, so the first write of a file yields revision 1. The
    // signal carries the absolute path, and WatchRevisions compares against that.
    const quint64 revision = ++m_revisions[key];
    emit Changed(key, revision);
}

// --- Editing in memory ---------------------------------------------------------------------

class RecStore::Edit {
public:
    explicit Edit(const QString& file) : save(file, emptyRecTable(), QStringLiteral("iRecId")), m_file(file) {
        for (const char* name : {"iMatId", "iSitId", "iAnsFreDwgId"})
            save.Rows().requireField(QString::fromLatin1(name));
    }

    dpk::Table& rows() { return save.Rows(); }

    // Puts the table on the first row of `key`; false when there is none.
    bool locate(const RecKey& key) {
        // The scan starts at the first row, so among duplicate keys the earliest row in file order
        // wins, as in Find. On success the table stays on that row, and callers read or edit it.
        dpk::Table& t = rows();
        for (t.first(); !t.eof(); t.next())
            if (recordOf(t).Key() == key)
                return true;
        return false;
    }

    // Puts the table on the row of `key`, which must be number `iRecId`.
    void locateOwn(const RecKey& key, qint64 iRecId) {
        // With iRecId 0 the number is not checked, so Change(key, 0, …) edits whichever record has
        // the key. Example: the window holds number 5, but the key's row is now number 7, so this
        // throws.
        if (!locate(key) || (iRecId != 0 && rows().field(u"iRecId").asInt() != iRecId))
            throw dpk::Error(QStringLiteral("%1: il recupero n. %2 è stato cambiato o cancellato da un'altra finestra. "
                                            "I dati sono stati aggiornati.")
                                 .arg(displayName(m_file))
                                 .arg(iRecId));
    }

    // The same rule as RecStore::NextId, but applied to the table just read, so a number taken by
    // another window since the last Load is not handed out again. Example: numbers 3, 8 and
    // 1000004 give 9.
    qint64 nextId() {
        qint64 highest = 0;
        dpk::Table& t = rows();
        for (t.first(); !t.eof(); t.next()) {
            const qint64 id = t.field(u"iRecId").asInt();
            if (id < kRecIdLimit)
                highest = std::max(highest, id);
        }
        return highest + 1;
    }

    bool taken(qint64 id) {
        dpk::Table& t = rows();
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iRecId").asInt() == id)
                return true;
        return false;
    }

    // Appends `r` with number `id`, refusing a number that is out of range or taken.
    qint64 add(const RecRecord& r, qint64 id) {
        // Example: when the highest number below the limit is 999999, nextId gives 1000000 and
        // this refuses it with the limit message.
        if (id >= kRecIdLimit || id <= 0 || taken(id))
            throw dpk::Error(QStringLiteral("%1: nessun numero libero per un nuovo recupero (il numero %2 %3). "
                                            "Nessun recupero è stato aggiunto.")
                                 .arg(displayName(m_file))
                                 .arg(id)
                                 .arg(id >= kRecIdLimit ? QStringLiteral("raggiunge il limite di 1000000")
                                                        : QStringLiteral("è già in uso")));
        // fill sets every field of the new row but the number; the number save.Add returns is
        // passed back to the caller.
        return save.Add([&](dpk::Table& row) { fill(row, r); }, {}, id);
    }

    // Public so that RecStore can call Write and RemoveOwned directly.
    board::ScopedSave save;

private:
    QString m_file;
};

// --- Store ---------------------------------------------------------------------------------

RecStore::RecStore(const QString& workFolder)
    : m_file(classdata::workFilePath(workFolder, QStringLiteral("Rec.xml"))) {}

void RecStore::read() {
    // The list is cleared first, so a missing file leaves no records rather than the previous
    // ones.
    m_records.clear();
    if (!QFileInfo::exists(m_file))
        return;
    dpk::Table t;
    t.loadFromFile(m_file);
    t.requireField(u"iRecId");
    for (t.first(); !t.eof(); t.next())
        m_records.append(recordOf(t));
}

void RecStore::Load() {
    // The revision is taken before reading, so the stored revision never claims more than what was
    // read.
    const quint64 revision = RecRevisions::Instance().Revision(m_file);
    read();
    m_revision = revision;
}

// Only writes made in this process raise the counter, so a write by another process does not make
// the store stale.
bool RecStore::Stale() const { return RecRevisions::Instance().Revision(m_file) != m_revision; }

const RecRecord* RecStore::Find(const RecKey& key) const {
    for (const RecRecord& r : m_records)
        if (r.Key() == key)
            return &r;
    return nullptr;
}

const RecRecord* RecStore::FindById(qint64 iRecId) const {
    for (const RecRecord& r : m_records)
        if (r.iRecId == iRecId)
            return &r;
    return nullptr;
}

// Example: numbers 4, 12 and 1000002 give 13; an empty list gives 1.
qint64 RecStore::NextId() const {
    qint64 highest = 0;
    for (const RecRecord& r : m_records)
        if (r.iRecId < kRecIdLimit)
            highest = std::max(highest, r.iRecId);
    return highest + 1;
}

void RecStore::transact(const std::function<void(Edit&)>& work) {
    Edit edit(m_file);
    // If work throws, the Edit is destroyed without Write, so the file is left as it was.
    work(edit);
    // Work that changed nothing, such as a Change whose callback left the record equal, writes
    // nothing and raises no revision.
    if (!edit.rows().isModified())
        return;
    // Written over by an atomic rename, a read-only file would silently become a new one.
    struct stat info {};
    // The mask 0222 tests every write bit; a file with any write bit set passes. A file that does
    // not exist yet fails stat and is written as a new file.
    if (::stat(QFile::encodeName(m_file).constData(), &info) == 0 && (info.st_mode & 0222) == 0)
        throw dpk::Error(QStringLiteral("Impossibile scrivere il file \"%1\": il file è di sola lettura.").arg(m_file));
    edit.save.Write();
    // The records are rebuilt from the table that was just written rather than by reading the file
    // again.
    m_records.clear();
    dpk::Table& t = edit.rows();
    for (t.first(); !t.eof(); t.next())
        m_records.append(recordOf(t));
    // Known as this store's own before the windows hear of it.
    m_revision = RecRevisions::Instance().Revision(m_file) + 1;
    RecRevisions::Instance().Raise(m_file);
}

qint64 RecStore::Add(RecRecord record) {
    qint64 id = 0;
    transact([&](Edit& e) {
        // The duplicate test runs on the fresh table, so a record another window added since the
        // last Load is refused rather than doubling the key. locate leaves the table on that
        // record, so the message can give its number.
        if (e.locate(record.Key()))
            throw dpk::Error(QStringLiteral("%1: per questo alunno e questa materia è già presente un recupero "
                                            "(n. %2), inserito da un'altra finestra. I dati sono stati aggiornati.")
                                 .arg(displayName(m_file))
                                 .arg(e.rows().field(u"iRecId").asInt()));
        id = e.add(record, e.nextId());
    });
    return id;
}

void RecStore::Change(const RecKey& key, qint64 iRecId, const std::function<void(RecRecord&)>& change) {
    transact([&](Edit& e) {
        e.locateOwn(key, iRecId);
        // The callback works on a copy. If the copy still equals the row, edit/post are skipped,
        // the table stays unmodified and transact writes nothing.
        RecRecord r = recordOf(e.rows());
        change(r);
        if (r == recordOf(e.rows()))
            return;
        e.rows().edit();
        fill(e.rows(), r);
        e.rows().post();
    });
}

void RecStore::Remove(const RecKey& key, qint64 iRecId) {
    transact([&](Edit& e) {
        e.locateOwn(key, iRecId);
        // locateOwn has already checked that the key's row carries iRecId, and the predicate
        // removes rows by that number.
        e.save.RemoveOwned([&](const dpk::Table& row) { return row.field(u"iRecId").asInt() == iRecId; });
    });
}

int RecStore::RemoveWhere(const std::function<bool(const RecRecord&)>& drop) {
    int removed = 0;
    transact(
        [&](Edit& e) { removed = e.save.RemoveOwned([&](const dpk::Table& row) { return drop(recordOf(row)); }); });
    return removed;
}

QList<qint64> RecStore::ReplacePhase(int iAnsFreDwgId, const QList<RecRecord>& added) {
    QList<qint64> ids;
    transact([&](Edit& e) {
        // The phase's rows are removed before nextId runs, so their numbers can be handed out
        // again. Example: phase rows 5 and 6 are removed, the highest left is 4, and three added
        // records get 5, 6 and 7.
        e.save.RemoveOwned([&](const dpk::Table& row) { return recordOf(row).iAnsFreDwgId == iAnsFreDwgId; });
        qint64 next = e.nextId();
        for (RecRecord r : added) {
            // Each added record is put into the phase, whatever phase it carried.
            r.iAnsFreDwgId = iAnsFreDwgId;
            ids.append(e.add(r, next++));
        }
    });
    return ids;
}

int RecStore::ChangeEach(const std::function<bool(RecRecord&)>& change) {
    int changed = 0;
    transact([&](Edit& e) {
        dpk::Table& t = e.rows();
        for (t.first(); !t.eof(); t.next()) {
            RecRecord r = recordOf(t);
            const RecRecord before = r;
            // Only a record that change reports as changed and that really differs is edited and
            // counted.
            if (!change(r) || r == before)
                continue;
            t.edit();
            fill(t, r);
            t.post();
            ++changed;
        }
    });
    return changed;
}

} // namespace remedial
