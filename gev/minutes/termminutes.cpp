/*
 * Term-meeting behaviour of TermMinutes, built around its Summary table (DUNAluRiep.xml).
 * buildSummary fills one row per student from grades and subject kinds. ToggleMark and SetVotes
 * edit the current Summary row. afterMarksKept fills the group mark. SaveWarnings checks the
 * majority votes. writeReportFiles reads the marks and figures of each student's Summary row to
 * choose which report files receive that student. Subjects of religion and conduct are kept out of
 * the grade components.
 */
#include "gev/minutes/termminutes.h"

#include <cmath>

namespace minutes {
namespace {

// True when the current record's field is "X" after trimming, with case ignored.
bool isX(const dpk::Table& t, const char* field) {
    return t.field(QString::fromLatin1(field)).asString().trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) ==
           0;
}

} // namespace

dpk::Table TermMinutes::buildSummary() {
    dpk::Table t = EmptyOutputTable(Meeting::Term, QStringLiteral("DUNAluRiep.xml"));
    std::vector<int> conduct;
    for (const ClassSubject& s : subjects())
        if (s.kind == SubjectKind::Conduct)
            conduct.push_back(s.iClsSesMatId);
    for (const Student& s : students()) {
        t.append();
        t.field(u"iAnaId").setInt(s.iAnaId);
        t.field(u"iSitId").setInt(s.iSitId);
        t.field(u"Alunno").setString(s.name);
        // Media stays null when boardAverage has no value.
        const QVariant avg = boardAverage(s);
        if (avg.isValid())
            t.field(u"Media").setFloat(avg.toDouble());
        if (const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::Conduct)) {
            if (g->iValDato.isValid())
                t.field(u"Condotta").setInt(std::llround(g->iValDato.toDouble()));
            t.field(u"Nota").setString(noteOf(s.iSitId, g->iClsSesMatId));
        }
        if (const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::Religion))
            t.field(u"Rel.").setString(g->sValSDesc.left(2));
        if (const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::PhysicalEducation))
            t.field(u"Ed.F.").setString(g->sValSDesc.left(2));
        // Any insufficient grade outside religion marks the student, conduct included.
        bool insufficient = false;
        for (const Grade& g : gradesOf(s.iSitId))
            if (!g.sufficient && subjects().value(g.iClsSesMatId).kind != SubjectKind::Religion)
                insufficient = true;
        // An empty string rather than null when there is no insufficiency.
        t.field(u"Insuff.").setString(insufficient ? QStringLiteral("X") : QString());
        t.post();
    }
    t.mergeChangeLog();
    // Sorted by name, matching the index the contract declares for this file.
    t.setIndexFieldNames(QStringLiteral("Alunno"));
    return t;
}

QStringList TermMinutes::markFields() const {
    return {QStringLiteral("U"), QStringLiteral("M"),       QStringLiteral("F"),
            QStringLiteral("C"), QStringLiteral("Insuff."), QStringLiteral("L")};
}

QStringList TermMinutes::figureFields() const {
    return {QStringLiteral("Media"), QStringLiteral("Condotta"), QStringLiteral("Rel."), QStringLiteral("Ed.F.")};
}

// Visits every Summary row, setting Gruppi to "X" when the student has a group and to ""
// otherwise. The cursor ends at eof, and the argument is not used.
void TermMinutes::afterMarksKept(const dpk::Table&) {
    for (Summary.first(); !Summary.eof(); Summary.next()) {
        Summary.edit();
        Summary.field(u"Gruppi").setString(HasGroup(int(Summary.field(u"iSitId").asInt())) ? QStringLiteral("X")
                                                                                           : QString());
        Summary.post();
    }
}

// The same subject filter as the print map in writeReportFiles, but with a different sort order
// and the last flag false.
std::vector<std::pair<int, QString>> TermMinutes::workingComponents() const {
    return componentMap(
        [](const ClassSubject& s) { return s.kind != SubjectKind::Religion && s.kind != SubjectKind::Conduct; },
        QStringLiteral("iMatRmaPstOrdine;iMatId;iScaId;iCmpScaOrdine"), false);
}

// Clears only the three people, and the other general data stays.
void TermMinutes::resetForRecompose() {
    General.coordinator.clear();
    General.secretary.clear();
    General.chair.clear();
}

