#include "gev/board/pagesheets.h"

#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>

namespace board {

namespace {

const QString kNotes = QStringLiteral("ClsNot.xml");
const QString kOutcomes = QStringLiteral("ClsFin.xml");
const QString kChoices = QStringLiteral("Esi_Esito.xml");
const QString kJudgements = QStringLiteral("ClsGdz.xml");

// Opens a work-folder file when it exists; false when it does not.
bool openIfExists(dpk::Table& t, const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    t.open(path);
    return true;
}

int intOf(const dpk::Table& t, int field) { return field < 0 ? 0 : int(t.field(field).asInt()); }

void setDay(const dpk::Field& f, double day) {
    if (day == 0)
        f.setNull();
    else
        f.setDate(dpk::dayNumberToDate(std::int64_t(day)));
}

} // namespace

// --- Notes -----------------------------------------------------------------------------------

QString NoteSheet::FilePath() const { return classdata::workFilePath(m_place.folder, kNotes); }

bool NoteSheet::Load(std::vector<SheetCell> cells, const std::function<QSet<int>(const TRecAna&)>& subjects) {
    // The session's notes by (student, subject); the first stored note of a cell decides.
    QHash<QPair<int, int>, TRecNot> stored;
    dpk::Table t;
    const bool exists = openIfExists(t, FilePath());
    if (exists) {
        const int ses = t.requireField(u"iClsSesId");
        const int sit = t.requireField(u"iSitId");
        const int mat = t.requireField(u"iClsSesMatId");
        for (t.first(); !t.eof(); t.next()) {
            const QPair<int, int> key{intOf(t, sit), intOf(t, mat)};
            if (intOf(t, ses) != m_place.clsSesId || stored.contains(key))
                continue;
            TRecNot n;
            n.iNotId = int(t.field(u"iNotId").asInt());
            n.dNotData = double(std::int64_t(t.field(u"dNotData").asFloat()));
            n.iAnaId = int(t.field(u"iAnaId").asInt());
            n.sDocNome = t.field(u"sDocNome").asString();
            n.bNotNota = t.field(u"bNotNota").asString();
            stored.insert(key, n);
        }
    }
    std::deque<TRecNot> records;
    QHash<const TRecAna*, QSet<int>> taken; // each student's subjects, asked once
    for (const SheetCell& cell : cells) {
        TRecNot& rec = records.emplace_back();
        if (!cell.student || !cell.subject) {
            rec.readOnly = true;
            continue;
        }
        auto it = taken.find(cell.student);
        if (it == taken.end())
            it = taken.insert(cell.student, subjects(*cell.student));
        if (!it->contains(cell.subject->id)) {
            rec.readOnly = true;
            continue;
        }
        rec = stored.value({cell.student->iSitId, cell.subject->id});
    }
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

bool NoteSheet::IsEmpty(const TRecNot& note) {
    return note.bNotNota.trimmed().isEmpty() && note.dNotData == 0 && note.iAnaId == 0 &&
           note.sDocNome.trimmed().isEmpty();
}

QString NoteSheet::Text(const TRecNot& note, Campo field) {
    switch (field) {
    case Data:
        return note.dNotData == 0 ? QString()
                                  : dpk::dayNumberToDate(std::int64_t(note.dNotData)).toString(u"dd/MM/yyyy");
    case Docente: return note.sDocNome;
    case Testo: return note.bNotNota.trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    }
    return {};
}

bool NoteSheet::ClearField(TRecNot& note, Campo field) {
    switch (field) {
    case Data:
        if (note.dNotData == 0)
            return false;
        note.dNotData = 0;
        return true;
    case Docente:
        if (note.iAnaId == 0 && note.sDocNome.isEmpty())
            return false;
        note.iAnaId = 0;
        note.sDocNome.clear();
        return true;
    case Testo:
        if (note.bNotNota.isEmpty())
            return false;
        note.bNotNota.clear();
        return true;
    }
    return false;
}

int NoteSheet::Count(int row) const {
    int count = 0;
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].row == row && !m_records.RecordOf(i).readOnly && !IsEmpty(m_records.RecordOf(i)))
            ++count;
    return count;
}

