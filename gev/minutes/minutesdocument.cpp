/*
 * Holds the minutes of one class meeting as tables (Teachers, Absent, Summary, Subjects,
 * Components) plus the general data and three texts. Load reads the class data through TdmgevVrbDs
 * and composes every table from it. When the summary file is already in the output folder, the
 * stored files are laid over the composed tables. The editing methods change those tables in
 * place. ComposeFiles gathers named tables into a FileSet, and Save writes them all together; Save
 * throws until a Load has finished. Steps such as buildSummary, workingComponents, markFields and
 * writeReportFiles set the meeting-specific content, and MakeMinutes picks the meeting from the
 * data module's type.
 */
#include "gev/minutes/minutesdocument.h"

#include "gev/classdata/averages.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/tableguard.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace minutes {
namespace {

// The helpers str, var and num read a field by name from one row. A missing field gives an empty
// string, an invalid variant or 0 instead of an error, so tables of older layouts read without
// failing.
QString str(const dpk::Table& t, int row, const char* field) {
    const int i = t.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QString() : t.stringAt(row, i);
}

QVariant var(const dpk::Table& t, int row, const char* field) {
    const int i = t.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QVariant() : t.variantAt(row, i);
}

int num(const dpk::Table& t, int row, const char* field) { return var(t, row, field).toInt(); }

// An invalid variant becomes a null field, not a converted value such as 0 or "".
void setField(dpk::Table& t, const QString& name, const QVariant& v) {
    if (!v.isValid())
        t.field(name).setNull();
    else
        t.field(name).setVariant(v);
}

// The file is loaded into a scratch table, and its rows are appended into `empty`, which brings
// the current fields. mergeChangeLog makes the appended rows count as unchanged.
dpk::Table loadStoredTable(const QString& file, dpk::Table empty) {
    dpk::Table t;
    t.loadFromFile(file);
    // A stored file of an older layout: its rows go into the declared fields.
    empty.appendRowsFrom(t);
    empty.mergeChangeLog();
    return empty;
}

} // namespace

// --- FileSet ---------------------------------------------------------------------------------

dpk::Table& FileSet::Add(const QString& name) { return Add(name, EmptyOutputTable(m_meeting, name)); }

// Names are matched case-insensitively. Adding a name already present replaces its table and keeps
// its place in the order.
dpk::Table& FileSet::Add(const QString& name, dpk::Table table) {
    for (auto& [n, t] : m_files)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            t = std::move(table);
            return t;
        }
    m_files.emplace_back(name, std::move(table));
    return m_files.back().second;
}

