/*
 * Builds the final meeting's summary, one row per student with average, conduct, outcome, help
 * count and decision marks, and writes the final meeting's report files from it. buildSummary
 * fills the rows from the student list and the outcome, credit and help tables; afterMarksKept
 * restores choices from a stored copy; SetDecision and MarkAdmittedWithoutHelp edit the current
 * row; SaveWarnings checks rows before saving. writeReportFiles reads the summary back by iSitId
 * to fill the per-student output tables, then derives religion-free component titles and grade
 * rows. The helpers turn a missing field into 0, an invalid QVariant or an empty string.
 */
#include "gev/minutes/finalminutes.h"

#include <cmath>

namespace minutes {
namespace {

// intAt also yields 0 for a null cell, because toInt of an invalid QVariant is 0.
int intAt(const dpk::Table& t, int row, const char* field) {
    const int i = t.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? 0 : t.variantAt(row, i).toInt();
}

QVariant varAt(const dpk::Table& t, int row, const char* field) {
    const int i = t.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QVariant() : t.variantAt(row, i);
}

QString strAt(const dpk::Table& t, int row, const char* field) {
    const int i = t.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QString() : t.stringAt(row, i);
}

} // namespace

dpk::Table FinalMinutes::buildSummary() {
    dpk::Table t = EmptyOutputTable(Meeting::Final, QStringLiteral("DUNAluRiep.xml"));
    const dpk::Table& fin = m_fin.CDSClsFin;
    const dpk::Table& cre = m_fin.CDSClsCre;
    const dpk::Table& help = m_fin.CDSClsAiu;
    // One row per student in students() order; the index set at the end shows them by name.
    for (const Student& s : students()) {
        t.append();
        t.field(u"iAnaId").setInt(s.iAnaId);
        t.field(u"iSitId").setInt(s.iSitId);
        t.field(u"Alunno").setString(s.name);
        // Media stays null when boardAverage has no value.
        const QVariant avg = boardAverage(s);
        if (avg.isValid())
            t.field(u"Media").setFloat(avg.toDouble());
        // The first conduct grade gives Condotta, rounded half away from zero (7.5 becomes 8), and
        // the note of that subject.
        if (const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::Conduct)) {
            if (g->iValDato.isValid())
                t.field(u"Condotta").setInt(std::llround(g->iValDato.toDouble()));
            t.field(u"Nota").setString(noteOf(s.iSitId, g->iClsSesMatId));
        }
        // Every row starts with unanimous conduct and outcome; SetDecision switches a prefix to
        // majority.
        t.field(u"C_FC").setString(QStringLiteral("U"));
        t.field(u"E_FC").setString(QStringLiteral("U"));
        t.field(u"CU").setBool(true);
        t.field(u"CM").setBool(false);
        t.field(u"EU").setBool(true);
        t.field(u"EM").setBool(false);
        int outcome = 0;
        QString text;
        // The student's first CDSClsFin row wins. Its iPosFinId is mapped through Esi_Esito to
        // iStaFinId, falling back to the position id when no mapping exists; with no row the
        // outcome stays 0 and the text empty.
        for (int r = 0; r < fin.recordCount(); ++r)
            if (intAt(fin, r, "iSitId") == s.iSitId) {
                const QVariant pos = varAt(fin, r, "iPosFinId");
                const QVariant state =
                    m_fin.CDSEsi_Esito.lookup(QStringLiteral("iPosFinId"), {pos}, QStringLiteral("iStaFinId"));
                outcome = state.isValid() ? state.toInt() : pos.toInt();
                text = strAt(fin, r, "sStaFinDettSDesc");
                break;
            }
        t.field(u"IdEsito").setInt(outcome);
        t.field(u"Esito").setString(text);
        int helped = 0;
        for (int r = 0; r < help.recordCount(); ++r)
            if (intAt(help, r, "iSitId") == s.iSitId && intAt(help, r, "iClsSesId") == m_data.Session.iClsSesId)
                ++helped;
        t.field(u"Aiuti").setInt(helped);
        // Outcome 2 marks N, outcome 11 marks S, and any other value, 0 included, marks A and
        // fills credit and PA.
        if (outcome == 2) {
            t.field(u"N").setString(QStringLiteral("X"));
        } else if (outcome == 11) {
            t.field(u"S").setString(QStringLiteral("X"));
        } else {
            t.field(u"A").setString(QStringLiteral("X"));
            int credit = 0;
            // The first credit row of the student gives Cr; with none it is 0.
            for (int r = 0; r < cre.recordCount(); ++r)
                if (intAt(cre, r, "iSitId") == s.iSitId) {
                    credit = intAt(cre, r, "iCreCredito");
                    break;
                }
            t.field(u"Cr").setInt(credit);
            // Help only counts for an admitted student.
            t.field(u"PA").setString(helped > 0 ? QStringLiteral("X") : QString());
        }
        t.post();
    }
    t.mergeChangeLog();
    // Rows are shown by student name, not by iSitId.
    t.setIndexFieldNames(QStringLiteral("Alunno"));
    return t;
}

