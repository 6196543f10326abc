/*
 * Reads the class session's tables from the work folder into the plain structures the remedial
 * windows use. These cover the lookup lists, the class grid of students by plan subject with
 * grades and current records, proposed records built from grades or taxonomy values, and the
 * import of outcomes into a RecStore. Each reader loads a file and walks it row by row. Missing
 * columns read as 0, empty text or nullopt. Every proposal passes through OneRecordPerSubject,
 * which keeps one record per student and subject and prefers the lightest weight.
 */
#include "gev/remedial/remedialdata.h"

#include "gev/classdata/workfolder.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace remedial {

namespace {

// Unlike taxValues with ClsTas.xml, this does not check first that the file exists.
dpk::Table load(const QString& folder, const QString& name) {
    dpk::Table t;
    t.loadFromFile(classdata::workFilePath(folder, name));
    return t;
}

int intOf(const dpk::Table& t, QStringView field) {
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : int(t.field(i).asInt());
}

std::optional<int> optionalInt(const dpk::Table& t, QStringView field) {
    const int i = t.fieldIndex(field);
    if (i < 0 || t.field(i).isNull())
        return std::nullopt;
    return int(t.field(i).asInt());
}

QString textOf(const dpk::Table& t, QStringView field) {
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : t.field(i).asString();
}

bool religionOrConduct(const QString& code) {
    // The match ignores case and surrounding spaces. Such subjects are hidden in the class grid
    // and left out of proposals and outcome columns.
    const QString upper = code.trimmed().toUpper();
    return upper == QLatin1String("RELIGIONE") || upper == QLatin1String("CONDOTTA");
}

// A row of the session, when the table says which session it belongs to.
bool ofSession(const dpk::Table& t, int iClsSesId) {
    // A table without iClsSesId counts every row as the session's.
    return !t.hasField(u"iClsSesId") || intOf(t, u"iClsSesId") == iClsSesId;
}

struct ClassSubject {
    int iMatId = 0;
    int iMatRmaId = 0;
    QString sMatSDesc;
    bool religionOrConduct = false;
};

// The session's class subjects by iClsSesMatId.
QHash<int, ClassSubject> classSubjects(const QString& folder, int iClsSesId) {
    QHash<int, ClassSubject> out;
    dpk::Table t = load(folder, QStringLiteral("ClsMat.xml"));
    for (t.first(); !t.eof(); t.next()) {
        if (!ofSession(t, iClsSesId))
            continue;
        const int id = intOf(t, u"iClsSesMatId");
        // The first row of a class subject id wins; later rows with the same id are ignored.
        if (!out.contains(id))
            out.insert(id, {intOf(t, u"iMatId"), intOf(t, u"iMatRmaId"), textOf(t, u"sMatSDesc"),
                            religionOrConduct(textOf(t, u"sMatCodCorvex"))});
    }
    return out;
}

// The study-plan subjects in the order iMatRMaPstOrdine;iMatRMaId (when the file has the
// order), each iMatRmaId once, with the plans that have it.
struct PlanSubject {
    int iMatRmaId = 0;
    QSet<int> plans;
};
// Example: with the order column, rows (order 2, subject 7, plan 1), (order 1, subject 3, plan 1)
// and (order 2, subject 7, plan 2) give subject 3 with plans {1}, then subject 7 with plans {1,
// 2}.
QList<PlanSubject> planSubjects(const QString& folder) {
    dpk::Table plan = load(folder, QStringLiteral("MatRmaPst.xml"));
    if (plan.hasField(u"iMatRMaPstOrdine"))
        plan.setIndexFieldNames(QStringLiteral("iMatRMaPstOrdine;iMatRMaId"));
    QList<PlanSubject> out;
    QHash<int, qsizetype> at;
    for (plan.first(); !plan.eof(); plan.next()) {
        const int id = intOf(plan, u"iMatRMaId");
        if (!at.contains(id)) {
            // `at` records each subject's position in `out`, so later rows of the same subject
            // only add their plan.
            at.insert(id, out.size());
            out.append(PlanSubject{id, {}});
        }
        out[at.value(id)].plans.insert(intOf(plan, u"iPstId"));
    }
    return out;
}

// Maps each student to a final state through the student's final position. Students whose position
// is null are absent, and a position unknown to Esi_Esito.xml gives 0.
QHash<int, int> finalOutcomes(const QString& folder) {
    QHash<int, int> stateOfPosition;
    dpk::Table esi = load(folder, QStringLiteral("Esi_Esito.xml"));
    for (esi.first(); !esi.eof(); esi.next())
        stateOfPosition.insert(intOf(esi, u"iPosFinId"), intOf(esi, u"iStaFinId"));
    QHash<int, int> out;
    dpk::Table fin = load(folder, QStringLiteral("ClsFin.xml"));
    for (fin.first(); !fin.eof(); fin.next())
        if (!fin.field(u"iPosFinId").isNull())
            out.insert(intOf(fin, u"iSitId"), stateOfPosition.value(intOf(fin, u"iPosFinId"), 0));
    return out;
}

// The state that BuildClassGrid tags with [S], and that ProposeRecords requires once iSfiId is
// above 1.
constexpr int kStaFinSuspended = 11;

} // namespace