// Returns null when the name is absent. The write steps dereference the result directly, so each
// file they Find must be added before them.
dpk::Table* FileSet::Find(const QString& name) {
    for (auto& [n, t] : m_files)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// --- Loading ---------------------------------------------------------------------------------

MinutesDocument::MinutesDocument(TdmgevVrbDs& data) : m_data(data) {}
MinutesDocument::~MinutesDocument() = default;

QString MinutesDocument::Folder() const { return OutputFolder(m_data.Path, MeetingKind()); }

// Grades are grouped by iSitId. When CDSVoti has an iClsSesId field, only rows of the current
// session are kept. A grade counts as sufficient unless bValSuff is present and 0, so a null
// bValSuff is sufficient. If CmpSca.xml fails to load, the weights fall back to an empty table,
// and their lookups then read as 0.
void MinutesDocument::loadClassData(const QString& workFolder) {
    m_data.Load(workFolder);
    m_subjects = ReadClassSubjects(m_data.CDSClsMat, m_data.Session.iClsSesId);
    m_grades.clear();
    const dpk::Table& g = m_data.CDSVoti;
    for (int row = 0; row < g.recordCount(); ++row) {
        if (g.hasField(u"iClsSesId") && num(g, row, "iClsSesId") != m_data.Session.iClsSesId)
            continue;
        Grade grade{.iClsSesMatId = num(g, row, "iClsSesMatId"),
                    .iCmpScaId = num(g, row, "iCmpScaId"),
                    .iValDato = var(g, row, "iValDato"),
                    .sValSDesc = str(g, row, "sValSDesc"),
                    .sValLDesc = str(g, row, "sValLDesc"),
                    .sufficient = !(var(g, row, "bValSuff").isValid() && num(g, row, "bValSuff") == 0)};
        m_grades[num(g, row, "iSitId")].append(grade);
    }
    m_weights = dpk::Table();
    try {
        m_weights.loadFromFile(classdata::workFilePath(workFolder, QStringLiteral("CmpSca.xml")));
    } catch (const dpk::Error&) {
        m_weights = classdata::emptyWorkTable(QStringLiteral("CmpSca.xml"));
    }
}

// Both flags are cleared first, and `m_loaded` is set only at the end. An exception on the way
// leaves the document unloaded, so Save refuses it. Composition always runs first, because
// loadStored merges into the composed Summary and Subjects and replaces only what is stored.
void MinutesDocument::Load(const QString& workFolder, const QDateTime& now) {
    m_loaded = false;
    m_stored = false;
    m_changed.clear();
    loadClassData(workFolder);
    const QString stored = classdata::workFilePath(Folder(), QStringLiteral("DUNAluRiep.xml"));
    if (QFileInfo::exists(stored)) {
        composeAll(now);
        loadStored();
        m_stored = true;
    } else {
        composeAll(now);
    }
    m_loaded = true;
}

// Sets the date and both times to `now`, and empties the texts and the absent list.
void MinutesDocument::composeAll(const QDateTime& now) {
    General = GeneralData();
    General.date = now.date();
    General.start = now.time();
    General.end = now.time();
    Andamento.clear();
    Campo1.clear();
    Campo2.clear();
    composeTeachers();
    Absent = EmptyOutputTable(MeetingKind(), QStringLiteral("DUNListaDocAss.xml"));
    Summary = buildSummary();
    composeSubjects();
}

// Each stored file is optional here. A stored teacher list replaces the composed one whole. Groups
// and marks are merged by student into the rows composed from the current class data.
void MinutesDocument::loadStored() {
    const QString folder = Folder();
    auto path = [&](const char* n) { return classdata::workFilePath(folder, QString::fromLatin1(n)); };
    auto exists = [&](const char* n) { return QFileInfo::exists(path(n)); };
    const Meeting m = MeetingKind();
    if (exists("DUNListaDoc.xml")) {
        Teachers = loadStoredTable(path("DUNListaDoc.xml"), EmptyOutputTable(m, QStringLiteral("DUNListaDoc.xml")));
        Teachers.setIndexFieldNames(QStringLiteral("N"));
    }
    if (exists("DUNListaDocAss.xml")) {
        Absent = loadStoredTable(path("DUNListaDocAss.xml"), EmptyOutputTable(m, QStringLiteral("DUNListaDocAss.xml")));
        // A list of an older layout: the subjects as they were joined.
        const int list = Absent.requireField(u"Materie");
        for (Absent.first(); !Absent.eof(); Absent.next())
            if (Absent.field(list).asString().isEmpty()) {
                Absent.edit();
                Absent.field(list).setString(Absent.field(u"Materia").asString());
                Absent.post();
            }
        Absent.mergeChangeLog();
    }
    const dpk::Table storedSummary =
        loadStoredTable(path("DUNAluRiep.xml"), EmptyOutputTable(m, QStringLiteral("DUNAluRiep.xml")));
    // Letter codes: the letter file is the one the judgements window also changes.
    dpk::Table letters;
    // A missing letter file leaves `letters` with no fields, and the letter step below is then
    // skipped.
    if (exists("AluLet.cds"))
        letters.loadFromFile(path("AluLet.cds"));
    if (exists("riepmat.cds"))
        keepGroups(loadStoredTable(path("riepmat.cds"), EmptyOutputTable(m, QStringLiteral("riepmat.cds"))));
    keepMarks(storedSummary, true);
    // The letters run after keepMarks, so L ends up holding the letter file's code for every
    // student. A student missing from that file gets an empty L.
    if (letters.isActive() || letters.fieldCount() > 0) {
        const int sit = Summary.requireField(u"iSitId");
        for (Summary.first(); !Summary.eof(); Summary.next()) {
            const QVariant code =
                letters.lookup(QStringLiteral("iSitId"), {Summary.field(sit).variant()}, QStringLiteral("Tipo"));
            Summary.edit();
            Summary.field(u"L").setString(code.toString());
            Summary.post();
        }
        Summary.mergeChangeLog();
    }
    if (exists("andamento.xml")) {
        dpk::Table t;
        t.loadFromFile(path("andamento.xml"));
        if (!t.isEmpty()) {
            Andamento = str(t, 0, "Andamento");
            Campo1 = str(t, 0, "Campo1");
            Campo2 = str(t, 0, "Campo2");
        }
    }
    if (exists("datigen.cds")) {
        dpk::Table t;
        t.loadFromFile(path("datigen.cds"));
        if (!t.isEmpty() && t.hasField(u"NVerbale")) {
            // Missing date fields read as 0 and make an invalid date, which keeps the composed
            // date. Times are read as "hh.mm", so "09.30" gives 9:30, and an unreadable time keeps
            // the current value. The whole block needs a NVerbale field.
            const QDate d(num(t, 0, "Anno"), num(t, 0, "Mese"), num(t, 0, "Giorno"));
            if (d.isValid())
                General.date = d;
            auto time = [&](const char* f, QTime fallback) {
                const QTime v = QTime::fromString(str(t, 0, f), QStringLiteral("hh.mm"));
                return v.isValid() ? v : fallback;
            };
            General.start = time("Ora", General.start);
            General.end = time("OraFine", General.end);
            General.coordinator = str(t, 0, "Coordinatore");
            General.secretary = str(t, 0, "Verbalizzante");
            General.chair = str(t, 0, "Presiede");
            General.number = str(t, 0, "NVerbale");
        }
    }
}

// Matches students by iSitId. A duplicate iSitId in `stored` resolves to its last row. Students
// missing from `stored` keep their composed values, and stored students no longer in the class are
// ignored. With `listChanges`, a student whose figure fields differ from the stored ones is listed
// once in `m_changed`.
void MinutesDocument::keepMarks(const dpk::Table& stored, bool listChanges) {
    const QStringList marks = markFields();
    const QStringList figures = figureFields();
    const int storedSit = stored.requireField(u"iSitId");
    QHash<int, int> rowOf;
    for (int r = 0; r < stored.recordCount(); ++r)
        rowOf.insert(stored.variantAt(r, storedSit).toInt(), r);
    for (Summary.first(); !Summary.eof(); Summary.next()) {
        const auto it = rowOf.constFind(static_cast<int>(Summary.field(u"iSitId").asInt()));
        if (it == rowOf.constEnd())
            continue;
        Summary.edit();
        for (const QString& f : marks)
            Summary.field(f).setValue(stored.valueAt(*it, stored.requireField(f)));
        Summary.post();
        if (!listChanges)
            continue;
        for (const QString& f : figures)
            if (!(Summary.field(f).value() == stored.valueAt(*it, stored.requireField(f)))) {
                m_changed << Summary.field(u"Alunno").asString();
                break;
            }
    }
    afterMarksKept(stored);
    Summary.mergeChangeLog();
}

// Keyed by the pair (iSitId, iClsSesMatId). Every Subjects row is rewritten, so a subject with no
// stored group gets a null group.
void MinutesDocument::keepGroups(const dpk::Table& stored) {
    const int sit = stored.requireField(u"iSitId");
    const int subject = stored.requireField(u"iClsSesMatId");
    const int group = stored.requireField(u"Gruppo");
    QHash<QPair<int, int>, QVariant> groups;
    for (int r = 0; r < stored.recordCount(); ++r)
        groups.insert({stored.variantAt(r, sit).toInt(), stored.variantAt(r, subject).toInt()},
                      stored.variantAt(r, group));
    for (Subjects.first(); !Subjects.eof(); Subjects.next()) {
        const QVariant g =
            groups.value({int(Subjects.field(u"iSitId").asInt()), int(Subjects.field(u"iClsSesMatId").asInt())});
        Subjects.edit();
        setField(Subjects, QStringLiteral("Gruppo"), g);
        Subjects.post();
    }
    Subjects.mergeChangeLog();
}

// Everything is composed again, date and times included. Only the minutes number and the three
// texts carry over.
void MinutesDocument::Recompose(const QDateTime& now) {
    const GeneralData before = General;
    const QString andamento = Andamento, campo1 = Campo1, campo2 = Campo2;
    composeAll(now);
    General.number = before.number;
    Andamento = andamento;
    Campo1 = campo1;
    Campo2 = campo2;
    resetForRecompose();
}

// Copies Summary and Subjects first, because buildSummary and composeSubjects replace them. Groups
// and marks are then merged back without listing changes. Teachers, general data and texts stay as
// they are.
void MinutesDocument::RebuildStudents() {
    dpk::Table stored = Summary.emptyCopy();
    stored.appendRowsFrom(Summary);
    dpk::Table groups = Subjects.emptyCopy();
    groups.appendRowsFrom(Subjects);
    Summary = buildSummary();
    composeSubjects();
    keepGroups(groups);
    keepMarks(stored, false);
}

// --- Composition -----------------------------------------------------------------------------

std::vector<MinutesDocument::Student> MinutesDocument::students() const {
    // Each name is "surname name". The stable sort keeps equal names in list order.
    std::vector<Student> out;
    const dpk::Table& a = m_data.CDSListaAlu;
    for (int r = 0; r < a.recordCount(); ++r)
        out.push_back({.iSitId = num(a, r, "iSitId"),
                       .iAnaId = num(a, r, "iAnaId"),
                       .iPstId = num(a, r, "iPstId"),
                       .name = str(a, r, "sAnaCognome") + QLatin1Char(' ') + str(a, r, "sAnaNome")});
    std::stable_sort(out.begin(), out.end(),
                     [](const Student& x, const Student& y) { return x.name.localeAwareCompare(y.name) < 0; });
    return out;
}

QList<MinutesDocument::Grade> MinutesDocument::gradesOf(int iSitId) const { return m_grades.value(iSitId); }

// Returns the first grade matching the subject and component, or null. The pointer lives in
// `m_grades` and holds only until loadClassData clears it.
const MinutesDocument::Grade* MinutesDocument::gradeOf(int iSitId, int iClsSesMatId, int iCmpScaId) const {
    const auto it = m_grades.constFind(iSitId);
    if (it == m_grades.constEnd())
        return nullptr;
    for (const Grade& g : *it)
        if (g.iClsSesMatId == iClsSesMatId && g.iCmpScaId == iCmpScaId)
            return &g;
    return nullptr;
}

// Subjects of `kind` are sorted by (iMatRmaPstOrdine, iMatId). The result is the student's first
// grade in the first such subject that has any: with order values 2 and 1, the subject ordered 1
// is tried first.
const MinutesDocument::Grade* MinutesDocument::firstGradeOfKind(int iSitId, SubjectKind kind) const {
    std::vector<const ClassSubject*> of;
    for (const ClassSubject& s : m_subjects)
        if (s.kind == kind)
            of.push_back(&s);
    std::sort(of.begin(), of.end(), [](const ClassSubject* a, const ClassSubject* b) {
        return std::pair(a->iMatRmaPstOrdine, a->iMatId) < std::pair(b->iMatRmaPstOrdine, b->iMatId);
    });
    const auto it = m_grades.constFind(iSitId);
    if (it == m_grades.constEnd())
        return nullptr;
    for (const ClassSubject* s : of)
        for (const Grade& g : *it)
            if (g.iClsSesMatId == s->iClsSesMatId)
                return &g;
    return nullptr;
}

bool MinutesDocument::hasConductSubject() const {
    return std::any_of(m_subjects.begin(), m_subjects.end(),
                       [](const ClassSubject& s) { return s.kind == SubjectKind::Conduct; });
}

// A note matches on student and subject, and also on session unless the row has no session field
// or a null one. The first match wins; no match gives an empty string.
QString MinutesDocument::noteOf(int iSitId, int iClsSesMatId) const {
    const dpk::Table& n = m_data.CDSClsNot;
    for (int r = 0; r < n.recordCount(); ++r)
        if (num(n, r, "iSitId") == iSitId && num(n, r, "iClsSesMatId") == iClsSesMatId &&
            (!n.hasField(u"iClsSesId") || !var(n, r, "iClsSesId").isValid() ||
             num(n, r, "iClsSesId") == m_data.Session.iClsSesId))
            return str(n, r, "bNotNota");
    return {};
}

// Returns the first match, or an invalid variant when there is none, which setField later stores
// as null.
QVariant MinutesDocument::absencesOf(int iSitId, int iClsSesMatId) const {
    const dpk::Table& a = m_data.CDSClsAss;
    for (int r = 0; r < a.recordCount(); ++r)
        if (num(a, r, "iSitId") == iSitId && num(a, r, "iClsSesMatId") == iClsSesMatId)
            return var(a, r, "iValId");
    return {};
}

QVariant MinutesDocument::boardAverage(const Student& s) {
    const std::optional<double> avg = classdata::StudentAverage(
        {.iSitId = s.iSitId, .iPstId = s.iPstId, .iClsSesId = m_data.Session.iClsSesId}, m_data.CDSVoti, m_data.Path);
    return avg ? QVariant(*avg) : QVariant();
}

double MinutesDocument::minutesAverage(int iSitId) {
    return MinutesAverage(m_data.CDSVoti, iSitId, m_data.Session.iClsSesId, m_data.Path);
}

// Works on a copy of CDSClsMat so that setting the index leaves the data module's table alone.
// Kept rows are of this session with iCmpScaTass 0, optionally with a positive order, and with a
// subject that `take` accepts. Each component id gets its first description. Ids 5, 7, 5, 9 give
// (5), (7), (9), capped at kGradeColumns entries.
std::vector<std::pair<int, QString>> MinutesDocument::componentMap(const std::function<bool(const ClassSubject&)>& take,
                                                                   const QString& order, bool requireOrder) const {
    dpk::Table rows = m_data.CDSClsMat.emptyCopy();
    rows.appendRowsFrom(m_data.CDSClsMat);
    if (!order.isEmpty())
        rows.setIndexFieldNames(order);
    std::vector<std::pair<int, QString>> map;
    for (int r = 0; r < rows.recordCount() && map.size() < std::size_t(kGradeColumns); ++r) {
        if (num(rows, r, "iClsSesId") != m_data.Session.iClsSesId || num(rows, r, "iCmpScaTass") != 0)
            continue;
        if (requireOrder && num(rows, r, "iMatRmaPstOrdine") <= 0)
            continue;
        const auto s = m_subjects.constFind(num(rows, r, "iClsSesMatId"));
        if (s == m_subjects.constEnd() || !take(*s))
            continue;
        const int cmp = num(rows, r, "iCmpScaId");
        if (std::none_of(map.begin(), map.end(), [&](const auto& p) { return p.first == cmp; }))
            map.emplace_back(cmp, str(rows, r, "sCmpLDesc"));
    }
    return map;
}

// Picks the student's rows for this session and the given iCmpScaTass, sorted stably by (subject
// order, iMatId, iScaId, component order).
std::vector<int> MinutesDocument::aluMatRows(int iSitId, int tass) const {
    const dpk::Table& m = m_data.CDSAluMat;
    std::vector<int> rows;
    for (int r = 0; r < m.recordCount(); ++r)
        if (num(m, r, "iSitId") == iSitId && num(m, r, "iClsSesId") == m_data.Session.iClsSesId &&
            num(m, r, "iCmpScaTass") == tass)
            rows.push_back(r);
    auto key = [&](int r) {
        return std::tuple(num(m, r, "iMatRmaPstOrdine"), num(m, r, "iMatId"), num(m, r, "iScaId"),
                          num(m, r, "iCmpScaOrdine"));
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a) < key(b); });
    return rows;
}

