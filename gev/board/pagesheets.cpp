/*
 * Loads, edits and saves the pages of notes, final outcomes, judgements and debts, each kept in a
 * work-folder file. Each Load reads its file and keeps the first stored row per key, within the
 * loaded session or year. It builds one record per given cell, in the cells' order, and hands both
 * lists to m_records.Reset. Each Save opens a ScopedSave on the file, removes the stored rows the
 * page's cells own, then adds a row per non-empty editable cell or calls Keep for an empty one,
 * and finally calls Write. The key callbacks passed to Add and Keep write a row's key back into
 * its record. Static helpers read side files (person situations, school years, averages) without
 * touching a sheet.
 */
#include "gev/board/pagesheets.h"

#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace board {

namespace {

// Names of the work-folder files the pages read and write.
const QString kNotes = QStringLiteral("ClsNot.xml");
const QString kOutcomes = QStringLiteral("ClsFin.xml");
const QString kChoices = QStringLiteral("Esi_Esito.xml");
const QString kJudgements = QStringLiteral("ClsGdz.xml");
const QString kDebts = QStringLiteral("ClsDeb.xml");

// Day number 0 stands for no date and gives an empty text. Any other number is converted and shown
// as day/month/year.
QString dateText(double day) {
    return day == 0 ? QString() : dpk::dayNumberToDate(std::int64_t(day)).toString(u"dd/MM/yyyy");
}

// Opens a work-folder file when it exists; false when it does not.
bool openIfExists(dpk::Table& t, const QString& path) {
    // A missing file is not created; callers read false as "nothing stored".
    if (!QFileInfo::exists(path))
        return false;
    t.open(path);
    return true;
}

// A negative field index, meaning a column the file lacks, reads as 0.
int intOf(const dpk::Table& t, int field) { return field < 0 ? 0 : int(t.field(field).asInt()); }

// Stores day 0 as null, the counterpart of dateText showing 0 as empty.
void setDay(const dpk::Field& f, double day) {
    if (day == 0)
        f.setNull();
    else
        f.setDate(dpk::dayNumberToDate(std::int64_t(day)));
}

// Whether a cell's subject is one its student takes; each student's subjects are asked once.
class Admission {
public:
    explicit Admission(const std::function<QSet<int>(const TRecAna&)>& subjects) : m_subjects(subjects) {}
    // A cell without a student or a subject is never admitted. Otherwise the student's subjects
    // are fetched once and cached by student pointer.
    bool operator()(const SheetCell& cell) {
        if (!cell.student || !cell.subject)
            return false;
        auto it = m_taken.find(cell.student);
        if (it == m_taken.end())
            it = m_taken.insert(cell.student, m_subjects(*cell.student));
        return it->contains(cell.subject->id);
    }

private:
    // The callback is held by reference. Each Admission here is a local of the call that received
    // the callback.
    const std::function<QSet<int>(const TRecAna&)>& m_subjects;
    QHash<const TRecAna*, QSet<int>> m_taken;
};

} // namespace

// --- Notes -----------------------------------------------------------------------------------

QString NoteSheet::FilePath() const { return classdata::workFilePath(m_place.folder, kNotes); }

// Cells are taken by value and moved into m_records, so record i belongs to cell i. Returns
// whether the notes file existed.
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
            // Notes are keyed by situation id and session subject id.
            const QPair<int, int> key{intOf(t, sit), intOf(t, mat)};
            // Rows of other sessions are skipped, and a later row for an already stored cell is
            // ignored.
            if (intOf(t, ses) != m_place.clsSesId || stored.contains(key))
                continue;
            TRecNot n;
            n.iNotId = int(t.field(u"iNotId").asInt());
            // The date is read as a float day number and truncated to whole days through int64.
            n.dNotData = double(std::int64_t(t.field(u"dNotData").asFloat()));
            n.iAnaId = int(t.field(u"iAnaId").asInt());
            n.sDocNome = t.field(u"sDocNome").asString();
            n.bNotNota = t.field(u"bNotNota").asString();
            stored.insert(key, n);
        }
    }
    std::deque<TRecNot> records;
    Admission takes(subjects);
    for (const SheetCell& cell : cells) {
        TRecNot& rec = records.emplace_back();
        // A taken subject with no stored note gets a default TRecNot: an empty, editable note with
        // key 0.
        if (takes(cell))
            rec = stored.value({cell.student->iSitId, cell.subject->id});
        else
            rec.readOnly = true;
    }
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