QStringList FinalMinutes::markFields() const {
    // Columns filled by decisions (conduct C*, outcome E*, letter L), while figureFields lists the
    // ones buildSummary computes.
    return {QStringLiteral("C_FC"), QStringLiteral("CU"),   QStringLiteral("CM"), QStringLiteral("CF"),
            QStringLiteral("CC"),   QStringLiteral("E_FC"), QStringLiteral("EU"), QStringLiteral("EM"),
            QStringLiteral("EF"),   QStringLiteral("EC"),   QStringLiteral("L")};
}

QStringList FinalMinutes::figureFields() const {
    return {QStringLiteral("Media"), QStringLiteral("Condotta"), QStringLiteral("IdEsito"),
            QStringLiteral("Esito"), QStringLiteral("Aiuti"),    QStringLiteral("A"),
            QStringLiteral("S"),     QStringLiteral("N"),        QStringLiteral("Cr")};
}

// Every stored row needs iSitId, Aiuti and PA, or requireField fails.
void FinalMinutes::afterMarksKept(const dpk::Table& stored) {
    const int sit = stored.requireField(u"iSitId");
    for (Summary.first(); !Summary.eof(); Summary.next()) {
        Summary.edit();
        // G is recomputed for every row, not taken from the stored copy.
        Summary.field(u"G").setString(HasGroup(int(Summary.field(u"iSitId").asInt())) ? QStringLiteral("X")
                                                                                      : QString());
        // "Admitted without help" chosen before stays while the student is admitted with the same
        // help rows.
        for (int r = 0; r < stored.recordCount(); ++r)
            if (stored.variantAt(r, sit).toInt() == Summary.field(u"iSitId").asInt()) {
                // Example: stored Aiuti 2 with PA empty and now 2 keeps PA empty; now 3 leaves the
                // PA that buildSummary set. Only the first stored row of the student is checked.
                if (Summary.field(u"A").asString() == QLatin1String("X") &&
                    stored.variantAt(r, stored.requireField(u"Aiuti")).toInt() == Summary.field(u"Aiuti").asInt())
                    Summary.field(u"PA").setString(stored.stringAt(r, stored.requireField(u"PA")));
                break;
            }
        Summary.post();
    }
}

std::vector<std::pair<int, QString>> FinalMinutes::workingComponents() const {
    // Components of every subject except conduct; the print uses the same map.
    return componentMap([](const ClassSubject& s) { return s.kind != SubjectKind::Conduct; }, QString(), false);
}

std::vector<std::pair<int, QString>> FinalMinutes::printComponents() const { return workingComponents(); }

// Clears the general data and the progress text so a recomposed minutes starts them afresh.
void FinalMinutes::resetForRecompose() {
    General.coordinator.clear();
    General.secretary.clear();
    General.chair.clear();
    General.number.clear();
    Andamento.clear();
}