// Each teacher row takes the description of the class subject with its iMatId and the lowest
// iClsSesMatId. Teachers of a subject the class lacks are dropped. Rows are sorted by name and
// numbered 1, 2… in N, which is also the index.
void MinutesDocument::composeTeachers() {
    Teachers = EmptyOutputTable(MeetingKind(), QStringLiteral("DUNListaDoc.xml"));
    struct Row {
        QString name, subject;
    };
    std::vector<Row> rows;
    const dpk::Table& d = m_data.CDSDoc;
    for (int r = 0; r < d.recordCount(); ++r) {
        const int mat = num(d, r, "iMatId");
        const ClassSubject* first = nullptr;
        for (const ClassSubject& s : m_subjects)
            if (s.iMatId == mat && (!first || s.iClsSesMatId < first->iClsSesMatId))
                first = &s;
        if (first)
            rows.push_back({str(d, r, "sDocNome"), first->sMatLDesc});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.name.localeAwareCompare(b.name) < 0; });
    int n = 0;
    for (const Row& r : rows) {
        Teachers.append();
        Teachers.field(u"N").setInt(++n);
        Teachers.field(u"Nome Docente").setString(r.name);
        Teachers.field(u"Materia").setString(r.subject);
        Teachers.post();
    }
    Teachers.mergeChangeLog();
    Teachers.setIndexFieldNames(QStringLiteral("N"));
}