// A note counts as empty when its text and teacher name are blank and it has no date and no
// teacher id.
bool NoteSheet::IsEmpty(const TRecNot& note) {
    return note.bNotNota.trimmed().isEmpty() && note.dNotData == 0 && note.iAnaId == 0 &&
           note.sDocNome.trimmed().isEmpty();
}

QString NoteSheet::Text(const TRecNot& note, Campo field) {
    switch (field) {
    case Data: return dateText(note.dNotData);
    case Docente: return note.sDocNome;
    // The cell shows only whether a text exists, never the text itself.
    case Testo: return note.bNotNota.trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    }
    return {};
}

// Returns false when the field already holds nothing, so a caller can tell whether anything
// changed. The teacher test here uses the untrimmed name.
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

// A negative row counts over every row. Only editable, non-empty notes count.
int NoteSheet::Count(int row) const {
    int count = 0;
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if ((row < 0 || cells[i].row == row) && !m_records.RecordOf(i).readOnly && !IsEmpty(m_records.RecordOf(i)))
            ++count;
    return count;
}

// Grid columns 1 to 3 carry the note fields; column 0 and any other column carry none.
std::optional<NoteSheet::Campo> NoteSheet::FieldOfColumn(int col) {
    switch (col) {
    case 1: return Data;
    case 2: return Docente;
    case 3: return Testo;
    default: return std::nullopt;
    }
}

std::optional<NoteSheet::Campo> NoteSheet::FieldOfKind(TipoSelettore kind) {
    switch (kind) {
    case selDataNota: return Data;
    case selDocenteNota:
    case selDocenteNotaIst: return Docente;
    case selTestoNota: return Testo;
    default: return std::nullopt;
    }
}