QString FinalMinutes::SetDecision(const QString& prefix, bool majority, const QString& favour, const QString& against) {
    // recNo 0 means no current row: nothing changes and the empty string reports success.
    if (Summary.recNo() == 0)
        return {};
    std::optional<int> f, c;
    // Blank counts pass to MajorityVotesProblem as nullopt; non-blank text that does not parse is
    // refused at once.
    if (majority) {
        f = ParseVoteCount(favour);
        c = ParseVoteCount(against);
        if ((!favour.trimmed().isEmpty() && !f) || (!against.trimmed().isEmpty() && !c))
            return QStringLiteral("I voti devono essere numeri interi non negativi.");
        const QString problem = MajorityVotesProblem(f, c);
        if (!problem.isEmpty())
            return problem;
    }
    // Example: prefix "E", majority, 8 and 3 gives EU false, EM true, E_FC "M", EF 8 and EC 3. A
    // unanimous decision leaves F and C as they were.
    Summary.edit();
    Summary.field(prefix + QStringLiteral("U")).setBool(!majority);
    Summary.field(prefix + QStringLiteral("M")).setBool(majority);
    Summary.field(prefix + QStringLiteral("_FC")).setString(majority ? QStringLiteral("M") : QStringLiteral("U"));
    if (majority) {
        Summary.field(prefix + QStringLiteral("F")).setInt(*f);
        Summary.field(prefix + QStringLiteral("C")).setInt(*c);
    }
    Summary.post();
    Summary.mergeChangeLog();
    return {};
}

void FinalMinutes::MarkAdmittedWithoutHelp() {
    // Only a row marked A can drop PA.
    if (Summary.recNo() == 0 || Summary.field(u"A").asString() != QLatin1String("X"))
        return;
    Summary.edit();
    Summary.field(u"PA").setString(QString());
    Summary.post();
    Summary.mergeChangeLog();
}

QStringList FinalMinutes::SaveWarnings() const {
    QStringList out;
    const dpk::Table& fin = m_fin.CDSClsFin;
    for (int r = 0; r < Summary.recordCount(); ++r) {
        const QString name = Summary.stringAt(r, Summary.requireField(u"Alunno"));
        // Only prefixes decided by majority are checked; an empty vote cell counts as nullopt.
        for (const char* prefix : {"C", "E"}) {
            const QString p = QString::fromLatin1(prefix);
            if (!Summary.variantAt(r, Summary.requireField(p + QStringLiteral("M"))).toBool())
                continue;
            auto count = [&](const QString& f) {
                const QVariant v = Summary.variantAt(r, Summary.requireField(f));
                return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt;
            };
            const QString problem =
                MajorityVotesProblem(count(p + QStringLiteral("F")), count(p + QStringLiteral("C")));
            if (!problem.isEmpty())
                out << QStringLiteral("%1 (%2): %3")
                           .arg(name, p == QLatin1String("C") ? QStringLiteral("condotta") : QStringLiteral("esito"),
                                problem);
        }
        // A student without a CDSClsFin row that has a valid iPosFinId gets a warning, since
        // buildSummary then gives outcome 0 and marks A.
        const int sit = Summary.variantAt(r, Summary.requireField(u"iSitId")).toInt();
        bool hasOutcome = false;
        for (int f = 0; f < fin.recordCount() && !hasOutcome; ++f)
            hasOutcome = intAt(fin, f, "iSitId") == sit && varAt(fin, f, "iPosFinId").isValid();
        if (!hasOutcome)
            out << QStringLiteral("%1: nessun esito registrato (conta come ammesso)").arg(name);
    }
    return out;
}