void MinutesDocument::composeSubjects() {
    const std::vector<std::pair<int, QString>> map = workingComponents();
    Components = EmptyOutputTable(MeetingKind(), QStringLiteral("riepmatcmp.cds"));
    // Components always gets kGradeColumns rows named Cmp1 onward. Only the first map.size() rows
    // carry a component id and title.
    for (int i = 0; i < kGradeColumns; ++i) {
        Components.append();
        Components.field(u"Componente").setString(QStringLiteral("Cmp%1").arg(i + 1));
        if (std::size_t(i) < map.size()) {
            Components.field(u"iCmpScaId").setInt(map[std::size_t(i)].first);
            Components.field(u"sCmpScaDesc").setString(map[std::size_t(i)].second);
        }
        Components.post();
    }
    Components.mergeChangeLog();
    Subjects = EmptyOutputTable(MeetingKind(), QStringLiteral("riepmat.cds"));
    const bool term = MeetingKind() == Meeting::Term;
    // One Subjects row per student and subject. Conduct is skipped in both meetings and religion
    // only in the term meeting. Components without a grade are skipped, so a subject with no
    // grades gets no row.
    for (const Student& st : students()) {
        QHash<int, int> rowOf;
        for (int r : aluMatRows(st.iSitId, 0)) {
            const int subject = num(m_data.CDSAluMat, r, "iClsSesMatId");
            const auto s = m_subjects.constFind(subject);
            if (s != m_subjects.constEnd() &&
                (s->kind == SubjectKind::Conduct || (term && s->kind == SubjectKind::Religion)))
                continue;
            const Grade* g = gradeOf(st.iSitId, subject, num(m_data.CDSAluMat, r, "iCmpScaId"));
            if (!g)
                continue;
            if (!rowOf.contains(subject)) {
                Subjects.append();
                Subjects.field(u"iSitId").setInt(st.iSitId);
                Subjects.field(u"Nome Alunno").setString(st.name);
                Subjects.field(u"iClsSesMatId").setInt(subject);
                Subjects.field(u"Materia").setString(str(m_data.CDSAluMat, r, "sMatLDesc"));
                Subjects.field(u"bMatSuff").setBool(true);
                Subjects.post();
                // Stores the new row's 1-based record number: right after the post, recordCount is
                // that number, so the third row appended gives 3 for setRecNo.
                rowOf.insert(subject, Subjects.recordCount());
            }
            Subjects.setRecNo(rowOf.value(subject));
            Subjects.edit();
            const auto col =
                std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == g->iCmpScaId; });
            // The grade goes into column Cmp k, where k is its component's 1-based place in the
            // map. bMatSuff starts true and turns false on any insufficient grade.
            if (col != map.end())
                Subjects.field(QStringLiteral("Cmp%1").arg(col - map.begin() + 1)).setString(g->sValLDesc);
            if (!g->sufficient)
                Subjects.field(u"bMatSuff").setBool(false);
            Subjects.post();
        }
    }
    Subjects.mergeChangeLog();
}