void NoteSheet::Save(const SheetDates& dates) {
    // iNotId is the key field of the notes file.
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
        // An empty note gets no row, and Keep's callback resets its key to 0.
        if (IsEmpty(note)) {
            save.Keep(0, [&note](qint64) { note.iNotId = 0; });
            continue;
        }
        // Passes the row filler, the callback that stores the row's key in the record, and the
        // record's current key, which is 0 for a note never saved.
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
                // Notes take today as their insert date, whereas judgements and debts take the
                // start date.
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

// -1 when the position is not among the loaded choices.
int OutcomeSheet::FinalState(int iPosFinId) const {
    for (const Choice& c : m_choices)
        if (c.iPosFinId == iPosFinId)
            return c.iStaFinId;
    return -1;
}

// The choices are read first, because each stored outcome takes its final state from them through
// FinalState.
bool OutcomeSheet::Load(std::vector<SheetCell> cells) {
    m_choices.clear();
    dpk::Table esi;
    if (openIfExists(esi, classdata::workFilePath(m_place.folder, kChoices))) {
        // fieldIndex is negative when the choices file lacks the column. The long description then
        // stays empty, and the state becomes -1, as it does for a null state.
        const int state = esi.fieldIndex(u"iStaFinId");
        const int ldesc = esi.fieldIndex(u"sStaFinDettLDesc");
        for (esi.first(); !esi.eof(); esi.next())
            m_choices.push_back({.iPosFinId = int(esi.field(u"iPosFinId").asInt()),
                                 .sStaFinDettSDesc = esi.field(u"sStaFinDettSDesc").asString(),
                                 .sStaFinDettLDesc = ldesc < 0 ? QString() : esi.field(ldesc).asString(),
                                 .iStaFinId = state < 0 || esi.field(state).isNull() ? -1 : intOf(esi, state)});
    }
    // The outcomes file is not filtered by session: the first row of each student decides.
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

// A given iStaFinId takes precedence over the lookup in the choices. Returns false outside the
// sheet's cells.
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
    // There is nothing to clear when the cell has neither an outcome id nor a text.
    if (!rec || (rec->iPosFinId == 0 && rec->sStaFinDettSDesc.isEmpty()))
        return false;
    *rec = TRecFin{};
    return true;
}

void OutcomeSheet::Save() {
    // This file is saved without a key field.
    ScopedSave save(FilePath(), classdata::emptyWorkTable(kOutcomes), QString());
    QSet<int> students;
    for (const SheetCell& cell : m_records.Cells())
        if (cell.student)
            students.insert(cell.student->iSitId);
    // Every row of the page's students is removed, whatever its session.
    save.RemoveOwned([&](const dpk::Table& row) { return students.contains(int(row.field(u"iSitId").asInt())); });
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TRecFin& rec = m_records.RecordOf(i);
        // Without an outcome the student has no row: a row with outcome 0 would read as one.
        if (!cells[i].student || rec.iPosFinId == 0)
            continue;
        // The final state is not written; Load derives it again from the choices.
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

// Keeps the session's first judgement per student. A student with none gets an empty record with
// key 0.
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

// With keepBlank set, a blank judgement still gets a row; otherwise it is dropped and its key
// reset.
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
        // A judgement made only of blanks counts as blank.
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
                // The insert date is the start date, not today.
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

// --- Debts -----------------------------------------------------------------------------------

QString DebtSheet::FilePath() const { return classdata::workFilePath(m_place.folder, kDebts); }

// Finds a person's situation and class for a school year in AluMat.xml, skipping rows whose
// situation id is 0. Returns nullopt when iAnaId is 0, the file is missing or no row matches.
std::optional<DebtSheet::Situation> DebtSheet::SituationOf(const QString& folder, int iAnaId, int iAnsId) {
    dpk::Table t;
    if (iAnaId == 0 || !openIfExists(t, classdata::workFilePath(folder, QStringLiteral("AluMat.xml"))))
        return std::nullopt;
    for (t.first(); !t.eof(); t.next())
        if (t.field(u"iAnaId").asInt() == iAnaId && t.field(u"iAnsId").asInt() == iAnsId &&
            t.field(u"iSitId").asInt() != 0)
            return Situation{int(t.field(u"iSitId").asInt()), int(t.field(u"iClsId").asInt())};
    return std::nullopt;
}

// For example, " 3 " gives 3, while "0", "-2" and "abc" give 1.
int DebtSheet::DefaultType(const QString& setting) {
    bool ok = false;
    const int n = setting.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// Gives the previous school year, when there is one, followed by the given year. The previous year
// is the one with the latest start date before the given year's start. Without the file, or
// without a start date for the given year, only the given year comes back, possibly with an empty
// name.
std::vector<DebtSheet::SchoolYear> DebtSheet::Years(const QString& folder, int iAnsId) {
    dpk::Table t;
    if (!openIfExists(t, classdata::workFilePath(folder, QStringLiteral("Ans.xml"))))
        return {{iAnsId, QString()}};
    SchoolYear current{iAnsId, QString()};
    QDate start;
    for (t.first(); !t.eof(); t.next())
        if (t.field(u"iAnsId").asInt() == iAnsId) {
            current.sAnnoScol = t.field(u"sAnnoScol").asString();
            start = t.field(u"dAnsCorvexInizio").asDate();
        }
    std::optional<SchoolYear> previous;
    QDate previousStart;
    for (t.first(); !t.eof() && start.isValid(); t.next()) {
        const QDate d = t.field(u"dAnsCorvexInizio").asDate();
        if (d.isValid() && d < start && (!previous || d > previousStart)) {
            previous = SchoolYear{int(t.field(u"iAnsId").asInt()), t.field(u"sAnnoScol").asString()};
            previousStart = d;
        }
    }
    if (previous)
        return {*previous, current};
    return {current};
}

// Averages the non-null values of `field` per subject for one person and year. For example, values
// 6 and 7 give 6.5. Subjects without values do not appear, so no count is ever 0 at the division.
QHash<int, double> DebtSheet::Averages(const QString& folder, const QString& file, const QString& field, int iAnaId,
                                       int iAnsId) {
    QHash<int, QPair<double, int>> sums;
    dpk::Table t;
    if (openIfExists(t, classdata::workFilePath(folder, file))) {
        const int value = t.requireField(field);
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(u"iAnaId").asInt() != iAnaId || t.field(u"iAnsId").asInt() != iAnsId || t.field(value).isNull())
                continue;
            QPair<double, int>& sum = sums[int(t.field(u"iMatId").asInt())];
            sum.first += t.field(value).asFloat();
            ++sum.second;
        }
    }
    QHash<int, double> means;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        means.insert(it.key(), it->first / it->second);
    return means;
}

bool DebtSheet::Load(std::vector<SheetCell> cells, const std::function<QSet<int>(const TRecAna&)>& subjects,
                     int iAnsId) {
    // The year is kept for Save, which removes and writes only this year's rows.
    m_year = iAnsId;
    QHash<QPair<int, int>, TRecDeb> stored; // the year's first debt of each (person, subject)
    dpk::Table t;
    const bool exists = openIfExists(t, FilePath());
    if (exists)
        for (t.first(); !t.eof(); t.next()) {
            // Debts are keyed by person id and subject, not by situation as the notes are.
            const QPair<int, int> key{int(t.field(u"iAnaId").asInt()), int(t.field(u"iMatId").asInt())};
            if (t.field(u"iAnsId").asInt() != iAnsId || stored.contains(key))
                continue;
            TRecDeb d;
            d.iDebId = int(t.field(u"iDebId").asInt());
            d.iMatId = key.second;
            d.dDebAttr = double(std::int64_t(t.field(u"dDebAttr").asFloat()));
            d.dDebVer = double(std::int64_t(t.field(u"dDebVer").asFloat()));
            d.iDtpDtdId = int(t.field(u"iDtpDtdId").asInt());
            d.sDtdLDesc = t.field(u"sDtdLDesc").asString();
            d.iDesDedId = int(t.field(u"iDesDedId").asInt());
            d.sDedLDesc = t.field(u"sDedLDesc").asString();
            d.iAnaId_Attr = int(t.field(u"iAnaId_Attr").asInt());
            d.sDocAttr = t.field(u"sDocAttr").asString();
            d.iAnaId_Ver = int(t.field(u"iAnaId_Ver").asInt());
            d.sDocVer = t.field(u"sDocVer").asString();
            const dpk::FieldView suff = t.field(u"iDesSufficiente");
            // A null sufficiency reads as -1; only 1 marks the debt sufficient.
            d.iDesSufficiente = suff.isNull() ? -1 : int(suff.asInt());
            d.sufficient = d.iDesSufficiente == 1;
            const QString note = t.field(u"bDebNota").asString();
            if (!note.isEmpty())
                d.bDebNota = note.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
            stored.insert(key, d);
        }
    std::deque<TRecDeb> records;
    Admission takes(subjects);
    for (const SheetCell& cell : cells) {
        TRecDeb& rec = records.emplace_back();
        if (!takes(cell)) {
            rec.readOnly = true;
            continue;
        }
        rec = stored.value({cell.student->iAnaId, cell.subject->id});
        // The subject id is set even when nothing is stored, so a new debt carries its subject.
        rec.iMatId = cell.subject->id;
    }
    m_records.Reset(std::move(cells), std::move(records));
    return exists;
}

// Emptiness is judged by the dates, the ids and the note. A description or teacher name with a 0
// id does not make a debt non-empty.
bool DebtSheet::IsEmpty(const TRecDeb& d) {
    return d.dDebAttr == 0 && d.iDesDedId == 0 && d.dDebVer == 0 && d.iDtpDtdId == 0 && d.iAnaId_Attr == 0 &&
           d.iAnaId_Ver == 0 && d.bDebNota.join(QString()).trimmed().isEmpty();
}

QString DebtSheet::Text(const TRecDeb& d, Campo field) {
    switch (field) {
    case Nota: return d.bDebNota.join(QString()).trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    case DataAttr: return dateText(d.dDebAttr);
    case DataVer: return dateText(d.dDebVer);
    case Esito: return d.sDedLDesc;
    case DocAttr: return d.sDocAttr;
    case Tipo: return d.sDtdLDesc;
    case DocVer: return d.sDocVer;
    }
    return {};
}

bool DebtSheet::ClearField(TRecDeb& d, Campo field) {
    // A copy taken before the change lets the return value compare the shown text and the ids. For
    // example, clearing a teacher with id 5 and an empty name still returns true.
    const TRecDeb before = d;
    switch (field) {
    case Nota: d.bDebNota.clear(); break;
    case DataAttr: d.dDebAttr = 0; break;
    case DataVer: d.dDebVer = 0; break;
    case Esito:
        d.iDesDedId = 0;
        d.sDedLDesc.clear();
        break;
    case DocAttr:
        d.iAnaId_Attr = 0;
        d.sDocAttr.clear();
        break;
    case Tipo:
        d.iDtpDtdId = 0;
        d.sDtdLDesc.clear();
        break;
    case DocVer:
        d.iAnaId_Ver = 0;
        d.sDocVer.clear();
        break;
    }
    return Text(before, field) != Text(d, field) || before.iDesDedId != d.iDesDedId ||
           before.iDtpDtdId != d.iDtpDtdId || before.iAnaId_Attr != d.iAnaId_Attr || before.iAnaId_Ver != d.iAnaId_Ver;
}

// Keeps the key and the subject, so a reset debt still matches its stored row and its column's
// subject.
void DebtSheet::Reset(TRecDeb& d) {
    TRecDeb empty;
    empty.iDebId = d.iDebId;
    empty.iMatId = d.iMatId;
    d = empty;
}

int DebtSheet::Count(int row) const {
    int count = 0;
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if ((row < 0 || cells[i].row == row) && !m_records.RecordOf(i).readOnly && !IsEmpty(m_records.RecordOf(i)))
            ++count;
    return count;
}

std::optional<DebtSheet::Campo> DebtSheet::FieldOfColumn(int col) {
    // Grid columns 3 to 9 map to fields in this order. For example, column 5 gives byColumn[2],
    // DataVer.
    static constexpr Campo byColumn[] = {DataAttr, Tipo, DataVer, Esito, DocAttr, DocVer, Nota};
    if (col < 3 || col > 9)
        return std::nullopt;
    return byColumn[col - 3];
}

std::optional<DebtSheet::Campo> DebtSheet::FieldOfKind(TipoSelettore kind) {
    switch (kind) {
    case selDataDebitoAttr: return DataAttr;
    case selDataDebitoVer: return DataVer;
    case selTipoDebito: return Tipo;
    case selEsitoDebito: return Esito;
    case selDocenteDebitoAttr:
    case selDocenteDebitoAttrIst: return DocAttr;
    case selDocenteDebitoVer:
    case selDocenteDebitoVerIst: return DocVer;
    case selNotaDebito: return Nota;
    default: return std::nullopt;
    }
}

bool DebtSheet::AssignDefault(int col, int row, int iDtpDtdId, const QDate& today) {
    TRecDeb* d = Record(col, row);
    const SheetCell* cell = nullptr;
    // Linear search over the cells; when several match, the last one is used.
    for (const SheetCell& c : m_records.Cells())
        if (c.col == col && c.row == row)
            cell = &c;
    if (!d || d->readOnly || !cell || !cell->subject)
        return false;
    // The debt is given today's attribution date and the type, with its description looked up in
    // DebTip.xml.
    d->dDebAttr = double(dpk::dateToDayNumber(today));
    d->iDtpDtdId = iDtpDtdId;
    d->sDtdLDesc.clear();
    dpk::Table t;
    if (openIfExists(t, classdata::workFilePath(m_place.folder, QStringLiteral("DebTip.xml"))))
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iDtpDtdId").asInt() == iDtpDtdId) {
                d->sDtdLDesc = t.field(u"sDtdLDesc").asString();
                break;
            }
    dpk::Table e;
    // The outcome's description is refreshed from DebEsi.xml only when an outcome is set.
    if (d->iDesDedId != 0 && openIfExists(e, classdata::workFilePath(m_place.folder, QStringLiteral("DebEsi.xml"))))
        for (e.first(); !e.eof(); e.next())
            if (e.field(u"iDesDedId").asInt() == d->iDesDedId) {
                d->sDedLDesc = e.field(u"sDedLDesc").asString();
                break;
            }
    d->iMatId = cell->subject->id;
    // The teachers are cleared first, so a subject with no entry in DocCls.xml leaves both empty.
    // The class's teacher of the subject becomes both the attributing and the verifying teacher.
    d->iAnaId_Attr = d->iAnaId_Ver = 0;
    d->sDocAttr.clear();
    d->sDocVer.clear();
    dpk::Table doc;
    if (openIfExists(doc, classdata::workFilePath(m_place.folder, QStringLiteral("DocCls.xml"))))
        for (doc.first(); !doc.eof(); doc.next())
            if (doc.field(u"iMatId").asInt() == d->iMatId && doc.field(u"iClsId").asInt() == m_place.clsId) {
                d->iAnaId_Attr = d->iAnaId_Ver = int(doc.field(u"iAnaId").asInt());
                d->sDocAttr = d->sDocVer = doc.field(u"sDocNome").asString();
                break;
            }
    return true;
}