void NoteSheet::Save(const SheetDates& dates) {
    ScopedSave save(FilePath(), classdata::emptyWorkTable(kNotes), QStringLiteral("iNotId"));
    // The cells shown editable own their stored notes of the loaded session.
    QSet<QPair<int, int>> owned;
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!m_records.RecordOf(i).readOnly && cells[i].student && cells[i].subject)
            owned.insert({cells[i].student->iSitId, cells[i].subject->id});
    save.RemoveOwned([&](const dpk::Table& row) {
        return row.field(u"iClsSesId").asInt() == m_place.clsSesId &&
               owned.contains({int(row.field(u"iSitId").asInt()), int(row.field(u"iClsSesMatId").asInt())});
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TRecNot& note = m_records.RecordOf(i);
        const SheetCell& cell = cells[i];
        if (note.readOnly || !cell.student || !cell.subject)
            continue;
        if (IsEmpty(note)) {
            save.Keep(0, [&note](qint64) { note.iNotId = 0; });
            continue;
        }
        save.Add(
            [&](dpk::Table& row) {
                row.field(u"iSitId").setInt(cell.student->iSitId);
                row.field(u"iClsSesMatId").setInt(cell.subject->id);
                row.field(u"iClsId").setInt(m_place.clsId);
                row.field(u"bNotNota").setString(note.bNotNota);
                setDay(row.field(u"dNotData"), note.dNotData);
                row.field(u"iAnaId").setInt(note.iAnaId);
                row.field(u"sDocNome").setString(note.sDocNome);
                row.field(u"iClsSesId").setInt(m_place.clsSesId);
                row.field(u"dInsert").setDate(dates.today);
                row.field(u"dStart").setVariant(dates.start);
                row.field(u"dEnd").setVariant(dates.end);
            },
            [&note](qint64 key) { note.iNotId = int(key); }, note.iNotId);
    }
    save.Write();
}

// --- Final outcomes --------------------------------------------------------------------------

QString OutcomeSheet::FilePath() const { return classdata::workFilePath(m_place.folder, kOutcomes); }

int OutcomeSheet::FinalState(int iPosFinId) const {
    for (const Choice& c : m_choices)
        if (c.iPosFinId == iPosFinId)
            return c.iStaFinId;
    return -1;
}

bool OutcomeSheet::Load(std::vector<SheetCell> cells) {
    m_choices.clear();
    dpk::Table esi;
    if (openIfExists(esi, classdata::workFilePath(m_place.folder, kChoices))) {
        const int state = esi.fieldIndex(u"iStaFinId");
        const int ldesc = esi.fieldIndex(u"sStaFinDettLDesc");
        for (esi.first(); !esi.eof(); esi.next())
            m_choices.push_back({.iPosFinId = int(esi.field(u"iPosFinId").asInt()),
                                 .sStaFinDettSDesc = esi.field(u"sStaFinDettSDesc").asString(),
                                 .sStaFinDettLDesc = ldesc < 0 ? QString() : esi.field(ldesc).asString(),
                                 .iStaFinId = state < 0 || esi.field(state).isNull() ? -1 : intOf(esi, state)});
    }
    QHash<int, TRecFin> stored; // by student; the first row decides
    dpk::Table fin;
    const bool exists = openIfExists(fin, FilePath());
    if (exists)
        for (fin.first(); !fin.eof(); fin.next()) {
            const int sit = int(fin.field(u"iSitId").asInt());
            if (stored.contains(sit))
                continue;
            TRecFin rec;
            rec.iPosFinId = int(fin.field(u"iPosFinId").asInt());
            rec.sStaFinDettSDesc = fin.field(u"sStaFinDettSDesc").asString();
            rec.iStaFinId = FinalState(rec.iPosFinId);
            stored.insert(sit, rec);
        }
    std::deque<TRecFin> records;
    for (const SheetCell& cell : cells)
        records.push_back(cell.student ? stored.value(cell.student->iSitId) : TRecFin{});
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

bool OutcomeSheet::Set(int col, int row, int iPosFinId, const QString& text, std::optional<int> iStaFinId) {
    TRecFin* rec = Record(col, row);
    if (!rec)
        return false;
    rec->iPosFinId = iPosFinId;
    rec->sStaFinDettSDesc = text;
    rec->iStaFinId = iStaFinId ? *iStaFinId : FinalState(iPosFinId);
    return true;
}

bool OutcomeSheet::Clear(int col, int row) {
    TRecFin* rec = Record(col, row);
    if (!rec || (rec->iPosFinId == 0 && rec->sStaFinDettSDesc.isEmpty()))
        return false;
    *rec = TRecFin{};
    return true;
}

void OutcomeSheet::Save() {
    ScopedSave save(FilePath(), classdata::emptyWorkTable(kOutcomes), QString());
    QSet<int> students;
    for (const SheetCell& cell : m_records.Cells())
        if (cell.student)
            students.insert(cell.student->iSitId);
    save.RemoveOwned([&](const dpk::Table& row) { return students.contains(int(row.field(u"iSitId").asInt())); });
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TRecFin& rec = m_records.RecordOf(i);
        // Without an outcome the student has no row: a row with outcome 0 would read as one.
        if (!cells[i].student || rec.iPosFinId == 0)
            continue;
        save.Add([&](dpk::Table& row) {
            row.field(u"iSitId").setInt(cells[i].student->iSitId);
            row.field(u"iPosFinId").setInt(rec.iPosFinId);
            row.field(u"sStaFinDettSDesc").setString(rec.sStaFinDettSDesc);
            row.field(u"iClsId").setInt(m_place.clsId);
        });
    }
    save.Write();
}