void FinalMinutes::writeReportFiles(FileSet& files) {
    const std::vector<std::pair<int, QString>> printMap = printComponents();
    writeCommonFiles(files, printMap);
    dpk::Table& una = files.Add(QStringLiteral("condottauna.cds"));
    dpk::Table& mag = files.Add(QStringLiteral("condottamag.cds"));
    dpk::Table& debts = files.Add(QStringLiteral("debiti.cds"));
    // AluLet.cds is expected from writeCommonFiles, so it is found rather than added, and letter
    // rows are appended to it below.
    dpk::Table& letters = *files.Find(QStringLiteral("AluLet.cds"));
    dpk::Table& helps = files.Add(QStringLiteral("Aiuti.cds"));
    dpk::Table& lastYear = files.Add(QStringLiteral("debitiannoprec.cds"));
    dpk::Table& years = files.Add(QStringLiteral("riepilogocrediti.cds"));
    dpk::Table& all = files.Add(QStringLiteral("Alu.cds"));
    dpk::Table& admitted = files.Add(QStringLiteral("AluPro.cds"));
    dpk::Table& notAdmitted = files.Add(QStringLiteral("AluNP.cds"));
    dpk::Table& suspended = files.Add(QStringLiteral("AluS.cds"));
    dpk::Table& withHelp = files.Add(QStringLiteral("AluAiu.cds"));
    files.Add(QStringLiteral("AluDeb.cds"));
    dpk::Table& weak = files.Add(QStringLiteral("AluIns.cds"));
    dpk::Table& good = files.Add(QStringLiteral("AluNoIns.cds"));
    dpk::Table& votes = files.Add(QStringLiteral("AluVot.cds"));
    files.Add(QStringLiteral("AluNote.cds"));
    dpk::Table& creditStudents = files.Add(QStringLiteral("AluCre.cds"));
    dpk::Table& credits = files.Add(QStringLiteral("crediti.cds"));
    dpk::Table& training = files.Add(QStringLiteral("creditifrm.cds"));
    dpk::Table& school = files.Add(QStringLiteral("creditisco.cds"));
    dpk::Table& outcomes = files.Add(QStringLiteral("esito.cds"));
    const bool conduct = hasConductSubject();
    const TMinutesSession& ses = m_data.Session;
    const dpk::Table& deb = m_data.CDSClsDeb;
    const dpk::Table& cre = m_fin.CDSClsCre;
    // Maps iSitId to its summary row; with duplicate ids the last row wins, and a student with no
    // row is skipped.
    QHash<int, int> rowOfSummary;
    for (int r = 0; r < Summary.recordCount(); ++r)
        rowOfSummary.insert(Summary.variantAt(r, Summary.requireField(u"iSitId")).toInt(), r);
    // The class subject of a subject id in this session.
    auto classSubjectOf = [&](int iMatId) -> const ClassSubject* {
        const ClassSubject* best = nullptr;
        for (const ClassSubject& c : subjects())
            if (c.iMatId == iMatId && (!best || c.iClsSesMatId < best->iClsSesMatId))
                best = &c;
        return best;
    };
    for (const Student& s : students()) {
        const int row = rowOfSummary.value(s.iSitId, -1);
        if (row < 0)
            continue;
        auto cell = [&](const char16_t* f) { return Summary.variantAt(row, Summary.requireField(f)); };
        auto mark = [&](const char16_t* f) { return cell(f).toString().trimmed().toUpper() == QLatin1String("X"); };
        // Conduct tables are written only when the class has a conduct subject; CU and CM, as
        // SetDecision keeps them, put the student in one of the two.
        if (conduct) {
            const Grade* g = firstGradeOfKind(s.iSitId, SubjectKind::Conduct);
            if (cell(u"CU").toBool()) {
                una.append();
                una.field(u"iSitId").setInt(s.iSitId);
                una.field(u"Nome Alunno").setString(s.name);
                una.field(u"Voto Condotta").setString(g ? g->sValLDesc : QString());
                una.field(u"Motivazioni").setString(cell(u"Nota").toString());
                // Example: Condotta 9 gives 1 and Condotta 6 gives 4, so ascending order puts
                // higher conduct first.
                if (cell(u"Condotta").isValid())
                    una.field(u"iValOrdinamento").setInt(10 - cell(u"Condotta").toInt());
                una.post();
            }
            if (cell(u"CM").toBool()) {
                mag.append();
                mag.field(u"Nome Alunno").setString(s.name);
                mag.field(u"Voto Condotta").setString(g ? g->sValLDesc : QString());
                mag.field(u"Motivazioni").setString(cell(u"Nota").toString());
                if (cell(u"CF").isValid())
                    mag.field(u"Favorevoli").setInt(cell(u"CF").toInt());
                if (cell(u"CC").isValid())
                    mag.field(u"Contrari").setInt(cell(u"CC").toInt());
                mag.post();
            }
        }
        // Credits of the last three years.
        int sums[6] = {0, 0, 0, 0, 0, 0};
        auto addYear = [&](int slot, int iAcsId) {
            for (int r = 0; r < cre.recordCount(); ++r)
                if (intAt(cre, r, "iAnaId") == s.iAnaId && intAt(cre, r, "iAcsId") == iAcsId) {
                    sums[slot * 2] += intAt(cre, r, "iCreCredito");
                    sums[slot * 2 + 1] += intAt(cre, r, "iCreRecup");
                }
        };
        const int year = ses.iAcsAnnoCorso;
        if (year == 3) {
            addYear(0, ses.iAcsId);
        } else if (year == 4) {
            addYear(0, ses.iAcsId - 1);
            addYear(1, ses.iAcsId);
        } else if (year == 5) {
            addYear(0, ses.iAcsId - 2);
            addYear(1, ses.iAcsId - 1);
            addYear(2, ses.iAcsId);
        }
        years.append();
        years.field(u"iSitId").setInt(s.iSitId);
        const char16_t* names[6] = {u"Credito3",      u"Integrazione3", u"Credito4",
                                    u"Integrazione4", u"Credito5",      u"Integrazione5"};
        int total = 0;
        for (int i = 0; i < 6; ++i) {
            years.field(names[i]).setInt(sums[i]);
            total += sums[i];
        }
        years.field(u"Totale").setInt(total);
        years.post();
        // Debts of last year and of this year.
        for (int d = 0; d < deb.recordCount(); ++d) {
            if (intAt(deb, d, "iAnaId") != s.iAnaId)
                continue;
            const int ans = intAt(deb, d, "iAnsId");
            if (ans == ses.iAnsId - 1) {
                lastYear.append();
                lastYear.field(u"iSitId").setInt(s.iSitId);
                lastYear.field(u"Materia").setString(strAt(deb, d, "sMatLDesc"));
                lastYear.field(u"Esito").setString(strAt(deb, d, "sDedLDesc"));
                lastYear.post();
            } else if (ans == ses.iAnsId) {
                debts.append();
                debts.field(u"iSitId").setInt(s.iSitId);
                const ClassSubject* cs = classSubjectOf(intAt(deb, d, "iMatId"));
                // A subject not taught in this session keeps the debt's own name.
                debts.field(u"Materia").setString(cs ? cs->sMatLDesc : strAt(deb, d, "sMatLDesc"));
                // The first matching proposal row and the first matching grade give VotoPro and
                // VotoAss; without a class subject both stay empty.
                if (cs) {
                    debts.field(u"iClsSesMatId").setInt(cs->iClsSesMatId);
                    const dpk::Table& vtp = m_fin.CDSClsVtp;
                    for (int p = 0; p < vtp.recordCount(); ++p)
                        if (intAt(vtp, p, "iSitId") == s.iSitId && intAt(vtp, p, "iClsSesMatId") == cs->iClsSesMatId &&
                            intAt(vtp, p, "iClsSesId") == ses.iClsSesId) {
                            debts.field(u"VotoPro").setString(strAt(vtp, p, "sValSDesc"));
                            break;
                        }
                    for (const Grade& g : gradesOf(s.iSitId))
                        if (g.iClsSesMatId == cs->iClsSesMatId) {
                            debts.field(u"VotoAss").setString(g.sValSDesc);
                            break;
                        }
                }
                // The debt type name comes from CDSDebTip; an empty type leaves Tipo unset.
                const QVariant type = varAt(deb, d, "iDtpDtdId");
                if (type.isValid())
                    debts.field(u"Tipo").setString(
                        m_data.CDSDebTip.lookup(QStringLiteral("iDtpDtdId"), {type}, QStringLiteral("sDtdLDesc"))
                            .toString());
                debts.post();
            }
        }
        // Subjects passed with help.
        const dpk::Table& help = m_fin.CDSClsAiu;
        for (int r = 0; r < help.recordCount(); ++r)
            if (intAt(help, r, "iSitId") == s.iSitId && intAt(help, r, "iClsSesId") == ses.iClsSesId) {
                helps.append();
                helps.field(u"iSitId").setInt(s.iSitId);
                helps.field(u"Materia").setString(subjects().value(intAt(help, r, "iClsSesMatId")).sMatLDesc);
                helps.post();
            }
        // A letter row is written only when L holds text, trimmed and in upper case.
        const QString letter = cell(u"L").toString().trimmed().toUpper();
        if (!letter.isEmpty()) {
            letters.append();
            letters.field(u"iSitId").setInt(s.iSitId);
            letters.field(u"Alunno").setString(s.name);
            letters.field(u"Tipo").setString(letter);
            letters.post();
        }
        // Outcome lists: each student in exactly one of them, by the outcome.
        const bool unanimous = cell(u"EU").toBool() || !cell(u"EM").toBool();
        const QVariant ef = cell(u"EF"), ec = cell(u"EC");
        // A, N and S are tested in that order, so a row gets one list at most; AluAiu also needs
        // PA, and Alu.cds takes every student.
        if (mark(u"A"))
            addVotes(admitted, s.iSitId, s.name, unanimous, ef, ec);
        else if (mark(u"N"))
            addVotes(notAdmitted, s.iSitId, s.name, unanimous, ef, ec);
        else if (mark(u"S"))
            addVotes(suspended, s.iSitId, s.name, unanimous, ef, ec);
        if (mark(u"A") && mark(u"PA"))
            addVotes(withHelp, s.iSitId, s.name, unanimous, ef, ec);
        addVotes(all, s.iSitId, s.name, unanimous, ef, ec);
        // Grade rows written by writeGradeRows for this student start at firstVote; any
        // insufficient non-religion row among them marks the student.
        const int firstVote = votes.recordCount();
        writeGradeRows(
            files, s, printMap, [](const ClassSubject& c) { return c.kind != SubjectKind::Conduct; }, true);
        writeJudgements(files, s);
        bool insufficient = false;
        for (int r = firstVote; r < votes.recordCount(); ++r)
            if (!votes.variantAt(r, votes.requireField(u"bMatSuff")).toBool() &&
                subjects().value(votes.variantAt(r, votes.requireField(u"iClsSesMatId")).toInt()).kind !=
                    SubjectKind::Religion)
                insufficient = true;
        const int outcome = cell(u"IdEsito").toInt();
        // AluNoIns gets the row added just before, now completed with average and conduct. An
        // insufficient student with outcome 2 goes into neither list.
        if (!insufficient) {
            addVotes(good, s.iSitId, s.name, unanimous, ef, ec);
            good.last();
            good.edit();
            good.field(u"Media Voti").setFloat(minutesAverage(s.iSitId));
            if (cell(u"Condotta").isValid())
                good.field(u"Condotta").setFloat(cell(u"Condotta").toDouble());
            good.post();
        } else if (outcome != 2) {
            addVotes(weak, s.iSitId, s.name, unanimous, ef, ec);
        }
        writeTaxonomies(files, s);
        // This year's credit and the outcome.
        outcomes.append();
        outcomes.field(u"iSitId").setInt(s.iSitId);
        outcomes.field(u"Esito").setString(cell(u"Esito").toString());
        outcomes.field(u"idEsito").setInt(outcome);
        outcomes.post();
        // Every student has an outcome row; outcomes 2 and 11 get no credit rows.
        if (outcome == 2 || outcome == 11)
            continue;
        int creditRow = -1;
        for (int r = 0; r < cre.recordCount() && creditRow < 0; ++r)
            if (intAt(cre, r, "iSitId") == s.iSitId)
                creditRow = r;
        // The first credit row of the student decides; none, or a null iCrePerMedia, writes no
        // credit rows.
        if (creditRow < 0 || !varAt(cre, creditRow, "iCrePerMedia").isValid())
            continue;
        creditStudents.append();
        creditStudents.field(u"iSitId").setInt(s.iSitId);
        creditStudents.field(u"Nome Alunno").setString(s.name);
        creditStudents.post();
        // Credit plus recovery over every credit row of the iAnaId, all years included.
        int allYears = 0;
        for (int r = 0; r < cre.recordCount(); ++r)
            if (intAt(cre, r, "iAnaId") == s.iAnaId)
                allYears += intAt(cre, r, "iCreCredito") + intAt(cre, r, "iCreRecup");
        credits.append();
        credits.field(u"iSitId").setInt(s.iSitId);
        if (cell(u"Media").isValid())
            credits.field(u"Media").setFloat(cell(u"Media").toDouble());
        credits.field(u"CreMedia").setInt(intAt(cre, creditRow, "iCrePerMedia"));
        credits.field(u"CreScoFor").setInt(intAt(cre, creditRow, "iCreFrmSco"));
        credits.field(u"CreSosp").setInt(intAt(cre, creditRow, "iCreSosp"));
        credits.field(u"CreRec").setInt(intAt(cre, creditRow, "iCreRecup"));
        credits.field(u"CreTot").setInt(intAt(cre, creditRow, "iCreCredito"));
        credits.field(u"CreAnniTot").setInt(allYears);
        credits.field(u"Nota").setString(strAt(cre, creditRow, "bCreNota"));
        credits.post();
        const QVariant creId = varAt(cre, creditRow, "iCreId");
        // Link rows of this credit id are named through lookupIn; a link without a description is
        // skipped.
        auto items = [&](const dpk::Table& links, const char* key, const dpk::Table& lookupIn, const char* desc,
                         dpk::Table& out) {
            for (int r = 0; r < links.recordCount(); ++r) {
                if (varAt(links, r, "iCreId") != creId)
                    continue;
                const QVariant name =
                    lookupIn.lookup(QString::fromLatin1(key), {varAt(links, r, key)}, QString::fromLatin1(desc));
                if (!name.isValid())
                    continue;
                out.append();
                out.field(u"iSitId").setInt(s.iSitId);
                out.field(u"Desc").setString(name.toString());
                out.post();
            }
        };
        items(m_fin.CDSClsCreFrm, "iFrmId", m_fin.CDSCreFrm, "sFrmLDesc", training);
        items(m_fin.CDSClsCreSco, "iScoId", m_fin.CDSCreSco, "sScoLDesc", school);
    }
    // The tables without religion: a title goes only when its component serves religion alone,
    // and the grades of the other subjects move left with their titles.
    std::vector<int> kept;
    // A component index is kept when some subject of this session with iCmpScaTass 0 and that
    // component is neither religion nor conduct. Example: three components where only religion
    // uses the second gives kept {0, 2}.
    for (std::size_t i = 0; i < printMap.size(); ++i) {
        bool other = false;
        const dpk::Table& cm = m_data.CDSClsMat;
        for (int r = 0; r < cm.recordCount() && !other; ++r)
            if (intAt(cm, r, "iClsSesId") == ses.iClsSesId && intAt(cm, r, "iCmpScaTass") == 0 &&
                intAt(cm, r, "iCmpScaId") == printMap[i].first) {
                const SubjectKind k = subjects().value(intAt(cm, r, "iClsSesMatId")).kind;
                other = k != SubjectKind::Religion && k != SubjectKind::Conduct;
            }
        if (other)
            kept.push_back(int(i));
    }
    dpk::Table& titlesNoRel = files.Add(QStringLiteral("MatCmpNoRel.cds"));
    titlesNoRel.append();
    // One title row: with kept {0, 2}, Cmp1Desc and Cmp2Desc take the first and third titles.
    for (std::size_t j = 0; j < kept.size(); ++j)
        titlesNoRel.field(QStringLiteral("Cmp%1Desc").arg(j + 1)).setString(printMap[std::size_t(kept[j])].second);
    titlesNoRel.post();
    dpk::Table& votesNoRel = files.Add(QStringLiteral("AluVotNoRel.cds"));
    // Religion rows are dropped; non-Cmp fields are copied by name, so each must exist in
    // AluVot.cds, and with kept {0, 2} Cmp1 takes Cmp1 and Cmp2 takes Cmp3, leaving the later Cmp
    // columns empty.
    for (int r = 0; r < votes.recordCount(); ++r) {
        if (subjects().value(votes.variantAt(r, votes.requireField(u"iClsSesMatId")).toInt()).kind ==
            SubjectKind::Religion)
            continue;
        votesNoRel.append();
        for (const dpk::FieldDef& f : votesNoRel.fields())
            if (!f.name.startsWith(QLatin1String("Cmp")))
                votesNoRel.field(f.name).setValue(votes.valueAt(r, votes.requireField(f.name)));
        for (std::size_t j = 0; j < kept.size(); ++j)
            votesNoRel.field(QStringLiteral("Cmp%1").arg(j + 1))
                .setValue(votes.valueAt(r, votes.requireField(QStringLiteral("Cmp%1").arg(kept[j] + 1))));
        votesNoRel.post();
    }
}

} // namespace minutes