void DebtSheet::SetOutcome(TRecDeb& d, int iDesDedId, const QString& text) const {
    d.iDesDedId = iDesDedId;
    d.sDedLDesc = text;
    // The default flag is 1 for outcome 1 and -1 otherwise. The first row of the debts file with
    // the same outcome and a non-null flag overrides it.
    int flag = iDesDedId == 1 ? 1 : -1;
    dpk::Table t;
    if (openIfExists(t, FilePath()))
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iDesDedId").asInt() == iDesDedId && !t.field(u"iDesSufficiente").isNull()) {
                flag = int(t.field(u"iDesSufficiente").asInt());
                break;
            }
    d.iDesSufficiente = flag;
    d.sufficient = flag == 1;
}

void DebtSheet::Save(const SheetDates& dates, const std::function<Situation(const TRecAna&)>& situation) {
    ScopedSave save(FilePath(), classdata::emptyWorkTable(kDebts), QStringLiteral("iDebId"));
    // Only this year's rows for the (person, subject) pairs shown editable are removed and
    // rewritten.
    QSet<QPair<int, int>> owned; // (person, subject) of the cells shown editable
    const std::vector<SheetCell>& cells = m_records.Cells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!m_records.RecordOf(i).readOnly && cells[i].student && cells[i].subject)
            owned.insert({cells[i].student->iAnaId, cells[i].subject->id});
    save.RemoveOwned([&](const dpk::Table& row) {
        return row.field(u"iAnsId").asInt() == m_year &&
               owned.contains({int(row.field(u"iAnaId").asInt()), int(row.field(u"iMatId").asInt())});
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TRecDeb& d = m_records.RecordOf(i);
        const SheetCell& cell = cells[i];
        if (d.readOnly || !cell.student || !cell.subject)
            continue;
        // An empty debt gets no row, and its key is reset to 0.
        if (IsEmpty(d)) {
            save.Keep(0, [&d](qint64) { d.iDebId = 0; });
            continue;
        }
        // The situation is asked only for debts that get a row. It gives the class and situation
        // ids written with them.
        const Situation where = situation(*cell.student);
        save.Add(
            [&](dpk::Table& row) {
                row.field(u"iMatId").setInt(cell.subject->id);
                row.field(u"sMatSDesc").setString(cell.subject->sMatSDesc);
                row.field(u"sMatLDesc").setString(cell.subject->sMatLDesc);
                // The user code is written only when the file has that column.
                if (row.hasField(u"sMatCodUser"))
                    row.field(u"sMatCodUser").setString(cell.subject->sMatCodUser);
                // -1 is stored as null, the counterpart of Load reading null as -1.
                if (d.iDesSufficiente < 0)
                    row.field(u"iDesSufficiente").setNull();
                else
                    row.field(u"iDesSufficiente").setInt(d.iDesSufficiente);
                setDay(row.field(u"dDebAttr"), d.dDebAttr);
                setDay(row.field(u"dDebVer"), d.dDebVer);
                row.field(u"iDesDedId").setInt(d.iDesDedId);
                row.field(u"sDedLDesc").setString(d.sDedLDesc);
                row.field(u"iDtpDtdId").setInt(d.iDtpDtdId);
                row.field(u"sDtdLDesc").setString(d.sDtdLDesc);
                row.field(u"iAnaId_Attr").setInt(d.iAnaId_Attr);
                row.field(u"sDocAttr").setString(d.sDocAttr);
                row.field(u"iAnaId_Ver").setInt(d.iAnaId_Ver);
                row.field(u"sDocVer").setString(d.sDocVer);
                row.field(u"bDebNota").setString(d.bDebNota.join(QStringLiteral("\r\n")));
                row.field(u"iClsId").setInt(where.iClsId);
                row.field(u"iAnaId").setInt(cell.student->iAnaId);
                row.field(u"iAnsId").setInt(m_year);
                row.field(u"iSitId").setInt(where.iSitId);
                row.field(u"dInsert").setVariant(dates.start);
                row.field(u"dStart").setVariant(dates.start);
                row.field(u"dEnd").setVariant(dates.end);
            },
            [&d](qint64 key) { d.iDebId = int(key); }, d.iDebId);
    }
    save.Write();
}

} // namespace board