// Does nothing when recNo() is 0. U and M exclude each other: setting one clears the other.
// Insuff. toggles. Any other field is edited and posted unchanged.
void TermMinutes::ToggleMark(const QString& field) {
    if (Summary.recNo() == 0)
        return;
    Summary.edit();
    if (field == QLatin1String("U") || field == QLatin1String("M")) {
        Summary.field(field).setString(QStringLiteral("X"));
        Summary.field(field == QLatin1String("U") ? u"M" : u"U").setString(QString());
    } else if (field == QLatin1String("Insuff.")) {
        Summary.field(field).setString(isX(Summary, "Insuff.") ? QString() : QStringLiteral("X"));
    }
    Summary.post();
    Summary.mergeChangeLog();
}

// Returns "" on success, or when recNo() is 0. Blank text clears the count to null. Text like
// "abc" returns a message and leaves the row untouched. "7" stores 7.
QString TermMinutes::SetVotes(const QString& field, const QString& value) {
    if (Summary.recNo() == 0)
        return {};
    const std::optional<int> n = ParseVoteCount(value);
    if (!value.trimmed().isEmpty() && !n)
        return QStringLiteral("\"%1\" non è un numero di voti valido: indicare un numero intero non negativo.")
            .arg(value.trimmed());
    Summary.edit();
    if (n)
        Summary.field(field).setInt(*n);
    else
        Summary.field(field).setNull();
    Summary.post();
    Summary.mergeChangeLog();
    return {};
}

// Checks only rows marked M. A missing F or C counts as a problem. F 3 and C 3 gives "<name>
// (condotta): …" with the majority message.
QStringList TermMinutes::SaveWarnings() const {
    QStringList out;
    for (int r = 0; r < Summary.recordCount(); ++r) {
        if (Summary.stringAt(r, Summary.requireField(u"M")).trimmed().toUpper() != QLatin1String("X"))
            continue;
        auto count = [&](const char16_t* f) {
            const QVariant v = Summary.variantAt(r, Summary.requireField(f));
            return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
        };
        const QString problem = MajorityVotesProblem(count(u"F"), count(u"C"));
        if (!problem.isEmpty())
            out << QStringLiteral("%1 (condotta): %2")
                       .arg(Summary.stringAt(r, Summary.requireField(u"Alunno")), problem);
    }
    return out;
}