// --- Judgements ------------------------------------------------------------------------------

QString JudgementSheet::FilePath() const { return classdata::workFilePath(m_place.folder, kJudgements); }

bool JudgementSheet::Load(std::vector<SheetCell> cells) {
    QHash<int, TRecGdz> stored; // the session's first judgement of each student
    dpk::Table t;
    const bool exists = openIfExists(t, FilePath());
    if (exists)
        for (t.first(); !t.eof(); t.next()) {
            const int sit = int(t.field(u"iSitId").asInt());
            if (t.field(u"iClsSesId").asInt() != m_place.clsSesId || stored.contains(sit))
                continue;
            stored.insert(sit, TRecGdz{.iSitId = sit,
                                       .iGdzId = int(t.field(u"iGdzId").asInt()),
                                       .bGdzGiudizio = t.field(u"bGdzGiudizio").asString()});
        }
    std::deque<TRecGdz> records;
    for (const SheetCell& cell : cells)
        records.push_back(cell.student ? stored.value(cell.student->iSitId) : TRecGdz{});
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

void JudgementSheet::Save(const SheetDates& dates, bool keepBlank) {
    ScopedSave save(FilePath(), classdata::emptyWorkTable(kJudgements), QStringLiteral("iGdzId"));
    QSet<int> students;
    for (const SheetCell& cell : m_records.Cells())
        if (cell.student)
            students.insert(cell.student->iSitId);
    save.RemoveOwned([&](const dpk::Table& row) {
        return row.field(u"iClsSesId").asInt() == m_place.clsSesId &&
               students.contains(int(row.field(u"iSitId").asInt()));
    });
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TRecGdz& rec = m_records.RecordOf(i);
        const TRecAna* student = cells[i].student;
        if (!student)
            continue;
        if (rec.bGdzGiudizio.trimmed().isEmpty() && !keepBlank) {
            save.Keep(0, [&rec](qint64) { rec.iGdzId = 0; });
            continue;
        }
        save.Add(
            [&](dpk::Table& row) {
                row.field(u"iSitId").setInt(student->iSitId);
                row.field(u"iClsSesId").setInt(m_place.clsSesId);
                row.field(u"iClsId").setInt(m_place.clsId);
                row.field(u"iAnsSesDwgId").setInt(m_place.ansSesDwgId);
                row.field(u"bGdzGiudizio").setString(rec.bGdzGiudizio);
                row.field(u"dInsert").setVariant(dates.start);
                row.field(u"dStart").setVariant(dates.start);
                row.field(u"dEnd").setVariant(dates.end);
            },
            [&rec, student](qint64 key) {
                rec.iGdzId = int(key);
                rec.iSitId = student->iSitId;
            },
            rec.iGdzId);
    }
    save.Write();
}

} // namespace board