// --- Teachers --------------------------------------------------------------------------------

QString MinutesDocument::MarkAbsent(int row, const QString& substitute) {
    // A blank substitute is refused with a message. A row out of range returns no message and
    // changes nothing.
    if (substitute.trimmed().isEmpty())
        return QStringLiteral("Immettere il nome del sostituto");
    if (row < 0 || row >= Teachers.recordCount())
        return {};
    const QString name = Teachers.stringAt(row, Teachers.requireField(u"Nome Docente"));
    QStringList subjects;
    // Every row of that teacher's name is removed, walking backwards so a removal never shifts
    // rows still to visit. `prepend` keeps the subjects in row order, so rows 2 and 5 holding A
    // and B give "A, B".
    for (int r = Teachers.recordCount() - 1; r >= 0; --r)
        if (Teachers.stringAt(r, Teachers.requireField(u"Nome Docente")) == name) {
            subjects.prepend(Teachers.stringAt(r, Teachers.requireField(u"Materia")));
            Teachers.setRecNo(r + 1);
            Teachers.remove();
        }
    // The selected row's subject first, as the list is read.
    const QString chosen = subjects.isEmpty() ? QString() : subjects.first();
    // One Absent row per teacher: subjects joined by ", " in Materia and by line breaks in
    // Materie, which MarkPresent splits again. The substitute is stored upper-cased.
    Absent.append();
    Absent.field(u"Nome Docente").setString(name);
    Absent.field(u"Materia").setString(subjects.join(QStringLiteral(", ")));
    Absent.field(u"Materie").setString(subjects.join(QLatin1Char('\n')));
    Absent.field(u"Nome Sostituto").setString(substitute.trimmed().toUpper());
    Absent.post();
    Absent.mergeChangeLog();
    (void)chosen;
    RenumberTeachers();
    return {};
}

// Splits Materie on line breaks. A row with no Materie falls back to splitting Materia on ", ".
// Each subject comes back as its own teacher row, numbered after the highest N without
// renumbering, so a highest N of 6 and two subjects give 7 and 8.
void MinutesDocument::MarkPresent(int row) {
    if (row < 0 || row >= Absent.recordCount())
        return;
    Absent.setRecNo(row + 1);
    const QString name = Absent.field(u"Nome Docente").asString();
    QString list = Absent.field(u"Materie").asString();
    const QStringList subjects = list.isEmpty() ? Absent.field(u"Materia").asString().split(QStringLiteral(", "))
                                                : list.split(QLatin1Char('\n'));
    Absent.remove();
    Absent.mergeChangeLog();
    int last = 0;
    for (int r = 0; r < Teachers.recordCount(); ++r)
        last = std::max(last, Teachers.variantAt(r, Teachers.requireField(u"N")).toInt());
    for (const QString& s : subjects) {
        Teachers.append();
        Teachers.field(u"N").setInt(++last);
        Teachers.field(u"Nome Docente").setString(name);
        Teachers.field(u"Materia").setString(s);
        Teachers.post();
    }
    Teachers.mergeChangeLog();
}

// Returns the same message as the add dialog for a blank field. Otherwise both values are stored
// upper-cased, with N one above the highest, or 1 on an empty list.
QString MinutesDocument::AddTeacher(const QString& name, const QString& subject) {
    if (name.trimmed().isEmpty() || subject.trimmed().isEmpty())
        return QStringLiteral("Attenzione! Manca il nome del docente e/o la materia.");
    int last = 0;
    for (int r = 0; r < Teachers.recordCount(); ++r)
        last = std::max(last, Teachers.variantAt(r, Teachers.requireField(u"N")).toInt());
    Teachers.append();
    Teachers.field(u"N").setInt(last + 1);
    Teachers.field(u"Nome Docente").setString(name.trimmed().toUpper());
    Teachers.field(u"Materia").setString(subject.trimmed().toUpper());
    Teachers.post();
    Teachers.mergeChangeLog();
    return {};
}

// `row` is 0-based while record numbers are 1-based, so it becomes recNo row+1. Renumbering
// afterwards closes the gap in N.
void MinutesDocument::RemoveTeacher(int row) {
    if (row < 0 || row >= Teachers.recordCount())
        return;
    Teachers.setRecNo(row + 1);
    Teachers.remove();
    Teachers.mergeChangeLog();
    RenumberTeachers();
}

// Swaps only name and subject; N stays with its place. Returns the row the entry moved to, or
// `row` unchanged when either end is out of range: row 2 with delta -1 gives 1, and row 0 with
// delta -1 stays 0.
int MinutesDocument::MoveTeacher(int row, int delta) {
    const int other = row + delta;
    if (row < 0 || other < 0 || row >= Teachers.recordCount() || other >= Teachers.recordCount())
        return row;
    const int name = Teachers.requireField(u"Nome Docente");
    const int subject = Teachers.requireField(u"Materia");
    const QString n1 = Teachers.stringAt(row, name), s1 = Teachers.stringAt(row, subject);
    const QString n2 = Teachers.stringAt(other, name), s2 = Teachers.stringAt(other, subject);
    Teachers.setRecNo(row + 1);
    Teachers.edit();
    Teachers.field(name).setString(n2);
    Teachers.field(subject).setString(s2);
    Teachers.post();
    Teachers.setRecNo(other + 1);
    Teachers.edit();
    Teachers.field(name).setString(n1);
    Teachers.field(subject).setString(s1);
    Teachers.post();
    Teachers.mergeChangeLog();
    return other;
}