SessionInfo ReadSessionInfo(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("ClsSes.xml"));
    // Only the first row is used. An empty file is an error because every other reader depends on
    // the session ids.
    if (t.isEmpty())
        throw dpk::Error(QStringLiteral("%1: nessuna sessione").arg(t.fileName()));
    t.first();
    return {intOf(t, u"iClsSesId"), intOf(t, u"iSfiId"), intOf(t, u"iAnsFreDwgId")};
}

QList<Phase> ReadPhases(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("FasiRec.xml"));
    QList<Phase> out;
    for (t.first(); !t.eof(); t.next())
        out.append({intOf(t, u"iAnsFreDwgId"), textOf(t, u"sFreSDesc")});
    return out;
}

QList<RecType> ReadTypes(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("TipoRec.xml"));
    QList<RecType> out;
    for (t.first(); !t.eof(); t.next())
        out.append({intOf(t, u"iTreId"), textOf(t, u"sTreLDesc"), optionalInt(t, u"iTrePeso")});
    return out;
}

QList<Outcome> ReadOutcomes(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("EsitoRec.xml"));
    QList<Outcome> out;
    for (t.first(); !t.eof(); t.next())
        out.append({intOf(t, u"iEreId"), textOf(t, u"sEreLDesc"), optionalInt(t, u"iPesoRec")});
    return out;
}

QList<TestKind> ReadTests(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("ProvaRec.xml"));
    QList<TestKind> out;
    for (t.first(); !t.eof(); t.next())
        out.append({intOf(t, u"iPvrId"), textOf(t, u"sPvrLDesc")});
    return out;
}

QList<Student> ReadStudents(const QString& folder) {
    dpk::Table t = load(folder, QStringLiteral("ClsAlu.xml"));
    QList<Student> out;
    // Only rows with a positive register position are kept, so rows with position 0 or without the
    // column are left out everywhere ReadStudents is used.
    for (t.first(); !t.eof(); t.next())
        if (intOf(t, u"iSitPosReg") > 0)
            out.append({intOf(t, u"iSitId"), intOf(t, u"iSitPosReg"), intOf(t, u"iPstId"), textOf(t, u"sAnaCognome"),
                        textOf(t, u"sAnaNome")});
    return out;
}

QList<Phase> SessionPhases(const QList<Phase>& all, int sessionPhase) {
    // A phase of 0 or less is taken as no phase, and every phase is returned.
    if (sessionPhase <= 0)
        return all;
    QList<Phase> out;
    for (const Phase& p : all)
        if (p.iAnsFreDwgId == sessionPhase)
            out.append(p);
    return out;
}

// --- Digits and colours --------------------------------------------------------------------

