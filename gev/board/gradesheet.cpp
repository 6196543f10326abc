#include "gev/board/gradesheet.h"

#include "framework/forms/KrExceptions.h"
#include "gev/board/levelcodes.h"
#include "gev/board/scopedsave.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <tuple>

namespace board {

namespace {

int asInt(const dpk::Table& t, int field) {
    bool ok = false;
    const int v = t.field(field).variant().toInt(&ok);
    return ok ? v : 0;
}

// The key of a stored value: student, subject and, for the grade-like kinds, component.
struct CellKey {
    int sit, mat, cmp;
    bool operator==(const CellKey&) const = default;
};
size_t qHash(const CellKey& k, size_t seed = 0) { return qHashMulti(seed, k.sit, k.mat, k.cmp); }

// The level part of a cell record: everything but its key and its read-only mark.
template <typename Rec> auto levelOf(Rec& r) {
    return std::tie(r.iValId, r.sValSDesc, r.sValLDesc, r.iValDato, r.bValSuff, r.bValInMed);
}

// The fields of a stored value in one table (grades, proposals, taxonomies, absences, aids).
class StoredFields {
public:
    StoredFields(const dpk::Table& t, bool grades)
        : ses(t.requireField(u"iClsSesId")), sit(t.requireField(u"iSitId")), mat(t.requireField(u"iClsSesMatId")),
          cmp(grades ? t.requireField(u"iCmpScaId") : -1), key(t.requireField(u"iPKId")),
          val(t.requireField(u"iValId")), shortText(t.requireField(u"sValSDesc")),
          longText(t.requireField(u"sValLDesc")), suff(grades ? t.requireField(u"bValSuff") : -1),
          inMed(grades ? t.requireField(u"bValInMed") : -1), value(grades ? t.requireField(u"iValDato") : -1) {}