// Sets N to 1…n in the order the table is walked.
void MinutesDocument::RenumberTeachers() {
    int n = 0;
    for (Teachers.first(); !Teachers.eof(); Teachers.next()) {
        Teachers.edit();
        Teachers.field(u"N").setInt(++n);
        Teachers.post();
    }
    Teachers.mergeChangeLog();
}

// Does nothing when the notes file is absent. Each note is appended to Andamento as "subject:"
// plus the text, with a line break first unless the text is empty or already ends in one. An
// unknown subject id gives an empty subject name.
void MinutesDocument::ImportClassNotes() {
    const QString file = classdata::workFilePath(m_data.Path, QStringLiteral("Cno_ClassiNoteOre.xml"));
    if (!QFileInfo::exists(file))
        return;
    dpk::Table notes;
    notes.loadFromFile(file);
    for (int r = 0; r < notes.recordCount(); ++r) {
        const QString subject = m_subjects.value(num(notes, r, "iClsSesMatId")).sMatLDesc;
        if (!Andamento.isEmpty() && !Andamento.endsWith(QLatin1Char('\n')))
            Andamento += QLatin1Char('\n');
        Andamento += subject + QStringLiteral(":\n") + str(notes, r, "bCnoNota");
    }
}

// --- Work groups -----------------------------------------------------------------------------

dpk::Table MinutesDocument::SubjectRowsOf(const QVariant& iSitId) const {
    // The student's subject rows, ordered by Materia, for the subject dialog.
    dpk::Table rows = RowsOf(Subjects, QStringLiteral("iSitId"), iSitId);
    rows.setIndexFieldNames(QStringLiteral("Materia"));
    return rows;
}

// Matches on (iSitId, iClsSesMatId) and skips rows with no match. An invalid Gruppo clears the
// group.
void MinutesDocument::SetGroups(const dpk::Table& rows) {
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QVariant sit = var(rows, r, "iSitId");
        const QVariant subject = var(rows, r, "iClsSesMatId");
        if (Subjects.locate(QStringLiteral("iSitId;iClsSesMatId"), {sit, subject})) {
            Subjects.edit();
            setField(Subjects, QStringLiteral("Gruppo"), var(rows, r, "Gruppo"));
            Subjects.post();
        }
    }
    Subjects.mergeChangeLog();
}

// A null group reads as 0, so only a group within [1, MaxGroup()] counts.
bool MinutesDocument::HasGroup(int iSitId) const {
    for (int r = 0; r < Subjects.recordCount(); ++r)
        if (num(Subjects, r, "iSitId") == iSitId) {
            const int g = num(Subjects, r, "Gruppo");
            if (g >= 1 && g <= MaxGroup())
                return true;
        }
    return false;
}

// Empty text is accepted as "no group". Surrounding spaces are ignored, so " 2 " passes, while "x"
// or "0" gets the range message.
QString MinutesDocument::GroupProblem(const QString& value) const {
    if (value.trimmed().isEmpty())
        return {};
    bool ok = false;
    const int g = value.trimmed().toInt(&ok);
    if (ok && g >= 1 && g <= MaxGroup())
        return {};
    return QStringLiteral("Valore del gruppo non corretto. Deve essere compreso nell'intervallo [1,%1]")
        .arg(MaxGroup());
}

// --- Files -----------------------------------------------------------------------------------

void MinutesDocument::addVotes(dpk::Table& t, int iSitId, const QString& name, bool unanimous, const QVariant& favour,
                               const QVariant& against) {
    // Appends one voting row for a student. For a unanimous decision the two counts are left
    // unset.
    t.append();
    t.field(u"iSitId").setInt(iSitId);
    t.field(u"Nome Alunno").setString(name);
    t.field(u"Unanimita").setBool(unanimous);
    // The counts of a unanimous decision are never printed.
    if (!unanimous) {
        setField(t, QStringLiteral("Favorevoli"), favour);
        setField(t, QStringLiteral("Contrari"), against);
    }
    t.post();
}