void TermMinutes::writeReportFiles(FileSet& files) {
    const std::vector<std::pair<int, QString>> printMap = componentMap(
        [](const ClassSubject& s) { return s.kind != SubjectKind::Religion && s.kind != SubjectKind::Conduct; },
        QStringLiteral("iScaId;iCmpScaOrdine"), true);
    // Runs first, because AluLet.cds is then taken with Find and dereferenced unchecked, so that
    // file must already be in `files`.
    writeCommonFiles(files, printMap);
    dpk::Table& una = files.Add(QStringLiteral("condottauna.cds"));
    dpk::Table& mag = files.Add(QStringLiteral("condottamag.cds"));
    dpk::Table& debts = files.Add(QStringLiteral("debiti.cds"));
    dpk::Table& debtors = files.Add(QStringLiteral("aludeb.cds"));
    dpk::Table& letters = *files.Find(QStringLiteral("AluLet.cds"));
    dpk::Table& all = files.Add(QStringLiteral("Alu.cds"));
    dpk::Table& good = files.Add(QStringLiteral("AluSuf.cds"));
    dpk::Table& weak = files.Add(QStringLiteral("AluIns.cds"));
    dpk::Table& votes = files.Add(QStringLiteral("AluVot.cds"));
    dpk::Table& weakVotes = files.Add(QStringLiteral("AluVotIns.cds"));
    files.Add(QStringLiteral("AluNote.cds"));
    const bool conduct = hasConductSubject();
    const dpk::Table& deb = m_data.CDSClsDeb;
    // Maps iSitId to its Summary row. A student without a row gets no entries in any list.
    QHash<int, int> rowOfSummary;
    for (int r = 0; r < Summary.recordCount(); ++r)
        rowOfSummary.insert(Summary.variantAt(r, Summary.requireField(u"iSitId")).toInt(), r);
    for (const Student& s : students()) {
        const int row = rowOfSummary.value(s.iSitId, -1);
        if (row < 0)
            continue;
        auto cell = [&](const char16_t* f) { return Summary.variantAt(row, Summary.requireField(f)); };
        auto mark = [&](const char16_t* f) { return cell(f).toString().trimmed().toUpper() == QLatin1String("X"); };
        // The conduct files are written only when the class has a conduct subject.
        if (conduct) {
            const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::Conduct);
            una.append();
            una.field(u"Nome Alunno").setString(s.name);
            una.field(u"Voto Condotta").setString(g ? g->sValLDesc : QString());
            una.field(u"Motivazioni").setString(cell(u"Nota").toString());
            if (cell(u"Condotta").isValid())
                una.field(u"iValOrdinamento").setInt(10 - cell(u"Condotta").toInt());
            una.post();
            // Only students marked M enter the majority list, with the F and C counts as stored.
            if (mark(u"M")) {
                mag.append();
                mag.field(u"Nome Alunno").setString(s.name);
                mag.field(u"Voto Condotta").setString(g ? g->sValLDesc : QString());
                mag.field(u"Motivazioni").setString(cell(u"Nota").toString());
                if (cell(u"F").isValid())
                    mag.field(u"Favorevoli").setInt(cell(u"F").toInt());
                if (cell(u"C").isValid())
                    mag.field(u"Contrari").setInt(cell(u"C").toInt());
                mag.post();
            }
        }
        bool listed = false;
        // Only debts from the previous school year are listed: with a session iAnsId of 12, rows
        // with iAnsId 11.
        for (int d = 0; d < deb.recordCount(); ++d) {
            if (deb.variantAt(d, deb.requireField(u"iAnaId")).toInt() != s.iAnaId ||
                deb.variantAt(d, deb.requireField(u"iAnsId")).toInt() != m_data.Session.iAnsId - 1)
                continue;
            debts.append();
            debts.field(u"iAnaId").setInt(s.iAnaId);
            debts.field(u"Materia").setString(deb.stringAt(d, deb.requireField(u"sMatSDesc")));
            const QVariant type = deb.variantAt(d, deb.requireField(u"iDtpDtdId"));
            if (type.isValid())
                debts.field(u"Tipo").setString(
                    m_data.CDSDebTip.lookup(QStringLiteral("iDtpDtdId"), {type}, QStringLiteral("sDtdSDesc"))
                        .toString());
            const QVariant outcome = deb.variantAt(d, deb.requireField(u"iDesDedId"));
            if (outcome.isValid())
                debts.field(u"Esito").setString(
                    m_data.CDSDebEsi.lookup(QStringLiteral("iDesDedId"), {outcome}, QStringLiteral("sDedLDesc"))
                        .toString());
            debts.field(u"Note").setString(deb.stringAt(d, deb.requireField(u"bDebNota")));
            debts.post();
            // `listed` adds the student to the debtors list once, on the first debt.
            if (!listed) {
                listed = true;
                debtors.append();
                debtors.field(u"iAnaId").setInt(s.iAnaId);
                debtors.field(u"Alunno").setString(s.name);
                debtors.post();
            }
        }
        // Any non-blank letter type lists the student, stored trimmed and uppercased.
        const QString letter = cell(u"L").toString().trimmed().toUpper();
        if (!letter.isEmpty()) {
            letters.append();
            letters.field(u"iSitId").setInt(s.iSitId);
            letters.field(u"Alunno").setString(s.name);
            letters.field(u"Tipo").setString(letter);
            letters.post();
        }
        // The Insuff. mark in Summary decides the list, even where it was toggled by hand.
        // Sufficient students get the minutes average and their conduct.
        if (mark(u"Insuff.")) {
            weak.append();
            weak.field(u"iSitId").setInt(s.iSitId);
            weak.field(u"Nome Alunno").setString(s.name);
            weak.post();
        } else {
            good.append();
            good.field(u"Nome Alunno").setString(s.name);
            good.field(u"Media Voti").setFloat(minutesAverage(s.iSitId));
            if (cell(u"Condotta").isValid())
                good.field(u"Condotta").setFloat(cell(u"Condotta").toDouble());
            good.post();
        }
        all.append();
        all.field(u"iSitId").setInt(s.iSitId);
        all.field(u"Nome Alunno").setString(s.name);
        all.post();
        writeTaxonomies(files, s);
        writeGradeRows(
            files, s, printMap,
            [](const ClassSubject& c) { return c.kind != SubjectKind::Religion && c.kind != SubjectKind::Conduct; },
            false);
        writeJudgements(files, s);
    }
    // After all students, copies each AluVot row whose bMatSuff is false into AluVotIns field by
    // field by name. Every AluVotIns field also exists in AluVot.
    for (int r = 0; r < votes.recordCount(); ++r) {
        if (votes.variantAt(r, votes.requireField(u"bMatSuff")).toBool())
            continue;
        weakVotes.append();
        for (const dpk::FieldDef& f : weakVotes.fields())
            weakVotes.field(f.name).setValue(votes.valueAt(r, votes.requireField(f.name)));
        weakVotes.post();
    }
}

} // namespace minutes