std::optional<int> DigitOfKey(int key, bool keypad) {
    Q_UNUSED(keypad) // the top row counts too: laptops have no keypad
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

const RecType* TypeOfDigit(const QList<RecType>& types, int digit) {
    // The first type in file order whose weight equals the digit; types without a weight never
    // match.
    for (const RecType& t : types)
        if (t.iTrePeso && *t.iTrePeso == digit)
            return &t;
    return nullptr;
}

QColor TypeColour(std::optional<int> weight) {
    // An unset optional compares unequal to every int, so an unset weight falls through to silver.
    if (weight == 0)
        return QColor(Qt::yellow);
    if (weight == 1)
        return QColor(Qt::cyan); // aqua
    if (weight == 9)
        return QColor(Qt::magenta);  // fuchsia
    return QColor(0xc0, 0xc0, 0xc0); // silver
}

QColor OutcomeColour(std::optional<int> weight) {
    // Weights from 2 up are yellow.
    if (!weight || *weight < 0)
        return QColor(0xc0, 0xc0, 0xc0);
    if (*weight == 0)
        return QColor(Qt::red);
    if (*weight == 1)
        return QColor(Qt::green);
    return QColor(Qt::yellow);
}

// --- Class grid ----------------------------------------------------------------------------

void RefreshCell(GridCell& cell, const RecKey& key, const RecStore& store, const QList<RecType>& types) {
    // The cell is reset first, so a cell whose record has been deleted shows as empty.
    cell.iRecId = 0;
    cell.iTreId.reset();
    cell.weight.reset();
    const RecRecord* r = store.Find(key);
    if (!r)
        return;
    cell.iRecId = r->iRecId;
    cell.iTreId = r->iTreId;
    // The weight comes from the type matching the record's iTreId. If several types match, the
    // last one wins; if none does, the weight stays unset.
    for (const RecType& t : types)
        if (r->iTreId && t.iTreId == *r->iTreId)
            cell.weight = t.iTrePeso;
}

ClassGrid BuildClassGrid(const QString& folder, const SessionInfo& session, int phase, bool proposals,
                         const RecStore& store) {
    ClassGrid g;
    const QHash<int, ClassSubject> subjects = classSubjects(folder, session.iClsSesId);
    QHash<int, QList<int>> byRma; // iMatRmaId → the session's class subjects
    for (auto it = subjects.cbegin(); it != subjects.cend(); ++it)
        byRma[it->iMatRmaId].append(it.key());
    const QList<PlanSubject> plan = planSubjects(folder);
    for (const PlanSubject& p : plan) {
        GridSubject s;
        s.iMatRmaId = p.iMatRmaId;
        s.classSubjects = byRma.value(p.iMatRmaId);
        // After sorting, the lowest class subject id supplies iMatId and the description. A plan
        // subject with no class subject in this session is hidden.
        std::sort(s.classSubjects.begin(), s.classSubjects.end());
        if (!s.classSubjects.isEmpty()) {
            const ClassSubject& c = subjects[s.classSubjects.first()];
            s.iMatId = c.iMatId;
            s.sMatSDesc = c.sMatSDesc;
            s.hidden = c.religionOrConduct;
        } else {
            s.hidden = true;
        }
        g.subjects.append(s);
    }
    const QList<RecType> types = ReadTypes(folder);
    // Final states are read only when iSfiId is above 1, so the first session shows no tags.
    const QHash<int, int> outcomes = session.iSfiId > 1 ? finalOutcomes(folder) : QHash<int, int>{};
    g.students = ReadStudents(folder);

    // The grades of each (student, class subject).
    QHash<QPair<int, int>, QStringList> grades;
    dpk::Table values = load(folder, proposals ? QStringLiteral("ClsVtp.xml") : QStringLiteral("ClsVot.xml"));
    for (values.first(); !values.eof(); values.next())
        if (ofSession(values, session.iClsSesId))
            grades[{intOf(values, u"iSitId"), intOf(values, u"iClsSesMatId")}].append(textOf(values, u"sValSDesc"));

    for (const Student& st : std::as_const(g.students)) {
        QString tag;
        switch (outcomes.value(st.iSitId, 0)) {
        // Example: register number 4 with state kStaFinSuspended gives "4)  [S] " followed by
        // Name().
        case 1: tag = QStringLiteral(" [A] "); break;
        case 2: tag = QStringLiteral(" [N] "); break;
        case kStaFinSuspended: tag = QStringLiteral(" [S] "); break;
        default: break;
        }
        g.names.append(QString::number(st.iSitPosReg) + QStringLiteral(") ") + tag + st.Name());
        QList<GridCell> row;
        for (qsizetype i = 0; i < plan.size(); ++i) {
            GridCell cell;
            const GridSubject& s = g.subjects[i];
            // A cell is taken only when the student's plan includes the subject and the session
            // has a class subject for it. Other cells keep no text and no record.
            cell.taken = plan[i].plans.contains(st.iPstId) && !s.classSubjects.isEmpty();
            if (cell.taken) {
                // The record key uses the iMatId of the lowest class subject together with the
                // phase passed in.
                RefreshCell(cell, {st.iSitId, s.iMatId, phase}, store, types);
                QStringList texts;
                // The grades of every class subject in the group are joined with three spaces.
                for (int c : s.classSubjects)
                    texts += grades.value({st.iSitId, c});
                cell.text = texts.join(QStringLiteral("   "));
            }
            row.append(cell);
        }
        g.cells.append(row);
    }
    return g;
}

// --- Proposal and conversion ---------------------------------------------------------------

QList<RecRecord> OneRecordPerSubject(const QList<Candidate>& candidates, const QDate& today) {
    QList<RecRecord> out;
    QHash<QPair<int, int>, qsizetype> at;
    QHash<QPair<int, int>, std::optional<int>> weightAt;
    // A set weight beats an unset one, and a lower weight beats a higher one. Two unset weights
    // never replace each other.
    auto lighter = [](std::optional<int> a, std::optional<int> b) { return a && (!b || *a < *b); };
    for (const Candidate& c : candidates) {
        const QPair<int, int> key{c.iSitId, c.iMatId};
        RecRecord r;
        r.iTreId = c.iTreId;
        r.iMatId = c.iMatId;
        r.iSitId = c.iSitId;
        // Each record gets today as its assignment date and no outcome, test or number; the phase
        // stays 0 unless the caller sets it.
        r.dRecAttr = today;
        if (!at.contains(key)) {
            at.insert(key, out.size());
            weightAt.insert(key, c.weight);
            out.append(r);
        } else if (lighter(c.weight, weightAt.value(key))) {
            weightAt.insert(key, c.weight);
            out[at.value(key)] = r;
        }
    }
    return out;
}

QList<RecRecord> ProposeRecords(const QString& folder, const SessionInfo& session, bool proposals, const QDate& today) {
    const QHash<int, ClassSubject> subjects = classSubjects(folder, session.iClsSesId);
    const QHash<int, int> outcomes = finalOutcomes(folder);
    QSet<int> listed;
    for (const Student& st : ReadStudents(folder))
        listed.insert(st.iSitId);
    // Level → remedial type and weight.
    dpk::Table levels = load(folder, QStringLiteral("LivVtp.xml"));
    QHash<int, std::pair<std::optional<int>, std::optional<int>>> typeOfLevel;
    // The level column of LivVtp.xml depends on `proposals`; the first row of each level wins.
    const QStringView levelField = proposals ? u"iValId" : u"iScaLivId";
    for (levels.first(); !levels.eof(); levels.next()) {
        const int level = intOf(levels, levelField);
        if (!typeOfLevel.contains(level))
            typeOfLevel.insert(level, {optionalInt(levels, u"iTreId"), optionalInt(levels, u"iTrePeso")});
    }
    QList<Candidate> candidates;
    dpk::Table values = load(folder, proposals ? QStringLiteral("ClsVtp.xml") : QStringLiteral("ClsVot.xml"));
    for (values.first(); !values.eof(); values.next()) {
        // Rows of other sessions and rows whose bValSuff is nonzero give no candidate.
        if (!ofSession(values, session.iClsSesId) || values.field(u"bValSuff").asInt() != 0)
            continue;
        const int sit = intOf(values, u"iSitId");
        if (!listed.contains(sit))
            continue;
        // After the first session, only students in state kStaFinSuspended get records.
        if (session.iSfiId > 1 && outcomes.value(sit, 0) != kStaFinSuspended)
            continue;
        const auto subject = subjects.constFind(intOf(values, u"iClsSesMatId"));
        if (subject == subjects.cend() || subject->religionOrConduct)
            continue;
        // The grade's iValId selects the level; a level with no remedial type gives no candidate.
        const auto type = typeOfLevel.value(intOf(values, u"iValId"));
        if (!type.first)
            continue;
        candidates.append({sit, subject->iMatId, *type.first, type.second});
    }
    return OneRecordPerSubject(candidates, today);
}

namespace {

// The session's taxonomy values of the components of `weight`, with their subject.
struct TaxValue {
    int iSitId = 0;
    int iMatId = 0;
    double value = 0;
};
QList<TaxValue> taxValues(const QString& folder, const SessionInfo& session, int weight, const QString& missing) {
    const QString file = classdata::workFilePath(folder, QStringLiteral("ClsTas.xml"));
    // A missing ClsTas.xml is reported with the caller's own message.
    if (!QFileInfo::exists(file))
        throw dpk::Error(missing);
    QSet<int> components;
    dpk::Table cmp = load(folder, QStringLiteral("CmpSca.xml"));
    for (cmp.first(); !cmp.eof(); cmp.next())
        if (intOf(cmp, u"iCmpPeso") == weight)
            components.insert(intOf(cmp, u"iCmpScaId"));
    const QHash<int, ClassSubject> subjects = classSubjects(folder, session.iClsSesId);
    QSet<int> listed;
    for (const Student& st : ReadStudents(folder))
        listed.insert(st.iSitId);
    QList<TaxValue> out;
    dpk::Table tas;
    tas.loadFromFile(file);
    for (tas.first(); !tas.eof(); tas.next()) {
        if (!ofSession(tas, session.iClsSesId) || !components.contains(intOf(tas, u"iCmpScaId")))
            continue;
        // Null values and students not in ReadStudents are skipped.
        if (tas.field(u"iValDato").isNull() || !listed.contains(intOf(tas, u"iSitId")))
            continue;
        const auto subject = subjects.constFind(intOf(tas, u"iClsSesMatId"));
        if (subject == subjects.cend())
            continue;
        out.append({intOf(tas, u"iSitId"), subject->iMatId, tas.field(u"iValDato").asFloat()});
    }
    return out;
}

std::optional<int> wholeNumber(double v) {
    // Example: 3.0 gives 3, and 2.5 gives nullopt.
    if (std::floor(v) != v)
        return std::nullopt;
    return int(v);
}

} // namespace

Conversion ConvertTaxonomies(const QString& folder, const SessionInfo& session, const QList<RecType>& types,
                             const QDate& today) {
    Conversion c;
    QList<Candidate> candidates;
    const QList<TaxValue> values =
        taxValues(folder, session, 999,
                  QStringLiteral("Non sono presenti tassonomie per la classe attuale. Impossibile continuare."));
    for (const TaxValue& v : values) {
        const std::optional<int> digit = wholeNumber(v.value);
        const RecType* type = digit ? TypeOfDigit(types, *digit) : nullptr;
        // A value that is not whole, or whose digit matches no type weight, is counted in skipped.
        if (!type) {
            ++c.skipped;
            continue;
        }
        candidates.append({v.iSitId, v.iMatId, type->iTreId, type->iTrePeso});
    }
    c.records = OneRecordPerSubject(candidates, today);
    return c;
}

QList<OutcomeValue> ReadOutcomeValues(const QString& folder, const SessionInfo& session, int phase) {
    QList<OutcomeValue> out;
    const QList<TaxValue> values =
        taxValues(folder, session, 888, QStringLiteral("Tassonomie non presenti. Impossibile importare."));
    for (const TaxValue& v : values) {
        const std::optional<int> whole = wholeNumber(v.value);
        // A value that is not whole becomes -1, so it matches only an outcome whose iPesoRec is
        // -1.
        out.append({{v.iSitId, v.iMatId, phase}, whole.value_or(-1)});
    }
    return out;
}

OutcomeImport ImportOutcomes(RecStore& store, const QList<OutcomeValue>& values, const QList<Outcome>& outcomes) {
    OutcomeImport result;
    auto outcomeOf = [&](int value) -> const Outcome* {
        for (const Outcome& o : outcomes)
            if (o.iPesoRec && *o.iPesoRec == value)
                return &o;
        return nullptr;
    };
    // The last value of a record wins, as when the values are applied one after the other.
    QList<std::pair<RecKey, int>> wanted;
    for (const OutcomeValue& v : values) {
        const Outcome* o = outcomeOf(v.value);
        if (!o) {
            ++result.skipped;
            continue;
        }
        wanted.append({v.key, o->iEreId});
    }
    QSet<qsizetype> matched; // the values that found their record
    result.changed = store.ChangeEach([&](RecRecord& r) {
        std::optional<int> outcome;
        // The loop runs to the end, so the last wanted entry with the record's key sets the
        // outcome.
        for (qsizetype i = 0; i < wanted.size(); ++i)
            if (wanted[i].first == r.Key()) {
                outcome = wanted[i].second;
                matched.insert(i);
            }
        if (!outcome)
            return false;
        r.iEreId = outcome;
        return true;
    });
    // skipped adds the values whose key has no record to those with no outcome. Example: 5 values,
    // 1 without an outcome, and 3 of the other 4 matched, give skipped 2. A matched record whose
    // outcome was already that one counts neither as changed nor as skipped.
    result.skipped += int(wanted.size() - matched.size());
    return result;
}

// --- Outcome grid --------------------------------------------------------------------------

QList<OutcomeColumn> OutcomeColumns(const QString& folder) {
    dpk::Table mat = load(folder, QStringLiteral("ClsMat.xml"));
    QList<OutcomeColumn> out;
    QSet<int> seen;
    for (const PlanSubject& p : planSubjects(folder)) {
        // The first ClsMat.xml row of the plan subject supplies the subject.
        if (!mat.locate(QStringLiteral("iMatRmaId"), p.iMatRmaId))
            continue; // no class subject
        if (religionOrConduct(textOf(mat, u"sMatCodCorvex")))
            continue;
        const int matId = intOf(mat, u"iMatId");
        // Two plan subjects that lead to the same iMatId give a single column.
        if (seen.contains(matId))
            continue;
        seen.insert(matId);
        out.append({matId, textOf(mat, u"sMatSDesc")});
    }
    return out;
}

// --- One student ---------------------------------------------------------------------------

QList<StudentSubject> StudentSubjects(const QString& folder, int iSitId) {
    dpk::Table t = load(folder, QStringLiteral("AluMat.xml"));
    // When the file has the order column, rows go by that order and then by iMatId; otherwise they
    // stay in file order.
    if (t.hasField(u"iMatRmaPstOrdine"))
        t.setIndexFieldNames(QStringLiteral("iMatRmaPstOrdine;iMatId"));
    QList<StudentSubject> out;
    QSet<int> seen;
    for (t.first(); !t.eof(); t.next()) {
        if (intOf(t, u"iSitId") != iSitId)
            continue;
        const int matId = intOf(t, u"iMatId");
        // Each subject is listed once, even when the file repeats it for the student.
        if (seen.contains(matId))
            continue;
        seen.insert(matId);
        out.append({matId, textOf(t, u"sMatLDesc")});
    }
    return out;
}

} // namespace remedial