void MinutesDocument::writeCommonFiles(FileSet& files, const std::vector<std::pair<int, QString>>& printMap) {
    // Working files; the summary stays on the row the user is on.
    {
        // TableGuard keeps Summary's position. Every letter is trimmed and upper-cased before the
        // copy, so " a " is saved as "A".
        const dpk::TableGuard keep(Summary);
        for (Summary.first(); !Summary.eof(); Summary.next()) {
            Summary.edit();
            Summary.field(u"L").setString(Summary.field(u"L").asString().trimmed().toUpper());
            Summary.post();
        }
        Summary.mergeChangeLog();
    }
    // The working files are the ones loadStored reads back, so the next Load finds the same
    // teachers, absences, marks and groups.
    files.Add(QStringLiteral("DUNListaDoc.xml")).appendRowsFrom(Teachers);
    files.Add(QStringLiteral("DUNListaDocAss.xml")).appendRowsFrom(Absent);
    files.Add(QStringLiteral("DUNAluRiep.xml")).appendRowsFrom(Summary);
    files.Add(QStringLiteral("riepmat.cds")).appendRowsFrom(Subjects);
    files.Add(QStringLiteral("riepmatcmp.cds")).appendRowsFrom(Components);
    // The date is written as three number strings, and the times as "hh.mm", the form loadStored
    // parses.
    dpk::Table& gen = files.Add(QStringLiteral("datigen.cds"));
    gen.append();
    gen.field(u"Giorno").setString(QString::number(General.date.day()));
    gen.field(u"Mese").setString(QString::number(General.date.month()));
    gen.field(u"Anno").setString(QString::number(General.date.year()));
    gen.field(u"AnnoScol").setString(m_data.Session.sAnnoScol);
    gen.field(u"Ora").setString(General.start.toString(QStringLiteral("hh.mm")));
    gen.field(u"OraFine").setString(General.end.toString(QStringLiteral("hh.mm")));
    gen.field(u"Classe").setString(m_data.Session.sClsDesc);
    gen.field(u"Coordinatore").setString(General.coordinator);
    gen.field(u"Verbalizzante").setString(General.secretary);
    gen.field(u"Presiede").setString(General.chair);
    gen.field(u"NVerbale").setString(General.number);
    gen.post();
    dpk::Table& texts = files.Add(QStringLiteral("andamento.xml"));
    // The texts file gets a row only when some text is set, and loadStored reads only a non-empty
    // table.
    if (!Andamento.isEmpty() || !Campo1.isEmpty() || !Campo2.isEmpty()) {
        texts.append();
        texts.field(u"Andamento").setString(Andamento);
        texts.field(u"Campo1").setString(Campo1);
        texts.field(u"Campo2").setString(Campo2);
        texts.post();
    }
    // Teachers.
    files.Add(QStringLiteral("doc.cds")).appendRowsFrom(Teachers);
    // The "../" prefix makes Save write this file into the class work folder instead of the
    // minutes folder.
    dpk::Table ordered = classdata::emptyWorkTable(QString::fromLatin1(kOrderedTeachersFile));
    ordered.appendRowsFrom(Teachers);
    files.Add(QStringLiteral("../") + QString::fromLatin1(kOrderedTeachersFile), std::move(ordered));
    files.Add(QStringLiteral("docass.cds")).appendRowsFrom(Absent);
    // Component titles.
    dpk::Table& titles = files.Add(QStringLiteral("MatCmp.cds"));
    titles.append();
    for (std::size_t i = 0; i < printMap.size(); ++i)
        titles.field(QStringLiteral("Cmp%1Desc").arg(i + 1)).setString(printMap[i].second);
    titles.post();
    // Taxonomy components.
    dpk::Table& tass = files.Add(QStringLiteral("tassonomie.cds"));
    QList<int> seen;
    const dpk::Table& cm = m_data.CDSClsMat;
    // Taxonomy components (iCmpScaTass 1) of this session, except those of conduct subjects and
    // those whose weight is 999, 888 or 777. Each component is listed once. A component with no
    // weight reads as 0 and is kept.
    for (int r = 0; r < cm.recordCount(); ++r) {
        if (num(cm, r, "iClsSesId") != m_data.Session.iClsSesId || num(cm, r, "iCmpScaTass") != 1)
            continue;
        if (m_subjects.value(num(cm, r, "iClsSesMatId")).kind == SubjectKind::Conduct)
            continue;
        const int cmp = num(cm, r, "iCmpScaId");
        const int weight = m_weights.lookup(QStringLiteral("iCmpScaId"), {cmp}, QStringLiteral("iCmpPeso")).toInt();
        if (weight == 999 || weight == 888 || weight == 777 || seen.contains(cmp))
            continue;
        seen << cmp;
        tass.append();
        tass.field(u"iCmpScaId").setInt(cmp);
        tass.field(u"sCmpScaDesc").setString(str(cm, r, "sCmpLDesc"));
        tass.post();
    }
    // Registered empty here so later write steps can Find these tables and fill them.
    files.Add(QStringLiteral("AluTass.cds"));
    files.Add(QStringLiteral("Materie.cds"));
    files.Add(QStringLiteral("AluGdz.cds"));
    files.Add(QStringLiteral("AluLet.cds"));
    // Groups.
    for (int g = 1; g <= MaxGroup(); ++g) {
        dpk::Table& t = files.Add(QStringLiteral("gruppo%1.cds").arg(g));
        for (int r = 0; r < Subjects.recordCount(); ++r)
            if (num(Subjects, r, "Gruppo") == g) {
                t.append();
                t.field(u"Nome Alunno").setString(str(Subjects, r, "Nome Alunno"));
                t.field(u"Materia").setString(str(Subjects, r, "Materia"));
                t.post();
            }
    }
    // The remedial join, as the window loaded it.
    dpk::Table rec = m_data.CdsRecuperi.emptyCopy();
    rec.appendRowsFrom(m_data.CdsRecuperi);
    files.Add(QStringLiteral("Recuperi.cds"), std::move(rec));
}

// Needs Materie.cds and AluTass.cds already in `files`. Each taxonomy row of the student with a
// matching CDSClsTas value adds one AluTass row. The first match of each subject also adds a
// Materie.cds row carrying its absences.
void MinutesDocument::writeTaxonomies(FileSet& files, const Student& s) {
    dpk::Table& subjectsOut = *files.Find(QStringLiteral("Materie.cds"));
    dpk::Table& values = *files.Find(QStringLiteral("AluTass.cds"));
    const dpk::Table& m = m_data.CDSAluMat;
    const dpk::Table& tas = m_data.CDSClsTas;
    QList<int> listed;
    for (int r : aluMatRows(s.iSitId, 1)) {
        const int subject = num(m, r, "iClsSesMatId");
        const int cmp = num(m, r, "iCmpScaId");
        int found = -1;
        for (int t = 0; t < tas.recordCount() && found < 0; ++t)
            if (num(tas, t, "iSitId") == s.iSitId && num(tas, t, "iClsSesMatId") == subject &&
                num(tas, t, "iCmpScaId") == cmp && num(tas, t, "iClsSesId") == m_data.Session.iClsSesId)
                found = t;
        if (found < 0)
            continue;
        if (!listed.contains(subject)) {
            listed << subject;
            subjectsOut.append();
            subjectsOut.field(u"iSitId").setInt(s.iSitId);
            subjectsOut.field(u"iMatId").setInt(num(m, r, "iMatId"));
            subjectsOut.field(u"iClsSesMatId").setInt(subject);
            subjectsOut.field(u"sMatLDesc").setString(str(m, r, "sMatLDesc"));
            subjectsOut.field(u"sMatSDesc").setString(str(m, r, "sMatSDesc"));
            setField(subjectsOut, QStringLiteral("Assenze"), absencesOf(s.iSitId, subject));
            subjectsOut.post();
        }
        values.append();
        values.field(u"iSitId").setInt(s.iSitId);
        values.field(u"iClsSesMatId").setInt(subject);
        values.field(u"iCmpScaId").setInt(cmp);
        values.field(u"sValSDesc").setString(str(tas, found, "sValSDesc"));
        values.field(u"sValLDesc").setString(str(tas, found, "sValLDesc"));
        values.post();
    }
}