    int session(const dpk::Table& t) const { return asInt(t, ses); }
    CellKey cell(const dpk::Table& t) const { return {asInt(t, sit), asInt(t, mat), cmp >= 0 ? asInt(t, cmp) : 0}; }
    // The current row as the board holds it in a cell.
    TRecVot record(const dpk::Table& t) const {
        TRecVot v;
        v.iPKId = asInt(t, key);
        v.iValId = asInt(t, val);
        v.sValSDesc = t.field(shortText).asString().left(100);
        v.sValLDesc = t.field(longText).asString().left(250);
        if (cmp >= 0) {
            v.bValSuff = asInt(t, suff) == 1;
            v.bValInMed = asInt(t, inMed) == 1;
            v.iValDato = t.field(value).asFloat();
        }
        return v;
    }
    // Whether two records would be stored alike: absences and aids store no flags and value.
    bool sameValue(const TRecVot& a, const TRecVot& b) const {
        if (cmp >= 0)
            return levelOf(a) == levelOf(b);
        return std::tie(a.iValId, a.sValSDesc, a.sValLDesc) == std::tie(b.iValId, b.sValSDesc, b.sValLDesc);
    }
    // The first stored row of every cell of `session` (the one the board shows).
    QHash<CellKey, TRecVot> firstRecords(dpk::Table& t, int session) const {
        QHash<CellKey, TRecVot> out;
        for (t.first(); !t.eof(); t.next())
            if (this->session(t) == session && !out.contains(cell(t)))
                out.insert(cell(t), record(t));
        return out;
    }

private:
    int ses, sit, mat, cmp, key, val, shortText, longText, suff, inMed, value;
};

// A parameter of the working copy's packet, present once an edit has written the copy (a
// copy made from the saved file is the file's own bytes and has none): it names the file
// copied. A copy that has it may hold values nobody saved.
const QString kCopiaDiLavoro = QStringLiteral("COPIA_DI_LAVORO");

bool isEmptyValue(const TRecVot& r) { return r.iValId == 0 && r.sValSDesc.isEmpty() && r.iValDato == 0; }

// A blank cell counts for nothing: no level, no text, no value, not in the average.
void clearValue(TRecVot& r) { levelOf(r) = std::make_tuple(0, QString(), QString(), 0.0, false, false); }

} // namespace

GradeSheet::GradeSheet(QObject* parent) : QObject(parent) {}

GradeSheet::~GradeSheet() = default;

// --- Set-up --------------------------------------------------------------------------------

void GradeSheet::SetUp(TdunTipoDati kind, TdunTipoCar layout, const QString& folder, int clsId, int clsSesId) {
    m_kind = kind;
    m_layout = layout;
    m_folder = folder;
    m_clsId = clsId;
    m_clsSesId = clsSesId;
    Copia = dpk::Table();
    m_removedRows.clear();
}

QString GradeSheet::FilePath() const { return classdata::workFilePath(m_folder, DatiDelTipo(m_kind).file.toString()); }

QString GradeSheet::CopyPath() const {
    const QStringView name = DatiDelTipo(m_kind).copia;
    return name.isEmpty() ? QString() : classdata::workFilePath(m_folder, name.toString());
}

void GradeSheet::LoadLevels() {
    m_levels.clear();
    if (!DatiDelTipo(m_kind).livelli)
        return;
    const bool proposals = m_kind == tdVotiProposti;
    dpk::Table levels;
    levels.open(
        classdata::workFilePath(m_folder, proposals ? QStringLiteral("LivVtp.xml") : QStringLiteral("LivVot_Tas.xml")));
    const int taxonomy = m_kind == tdTassonomie ? 1 : 0;
    const int fCmp = levels.requireField(u"iCmpScaId");
    const int fTass = levels.fieldIndex(u"iCmpScaTass");
    const int fId = levels.requireField(u"iValId");
    const int fShort = levels.requireField(u"sValSDesc");
    const int fLong = levels.requireField(u"sValLDesc");
    const int fValue = levels.requireField(u"iValDato");
    const int fSuff = levels.requireField(u"bValSuff");
    const int fInMed = levels.requireField(u"bValInMed");
    for (levels.first(); !levels.eof(); levels.next()) {
        if (!proposals && fTass >= 0 && asInt(levels, fTass) != taxonomy)
            continue;
        const QString code = levels.field(fShort).asString();
        QList<Level>& scale = m_levels[asInt(levels, fCmp)];
        if (std::any_of(scale.cbegin(), scale.cend(), [&](const Level& l) { return l.sValSDesc == code; }))
            continue; // the first level with a code decides
        Level l;
        l.iValId = asInt(levels, fId);
        l.sValSDesc = code;
        l.sValLDesc = levels.field(fLong).asString();
        l.iValDato = levels.field(fValue).asFloat();
        l.bValSuff = asInt(levels, fSuff) == 1;
        l.bValInMed = asInt(levels, fInMed) == 1;
        scale.append(l);
    }
}

// The level of a component's scale that a typed text stands for (nullptr when none).
const GradeSheet::Level* GradeSheet::level(int iCmpScaId, const QString& text) const {
    const auto it = m_levels.constFind(iCmpScaId);
    if (it == m_levels.constEnd())
        return nullptr;
    QStringList codes;
    for (const Level& l : *it)
        codes << l.sValSDesc;
    const int i = MatchLevelCode(text, codes);
    return i < 0 ? nullptr : &it->at(i);
}

void GradeSheet::SetLayout(int headingRows, int headingCols, std::vector<Column> columns,
                           std::vector<const TRecAna*> students, std::vector<const TRecMat*> rowSubjects) {
    m_headingRows = headingRows;
    m_headingCols = headingCols;
    m_columns = std::move(columns);
    m_students = std::move(students);
    m_rowSubjects = std::move(rowSubjects);
    m_records.clear();
    m_originalLevels.clear();
    m_before.reset();
}

const TRecMat* GradeSheet::SubjectAt(int col, int row) const {
    if (!isDataCell(col, row))
        return nullptr;
    if (!m_rowSubjects.empty())
        return std::size_t(row) < m_rowSubjects.size() ? m_rowSubjects[std::size_t(row)] : nullptr;
    return m_columns[std::size_t(col)].subject;
}

const TRecCmp* GradeSheet::ComponentAt(int col) const {
    if (col < m_headingCols || col >= ColCount() || !DatiDelTipo(m_kind).livelli)
        return nullptr;
    return m_columns[std::size_t(col)].component;
}

bool GradeSheet::isDataCell(int col, int row) const {
    return col >= m_headingCols && col < ColCount() && row >= m_headingRows && row < RowCount();
}

TRecVot* GradeSheet::Record(int col, int row) { return const_cast<TRecVot*>(std::as_const(*this).Record(col, row)); }

const TRecVot* GradeSheet::Record(int col, int row) const {
    if (!isDataCell(col, row))
        return nullptr;
    const std::size_t i =
        std::size_t(row - m_headingRows) * std::size_t(ColCount() - m_headingCols) + std::size_t(col - m_headingCols);
    return i < m_records.size() ? &m_records[i] : nullptr;
}

// --- Loading -------------------------------------------------------------------------------

bool GradeSheet::Load(const std::function<QSet<int>(const TRecAna&)>& subjects) {
    // Each student's own list, asked once per student.
    const TRecAna* asked = nullptr;
    QSet<int> taken;
    return Load(Admits([&](const TRecAna& a, const TRecMat& m, const TRecCmp*) {
        if (&a != asked) {
            asked = &a;
            taken = subjects(a);
        }
        return taken.contains(m.id);
    }));
}

bool GradeSheet::Load(const Admits& admits) {
    const bool grades = DatiDelTipo(m_kind).livelli;
    // The session's stored values by cell; the first stored row of a cell decides.
    QHash<CellKey, TRecVot> stored;
    const QString file = FilePath();
    const dpk::Table layout = classdata::emptyWorkTable(DatiDelTipo(m_kind).file.toString());
    m_width = layout.fields()[std::size_t(layout.requireField(u"sValSDesc"))].width;
    const bool exists = QFileInfo::exists(file);
    if (exists) {
        dpk::Table t;
        t.open(file);
        if (const int w = t.fields()[std::size_t(t.requireField(u"sValSDesc"))].width; w > 0)
            m_width = w;
        stored = StoredFields(t, grades).firstRecords(t, m_clsSesId);
    }
    fill(admits, [&](const TRecAna& a, const TRecMat& m, const TRecCmp* k) -> std::optional<TRecVot> {
        const auto it = stored.constFind(CellKey{a.iSitId, m.id, k ? k->iCmpScaId : 0});
        return it == stored.constEnd() ? std::nullopt : std::optional<TRecVot>(*it);
    });
    return exists;
}

void GradeSheet::LoadFrom(const Admits& admits, const Value& value) {
    const dpk::Table layout = classdata::emptyWorkTable(DatiDelTipo(m_kind).file.toString());
    m_width = layout.fields()[std::size_t(layout.requireField(u"sValSDesc"))].width;
    fill(admits, value);
}

// Admissible: the given value, or an empty editable record; otherwise a read-only one.
void GradeSheet::fill(const Admits& admits, const Value& value) {
    m_before.reset();
    std::deque<TRecVot> records;
    m_originalLevels.clear();
    for (int r = m_headingRows; r < RowCount(); ++r) {
        const TRecAna* a = m_students[std::size_t(r)];
        for (int c = m_headingCols; c < ColCount(); ++c) {
            const TRecMat* m = SubjectAt(c, r);
            const TRecCmp* k = ComponentAt(c);
            TRecVot rec(true);
            if (a && m && admits(*a, *m, k)) {
                rec = value(*a, *m, k).value_or(TRecVot(false));
                rec.readOnly = false;
            }
            records.push_back(rec);
            m_originalLevels.insert({r, c}, rec.iValId);
        }
    }
    m_records.swap(records);
}

bool GradeSheet::Put(int col, int row, const TRecVot& value) {
    TRecVot* rec = Record(col, row);
    if (!rec)
        return false;
    const bool readOnly = rec->readOnly;
    *rec = value;
    rec->readOnly = readOnly;
    if (m_before && m_before->col == col && m_before->row == row)
        m_before.reset();
    return true;
}

std::optional<QPair<int, int>> GradeSheet::CellOf(int iSitId, int iClsSesMatId, int iCmpScaId) const {
    for (int r = m_headingRows; r < RowCount(); ++r) {
        const TRecAna* a = m_students[std::size_t(r)];
        if (!a || a->iSitId != iSitId)
            continue;
        for (int c = m_headingCols; c < ColCount(); ++c) {
            const TRecMat* m = SubjectAt(c, r);
            const TRecCmp* k = ComponentAt(c);
            if (m && m->id == iClsSesMatId && (k ? k->iCmpScaId : 0) == iCmpScaId)
                return QPair<int, int>(c, r);
        }
    }
    return std::nullopt;
}

// --- Editing -------------------------------------------------------------------------------

GradeSheet::Outcome GradeSheet::Accept(int col, int row, const QString& typed) {
    if (!isDataCell(col, row))
        return {};
    TRecVot* rec = Record(col, row);
    if (rec && rec->readOnly)
        return {};
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    auto refuse = [&](const QString& rule) {
        return Outcome{false, QStringLiteral("Valore non ammesso: \"%1\" (%2)").arg(text, rule)};
    };
    TRecVot value;
    switch (m_kind) {
    case tdAssenze: {
        // No more digits than the file keeps: what is shown is what is stored.
        const int digits = m_width > 0 ? std::min(m_width, 9) : 9;
        int most = 9;
        for (int d = 1; d < digits; ++d)
            most = most * 10 + 9;
        bool ok = false;
        const int hours = text.toInt(&ok);
        if (!ok || hours < 0 || hours > most)
            return refuse(QStringLiteral("sono ammessi i numeri interi da 0 a %1").arg(most));
        value.iValId = hours;
        value.sValSDesc = value.sValLDesc = QString::number(hours);
        value.bValSuff = value.bValInMed = true;
        break;
    }
    case tdAiuti: {
        const int most = m_width > 0 ? std::min(m_width, 4) : 4;
        if (text.size() > most)
            return refuse(QStringLiteral("sono ammessi al massimo %1 caratteri").arg(most));
        value.sValSDesc = value.sValLDesc = text;
        value.bValSuff = value.bValInMed = true;
        break;
    }
    default: {
        const TRecCmp* cmp = ComponentAt(col);
        const int component = cmp ? cmp->iCmpScaId : 0;
        const Level* l = level(component, text);
        if (!l) {
            QStringList codes;
            for (const Level& each : m_levels.value(component))
                codes << each.sValSDesc;
            return refuse(codes.isEmpty() ? QStringLiteral("la scala non ha livelli")
                                          : QStringLiteral("valori ammessi: %1").arg(codes.join(QLatin1Char(' '))));
        }
        value.iValId = l->iValId;
        value.sValSDesc = l->sValSDesc;
        value.sValLDesc = l->sValLDesc;
        value.iValDato = l->iValDato;
        value.bValSuff = l->bValSuff;
        value.bValInMed = l->bValInMed;
        break;
    }
    }
    if (!rec)
        return {};
    // The cell keeps its stored key; everything else comes from the value.
    const bool differs = levelOf(*rec) != levelOf(value);
    levelOf(*rec) = levelOf(value);
    if (differs)
        changed(col, row);
    return {};
}

bool GradeSheet::Clear(int col, int row) {
    TRecVot* rec = Record(col, row);
    if (!rec || rec->readOnly || isEmptyValue(*rec))
        return false;
    clearValue(*rec);
    changed(col, row);
    return true;
}

bool GradeSheet::TextEdited(int col, int row, const QString& text) {
    TRecVot* rec = Record(col, row);
    if (!rec || rec->readOnly)
        return false;
    const bool tracked = m_before && m_before->col == col && m_before->row == row;
    if (tracked && text == m_before->rec.sValSDesc) {
        const bool differs = levelOf(*rec) != levelOf(m_before->rec);
        levelOf(*rec) = levelOf(m_before->rec);
        m_before.reset();
        if (differs)
            changed(col, row);
        return differs;
    }
    if (!tracked && text != rec->sValSDesc)
        m_before = BeforeEdit{col, row, *rec};
    if (text.trimmed().isEmpty() && !isEmptyValue(*rec)) {
        clearValue(*rec);
        changed(col, row);
        return true;
    }
    return false;
}

void GradeSheet::Settle(int col, int row) {
    if (m_before && m_before->col == col && m_before->row == row)
        m_before.reset();
}

// After a cell's record changed: the working copy and the modification log follow.
void GradeSheet::changed(int col, int row) {
    const bool copyChanged = syncCopy(col, row);
    const TRecVot* rec = Record(col, row);
    if (m_kind == tdVoti && m_layout == tcClasse && rec) {
        const int original = m_originalLevels.value({row, col});
        if (rec->iValId != original && !Modifiche.contains({row, col})) {
            const TRecCmp* cmp = ComponentAt(col);
            Modifiche.insert({row, col}, TdunModifica{row, col, 1, original, cmp ? cmp->iCmpScaId : 0});
        }
    }
    emit CellChanged(col, row, copyChanged);
}

// Brings the working-copy row of a cell in line with the cell's record; true when the copy
// changed (it is then written at once).
bool GradeSheet::syncCopy(int col, int row) {
    if (!Copia.isActive())
        return false;
    const TRecVot* rec = Record(col, row);
    const TRecAna* student = m_students[std::size_t(row)];
    if (!rec || rec->readOnly || !student)
        return false;
    const qint64 key = rec->iPKId != 0 ? rec->iPKId : ProvisionalKey(col, row);
    dpk::Table& t = Copia;
    auto writeLevel = [&] {
        t.field(u"iValDato").setFloat(rec->iValDato);
        t.field(u"iValId").setInt(rec->iValId);
        t.field(u"sValSDesc").setString(rec->sValSDesc);
        t.field(u"sValLDesc").setString(rec->sValLDesc);
        t.field(u"bValSuff").setInt(rec->bValSuff ? 1 : 0);
        t.field(u"bValInMed").setInt(rec->bValInMed ? 1 : 0);
    };
    t.setFiltered(false);
    const bool found = t.locate(QStringLiteral("iPKId"), key);
    bool copyChanged = false;
    if (rec->iValId == 0) {
        if (found) {
            std::vector<dpk::Value> values(std::size_t(t.fieldCount()));
            for (int f = 0; f < t.fieldCount(); ++f)
                values[std::size_t(f)] = t.currentValue(f);
            m_removedRows.insert(key, values);
            t.remove();
            copyChanged = true;
        }
    } else if (const auto taken = m_removedRows.constFind(key); !found && taken != m_removedRows.constEnd()) {
        // The row the blank cell took out comes back as it was, with the cell's level.
        t.append();
        for (int f = 0; f < t.fieldCount() && f < int(taken->size()); ++f)
            t.setCurrentValue(f, (*taken)[std::size_t(f)]);
        writeLevel();
        t.post();
        m_removedRows.erase(taken);
        copyChanged = true;
    } else if (found) {
        if (t.field(u"iValDato").asFloat() != rec->iValDato || t.field(u"iValId").asInt() != rec->iValId) {
            t.edit();
            writeLevel();
            t.post();
            copyChanged = true;
        }
    } else {
        const TRecCmp* component = ComponentAt(col);
        const TRecMat* subject = SubjectAt(col, row);
        t.append();
        t.field(u"iPKId").setInt(key);
        t.field(u"iSitId").setInt(student->iSitId);
        writeLevel();
        t.field(u"iCmpScaId").setInt(component ? component->iCmpScaId : 0);
        t.field(u"iClsSesMatId").setInt(subject ? subject->id : 0);
        t.field(u"iClsId").setInt(m_clsId);
        t.field(u"iClsSesId").setInt(m_clsSesId);
        t.post();
        copyChanged = true;
    }
    if (copyChanged && !m_deferWrite) {
        t.mergeChangeLog();
        t.saveToFile(t.fileName());
    }
    return copyChanged;
}

// --- Working copy --------------------------------------------------------------------------

// The saved file's rows as the working copy starts from them, bound to the copy's name,
// indexed on iPKId and marked as a working copy for the writes that edits make; `bytes`
// receives what the copy's file is to hold now (the saved file's own bytes). A saved file
// that cannot be read is reported by its own name.
dpk::Table GradeSheet::copyFromFile(QByteArray& bytes) const {
    const QString name = DatiDelTipo(m_kind).copia.toString();
    const QString saved = FilePath();
    dpk::Table t;
    if (QFileInfo::exists(saved)) {
        QFile f(saved);
        if (!f.open(QIODevice::ReadOnly))
            throw EKrError(QStringLiteral("Impossibile leggere il file %1: %2").arg(saved, f.errorString()));
        bytes = f.readAll();
    } else {
        bytes = classdata::emptyWorkTable(name).saveToBytes(dpk::FileForm::Xml);
    }
    t.setFileName(CopyPath()); // before loading: a new name closes the table
    t.loadFromBytes(bytes, saved);
    QList<QPair<QString, QString>> params = t.params();
    params.removeIf([](const auto& p) { return p.first == kCopiaDiLavoro; });
    params.append({kCopiaDiLavoro, DatiDelTipo(m_kind).file.toString()});
    t.setParams(params);
    t.setIndexFieldNames(QStringLiteral("iPKId"));
    return t;
}

void GradeSheet::RenewWorkingCopy() {
    if (DatiDelTipo(m_kind).copia.isEmpty())
        return;
    QByteArray bytes;
    dpk::Table copy = copyFromFile(bytes);
    files::writeFileAtomically(copy.fileName(), bytes);
    Copia = std::move(copy);
    m_removedRows.clear();
}

void GradeSheet::KeepWorkingCopy() {
    // The old copy stays on disk until the values are back in the cells.
    QByteArray bytes;
    Copia = copyFromFile(bytes);
}

// Nothing when there is no copy, it cannot be read, or no edit ever wrote it (then it is only
// an older copy of the file).
std::vector<GradeSheet::UnsavedValue> GradeSheet::UnsavedValues() const {
    const QString copyName = CopyPath();
    if (copyName.isEmpty() || !QFileInfo::exists(copyName))
        return {};
    dpk::Table held;
    QHash<CellKey, TRecVot> kept;
    try {
        held.open(copyName);
        const auto& params = held.params();
        if (std::none_of(params.begin(), params.end(), [](const auto& p) { return p.first == kCopiaDiLavoro; }))
            return {};
        kept = StoredFields(held, true).firstRecords(held, m_clsSesId);
    } catch (const dpk::Error&) {
        return {};
    }
    QByteArray bytes;
    dpk::Table saved = copyFromFile(bytes);
    const StoredFields fields(saved, true);
    const QHash<CellKey, TRecVot> stored = fields.firstRecords(saved, m_clsSesId);

    std::vector<UnsavedValue> out;
    // In the copy's order, then the cells the copy cleared in the saved file's order.
    auto add = [&](const CellKey& k, const TRecVot& v) { out.push_back({k.sit, k.mat, k.cmp, v}); };
    const StoredFields heldFields(held, true);
    QSet<CellKey> seen;
    for (held.first(); !held.eof(); held.next()) {
        const CellKey k = heldFields.cell(held);
        if (heldFields.session(held) != m_clsSesId || seen.contains(k))
            continue;
        seen.insert(k);
        const auto it = stored.constFind(k);
        if (it == stored.constEnd() || !fields.sameValue(*it, kept.value(k)))
            add(k, kept.value(k));
    }
    for (saved.first(); !saved.eof(); saved.next()) {
        const CellKey k = fields.cell(saved);
        if (fields.session(saved) != m_clsSesId || seen.contains(k))
            continue;
        seen.insert(k);
        add(k, TRecVot());
    }
    return out;
}

int GradeSheet::Recover(const std::vector<UnsavedValue>& values) {
    QHash<CellKey, QPair<int, int>> where;
    for (int r = m_headingRows; r < RowCount(); ++r) {
        const TRecAna* a = m_students[std::size_t(r)];
        for (int c = m_headingCols; c < ColCount(); ++c) {
            const TRecMat* subject = SubjectAt(c, r);
            const TRecCmp* component = ComponentAt(c);
            if (a && subject && component)
                where.insert({a->iSitId, subject->id, component->iCmpScaId}, {c, r});
        }
    }
    int recovered = 0;
    {
        m_deferWrite = true;
        const auto writeLater = qScopeGuard([this] { m_deferWrite = false; });
        for (const UnsavedValue& v : values) {
            const QPair<int, int> at = where.value({v.iSitId, v.iClsSesMatId, v.iCmpScaId}, {-1, -1});
            TRecVot* rec = at.first < 0 ? nullptr : Record(at.first, at.second);
            if (!rec || rec->readOnly) // a cell the student no longer has
                continue;
            levelOf(*rec) = levelOf(v.valore);
            changed(at.first, at.second);
            ++recovered;
        }
    }
    Copia.mergeChangeLog();
    Copia.saveToFile(Copia.fileName());
    return recovered;
}

// --- Saving --------------------------------------------------------------------------------

void GradeSheet::Save(const QVariant& start, const QVariant& end, const QDate& today,
                      const std::function<bool(int col, int row)>& blank) {
    const bool grades = DatiDelTipo(m_kind).livelli;
    // Everything is done on a copy in memory and written in one atomic step at the end.
    ScopedSave save(FilePath(), classdata::emptyWorkTable(DatiDelTipo(m_kind).file.toString()));
    dpk::Table& t = save.Rows();

    // The cells this page can edit. Stored rows of other cells (other sessions, subjects a
    // student does not take) are left alone.
    struct Cell {
        TRecVot* rec;
        bool blank;
    };
    QHash<CellKey, Cell> cells;
    std::vector<CellKey> order; // grid order, for the new rows
    for (int r = m_headingRows; r < RowCount(); ++r) {
        const TRecAna* a = m_students[std::size_t(r)];
        for (int c = m_headingCols; c < ColCount(); ++c) {
            TRecVot* rec = Record(c, r);
            const TRecMat* m = SubjectAt(c, r);
            const TRecCmp* k = ComponentAt(c);
            if (!a || !m || !rec || rec->readOnly)
                continue;
            const CellKey key{a->iSitId, m->id, k ? k->iCmpScaId : 0};
            if (!cells.contains(key))
                order.push_back(key);
            cells.insert(key, {rec, blank ? blank(c, r) : rec->sValSDesc.trimmed().isEmpty()});
        }
    }

    // A cell whose first stored row (the one the page shows) already holds its value keeps
    // that row as it is, key and dates included. The rows of every other cell go: blank
    // cells lose their value, changed cells get a new row.
    const StoredFields fields(t, grades);
    QHash<CellKey, qint64> unchanged; // cell → the key of the row that stays
    QSet<CellKey> seen;
    for (t.first(); !t.eof(); t.next()) {
        const CellKey key = fields.cell(t);
        const auto it = cells.constFind(key);
        if (fields.session(t) != m_clsSesId || it == cells.constEnd() || seen.contains(key))
            continue;
        seen.insert(key);
        const TRecVot stored = fields.record(t);
        if (!it->blank && fields.sameValue(stored, *it->rec))
            unchanged.insert(key, stored.iPKId);
    }
    save.RemoveOwned([&](const dpk::Table& row) {
        const CellKey key = fields.cell(row);
        return fields.session(row) == m_clsSesId && cells.contains(key) && !unchanged.contains(key);
    });

    for (const CellKey& key : order) {
        const Cell& cell = cells[key];
        TRecVot* target = cell.rec;
        auto giveKey = [target](qint64 k) { target->iPKId = int(k); };
        if (const auto kept = unchanged.constFind(key); kept != unchanged.constEnd()) {
            save.Keep(*kept, giveKey);
            continue;
        }
        if (cell.blank)
            continue;
        const TRecVot& rec = *cell.rec;
        save.Add(
            [&](dpk::Table& row) {
                row.field(u"iSitId").setInt(key.sit);
                row.field(u"iClsId").setInt(m_clsId);
                row.field(u"iValId").setInt(rec.iValId);
                row.field(u"sValSDesc").setString(rec.sValSDesc);
                row.field(u"sValLDesc").setString(rec.sValLDesc);
                if (grades) {
                    row.field(u"bValSuff").setInt(rec.bValSuff ? 1 : 0);
                    row.field(u"bValInMed").setInt(rec.bValInMed ? 1 : 0);
                    row.field(u"iCmpScaId").setInt(key.cmp);
                    row.field(u"iValDato").setFloat(rec.iValDato);
                }
                row.field(u"iClsSesMatId").setInt(key.mat);
                row.field(u"iClsSesId").setInt(m_clsSesId);
                row.field(u"dInsert").setDate(today);
                row.field(u"dStart").setVariant(start);
                row.field(u"dEnd").setVariant(end);
            },
            giveKey);
    }
    // One write (none when nothing changed); only then do the cells take their keys.
    save.Write();
}

} // namespace board