// Copies the judgement text of each of the student's rows in this session; AluGdz.cds must already
// be in `files`.
void MinutesDocument::writeJudgements(FileSet& files, const Student& s) {
    dpk::Table& out = *files.Find(QStringLiteral("AluGdz.cds"));
    const dpk::Table& g = m_data.CDSClsGdz;
    for (int r = 0; r < g.recordCount(); ++r)
        if (num(g, r, "iSitId") == s.iSitId && num(g, r, "iClsSesId") == m_data.Session.iClsSesId) {
            out.append();
            out.field(u"iSitId").setInt(s.iSitId);
            out.field(u"Giudizio").setString(str(g, r, "bGdzGiudizio"));
            out.post();
        }
}

// Needs AluVot.cds and AluNote.cds already in `files`. Builds rows like composeSubjects, but
// filters with `take`: a subject missing from the class list is still written. Each subject gets
// at most one note row, with the subject code added when `codes` is set.
void MinutesDocument::writeGradeRows(FileSet& files, const Student& s, const std::vector<std::pair<int, QString>>& map,
                                     const std::function<bool(const ClassSubject&)>& take, bool codes) {
    dpk::Table& votes = *files.Find(QStringLiteral("AluVot.cds"));
    dpk::Table& notes = *files.Find(QStringLiteral("AluNote.cds"));
    QHash<int, int> rowOf;
    QList<int> noted;
    const dpk::Table& m = m_data.CDSAluMat;
    for (int r : aluMatRows(s.iSitId, 0)) {
        const int subject = num(m, r, "iClsSesMatId");
        const ClassSubject cs = m_subjects.value(subject);
        if (m_subjects.contains(subject) && !take(cs))
            continue;
        const Grade* g = gradeOf(s.iSitId, subject, num(m, r, "iCmpScaId"));
        if (!g)
            continue;
        if (!rowOf.contains(subject)) {
            votes.append();
            votes.field(u"iSitId").setInt(s.iSitId);
            votes.field(u"iClsSesMatId").setInt(subject);
            votes.field(u"iMatId").setInt(num(m, r, "iMatId"));
            votes.field(u"Materia").setString(str(m, r, "sMatLDesc"));
            votes.field(u"bMatSuff").setBool(true);
            setField(votes, QStringLiteral("Assenze"), absencesOf(s.iSitId, subject));
            votes.post();
            rowOf.insert(subject, votes.recordCount());
        }
        votes.setRecNo(rowOf.value(subject));
        votes.edit();
        const auto col = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == g->iCmpScaId; });
        if (col != map.end())
            votes.field(QStringLiteral("Cmp%1").arg(col - map.begin() + 1)).setString(g->sValLDesc);
        if (!g->sufficient)
            votes.field(u"bMatSuff").setBool(false);
        votes.post();
        const QString note = noteOf(s.iSitId, subject);
        if (!note.isEmpty() && !noted.contains(subject)) {
            noted << subject;
            notes.append();
            notes.field(u"iSitId").setInt(s.iSitId);
            notes.field(u"iClsSesMatId").setInt(subject);
            notes.field(u"Materia").setString(str(m, r, "sMatLDesc"));
            notes.field(u"Nota").setString(note);
            if (codes)
                notes.field(u"CodiceIS").setString(cs.sMatCodCorvex);
            notes.post();
        }
    }
}

// Merges each table's change log so no table carries pending changes into saveToBytes.
FileSet MinutesDocument::ComposeFiles() {
    FileSet files(MeetingKind());
    writeReportFiles(files);
    for (auto& [name, table] : files.Files())
        table.mergeChangeLog();
    return files;
}

// Every file is turned into bytes before anything is written, and writeFilesTogether gets the
// whole list at once. `m_stored` is set only after that write returns. A files::MessageError from
// this block is thrown again as a WriteError headed by the failure line.
void MinutesDocument::Save() {
    const QString failed = QStringLiteral("Il verbale non è stato salvato.");
    if (!m_loaded)
        throw files::WriteError(failed + QStringLiteral("\r\rI dati della classe non sono stati caricati."));
    try {
        const QString folder = Folder();
        if (!QDir().mkpath(folder))
            throw files::WriteError(QStringLiteral("Impossibile creare la cartella \"%1\"").arg(folder));
        FileSet set = ComposeFiles();
        QList<files::FileContent> out;
        for (const auto& [name, table] : set.Files()) {
            // A name starting with "../" goes to the class data path; any other name goes into the
            // minutes folder. The save format is chosen from the file name.
            const QString path = name.startsWith(QLatin1String("../"))
                                     ? classdata::workFilePath(m_data.Path, name.mid(3))
                                     : classdata::workFilePath(folder, name);
            out.append({path, table.saveToBytes(dpk::formForFileName(name))});
        }
        files::writeFilesTogether(out);
        m_stored = true;
    } catch (const files::MessageError& e) {
        throw files::WriteError(failed + QStringLiteral("\r\r") + e.message());
    }
}

} // namespace minutes

#include "gev/minutes/finalminutes.h"
#include "gev/minutes/termminutes.h"

namespace minutes {

// A data module of the final meeting's type gets FinalMinutes; any other gets TermMinutes.
std::unique_ptr<MinutesDocument> MakeMinutes(TdmgevVrbDs& data) {
    if (auto* fin = dynamic_cast<TdmgevVrbFinDs*>(&data))
        return std::make_unique<FinalMinutes>(*fin);
    return std::make_unique<TermMinutes>(data);
}

} // namespace minutes
