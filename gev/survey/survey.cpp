/*
 * Builds, for one class session, a survey table with one row per student and a findings table of
 * problems found, from the XML work files in a folder; it can also store, reload and display them.
 * Build reads the session from ClsSes.xml, loads every source once into Sources (most tables only
 * when the session's matching flag equals 1), then runs one StudentCheck per row of ClsAlu.xml.
 * Each StudentCheck appends one survey row and any number of findings rows. Its steps share member
 * state, so their order matters: the outcome step sets the state that the grade and credit steps
 * read, and diagnosis reads the status fields written before it. Store writes the findings and
 * then the survey, putting the old findings back if the survey cannot be written. LoadStored reads
 * both back; CellText, StatusWords and GravityWord turn stored values into display text.
 */
#include "gev/survey/survey.h"

#include "gev/board/credits.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dunUSGConst.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/error.h"
#include "platform/files/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>

namespace survey {

namespace {

// Output file names, shared by EmptySurvey, EmptyFindings, Store and LoadStored so built, stored
// and reloaded tables use the same files.
const QString kSurveyFile = QStringLiteral("Ricog.xml");
const QString kFindingsFile = QStringLiteral("RicogAltri.xml");

// Resolves the name inside the work folder; callers move to the first row themselves before
// reading.
dpk::Table openSource(const QString& folder, const char* name) {
    dpk::Table t;
    t.open(classdata::workFilePath(folder, QString::fromLatin1(name)));
    return t;
}

// A key field read as a whole number; nothing for a null value, which never matches.
std::optional<int> key(const dpk::Table& t, int field) {
    // A negative index stands for an absent field. Returning nothing makes comparisons such as
    // key(...) != m_session.iClsSesId true, so filtering callers skip the row.
    if (field < 0 || t.field(field).isNull())
        return std::nullopt;
    return int(t.field(field).asInt());
}

// A negative (absent) field index reads as 0 instead of touching the table.
int intOr0(const dpk::Table& t, int field) { return field < 0 ? 0 : int(t.field(field).asInt()); }

// A text that is a whole number (blanks around it allowed).
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    // toInt fails on empty text, decimals and values out of int range, so all of these give
    // nothing. Example: " 12 " gives 12, while "1,5" gives nothing.
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A row of the grades or proposals file.
struct Mark {
    bool valued = false; // iValId not empty
    // readMarks always overwrites this default from bValSuff.
    bool sufficient = true;
    double value = 0;
    // value is read even from a null iValDato, so this flag is what tells a missing value from a
    // real zero.
    bool hasValue = false;
    QString shortText;
};

// Three keys of a row: iSitId, iClsSesMatId, iCmpScaId (or iSitId, iMatId, phase).
struct CellKey {
    // The meaning of a, b and c depends on the container: the mark tables use the first key set in
    // the comment above, and recordOf uses the second.
    int a = 0, b = 0, c = 0;
    friend bool operator==(const CellKey&, const CellKey&) = default;
    // Lets CellKey serve as a QHash or QSet key; all three keys feed the hash, matching
    // operator==.
    friend size_t qHash(const CellKey& k, size_t seed = 0) { return qHashMulti(seed, k.a, k.b, k.c); }
};

// The first row of each cell (as a filter on the three keys would find it).
QHash<CellKey, Mark> readMarks(const QString& folder, const char* name) {
    // Rows with a null key are skipped. A later row for a cell already seen is ignored, so the
    // first row of a cell wins.
    dpk::Table t = openSource(folder, name);
    const int fSit = t.requireField(u"iSitId"), fMat = t.requireField(u"iClsSesMatId"),
              fCmp = t.requireField(u"iCmpScaId"), fVal = t.requireField(u"iValId"),
              fSuff = t.requireField(u"bValSuff"), fDato = t.requireField(u"iValDato"),
              fText = t.requireField(u"sValSDesc");
    QHash<CellKey, Mark> out;
    for (t.first(); !t.eof(); t.next()) {
        const auto sit = key(t, fSit), mat = key(t, fMat), cmp = key(t, fCmp);
        if (!sit || !mat || !cmp)
            continue;
        const CellKey k{*sit, *mat, *cmp};
        if (out.contains(k))
            continue;
        Mark m;
        // A null iValId and an iValId of 0 both leave the mark not valued, which the checks treat
        // as a missing proposal or grade.
        m.valued = !t.field(fVal).isNull() && t.field(fVal).asInt() != 0;
        m.sufficient = t.field(fSuff).asInt() != 0;
        m.hasValue = !t.field(fDato).isNull();
        m.value = t.field(fDato).asFloat();
        m.shortText = t.field(fText).asString();
        out.insert(k, m);
    }
    return out;
}

// A subject component the student takes in the session.
struct Component {
    int iClsSesMatId = 0;
    int iCmpScaId = 0;
    // Optional because iMatId can be null. Remedial-record, debt and conduct lookups need it and
    // find nothing without it.
    std::optional<int> iMatId;
    // Only components with the value 1 enter the grade average.
    int iMatInMedia = 0;
    QString subject;
    QString component;
};

struct SubjectInfo {
    QString code; // sMatCodCorvex
    QString name; // sMatLDesc
};

// Exact, case-sensitive match on the subject code. These subjects count neither towards admission
// checks nor towards the insufficient grades.
bool judgedApart(const QString& code) {
    return code == QLatin1String("RELIGIONE") || code == QLatin1String("ALTERNATIVA");
}

// The sources of one build, each read once.
class Sources {
public:
    // Subjects, components, outcomes and remedial records are always attempted; the other tables
    // load only when their session flag is 1, and otherwise stay empty, so every lookup in them
    // misses. Debts additionally need outcomes and grades to be enabled.
    Sources(const QString& folder, const Session& s) : m_folder(folder), m_session(s) {
        readSubjects();
        readComponents();
        if (s.iClsSesVtp == 1)
            proposals = readMarks(folder, "ClsVtp.xml");
        if (s.iClsSesVot == 1)
            grades = readMarks(folder, "ClsVot.xml");
        readOutcomes();
        readRemedial();
        if (s.iClsSesCre == 1)
            readCredits();
        if (s.iClsSesAss == 1)
            readAbsences();
        if (s.iClsSesDeb == 1 && s.iClsSesEsi == 1 && s.iClsSesVot == 1)
            readDebts();
        if (s.iClsSesGdz == 1)
            readJudgements();
    }

    const Session& session() const { return m_session; }
    const QString& folder() const { return m_folder; }

    QHash<int, SubjectInfo> subjects; // iClsSesMatId → code and name (first row)
    // Set by readSubjects; left empty when no subject qualifies, which disables the conduct
    // checks.
    std::optional<int> conductMatId;
    QHash<int, std::vector<Component>> components; // iSitId → in file order
    // Both stay empty unless the session flags iClsSesVtp or iClsSesVot equal 1.
    QHash<CellKey, Mark> proposals, grades;
    QHash<int, std::optional<int>> outcomeOf;   // iSitId → iPosFinId of the first row
    QHash<int, int> finalState;                 // iPosFinId → iStaFinId
    QHash<QPair<int, int>, int> recordsInPhase; // (iSitId, phase) → count
    // Holds only remedial rows with a non-null iMatId, while recordsInPhase counts every row.
    QSet<CellKey> recordOf;                     // (iSitId, iMatId, phase)
    struct Credit {
        int credit = 0;
        std::optional<int> band;
        int byAverage = 0, extra = 0, outOfBand = 0;
        int iAcsId = 0;
    };
    QHash<int, Credit> creditOf;                 // iSitId → first row
    QHash<int, QHash<int, int>> creditsByPerson; // iAnaId → iAnsId → credit (first row)
    // Kept in load order for BandOf; bandById keeps the first band of each id.
    std::vector<board::credits::Band> bands;
    QHash<int, board::credits::Band> bandById;
    struct Absence {
        int iClsSesMatId = 0;
        QString text;
    };
    QHash<int, std::vector<Absence>> absences; // iSitId → the session's rows
    QSet<QPair<int, int>> debts;               // (iSitId, iMatId) of the session's year
    QSet<int> judged;                          // iSitId with a judgement in the session

private:
    void readSubjects() {
        dpk::Table t = openSource(m_folder, "ClsMat.xml");
        const int fId = t.requireField(u"iClsSesMatId"), fMat = t.requireField(u"iMatId"),
                  fCode = t.requireField(u"sMatCodCorvex"), fName = t.requireField(u"sMatLDesc");
        std::optional<int> coded;
        for (t.first(); !t.eof(); t.next()) {
            const auto mat = key(t, fMat);
            const QString code = t.field(fCode).asString();
            // A row with iMatId 2 wins over a row coded CONDOTTA whatever their order, because the
            // coded one is used only when no such row exists.
            if (mat && *mat == 2)
                conductMatId = 2;
            if (mat && !coded && code == QLatin1String("CONDOTTA"))
                coded = mat;
            // The first row of each iClsSesMatId supplies the code and name; later duplicates are
            // ignored.
            if (const auto id = key(t, fId); id && !subjects.contains(*id))
                subjects.insert(*id, {code, t.field(fName).asString()});
        }
        if (!conductMatId)
            conductMatId = coded;
    }

    void readComponents() {
        dpk::Table t = openSource(m_folder, "AluMat.xml");
        const int fSes = t.requireField(u"iClsSesId"), fAns = t.requireField(u"iAnsId"),
                  fSit = t.requireField(u"iSitId"), fTass = t.requireField(u"iCmpScaTass"),
                  fMat = t.requireField(u"iClsSesMatId"), fCmp = t.requireField(u"iCmpScaId"),
                  fMatId = t.requireField(u"iMatId"), fIn = t.requireField(u"iMatInMedia"),
                  fName = t.requireField(u"sMatLDesc"), fCmpName = t.requireField(u"sCmpLDesc");
        for (t.first(); !t.eof(); t.next()) {
            // Keeps rows of this session and year whose iCmpScaTass is 0. A null in any of these
            // fields makes key() return nothing, which never equals a value, so the row is
            // dropped.
            if (key(t, fSes) != m_session.iClsSesId || key(t, fAns) != m_session.iAnsId || key(t, fTass) != 0)
                continue;
            const auto sit = key(t, fSit), mat = key(t, fMat), cmp = key(t, fCmp);
            if (!sit || !mat || !cmp)
                continue;
            // Rows are appended in file order, which decides the order of a student's findings.
            components[*sit].push_back(
                {*mat, *cmp, key(t, fMatId), intOr0(t, fIn), t.field(fName).asString(), t.field(fCmpName).asString()});
        }
    }

    void readOutcomes() {
        if (m_session.iClsSesEsi != 1)
            return;
        dpk::Table fin = openSource(m_folder, "ClsFin.xml");
        const int fSit = fin.requireField(u"iSitId"), fPos = fin.requireField(u"iPosFinId");
        for (fin.first(); !fin.eof(); fin.next())
            if (const auto sit = key(fin, fSit); sit && !outcomeOf.contains(*sit))
                outcomeOf.insert(*sit, key(fin, fPos));
        dpk::Table esi = openSource(m_folder, "Esi_Esito.xml");
        const int fId = esi.requireField(u"iPosFinId"), fState = esi.requireField(u"iStaFinId");
        for (esi.first(); !esi.eof(); esi.next())
            if (const auto id = key(esi, fId); id && !finalState.contains(*id))
                finalState.insert(*id, intOr0(esi, fState));
    }

    void readRemedial() {
        dpk::Table t = openSource(m_folder, "Rec.xml");
        const int fSit = t.requireField(u"iSitId"), fMat = t.requireField(u"iMatId"),
                  fPhase = t.requireField(u"iAnsFreDwgId");
        for (t.first(); !t.eof(); t.next()) {
            const auto sit = key(t, fSit), phase = key(t, fPhase);
            if (!sit || !phase)
                continue;
            // Every row with a situation and a phase is counted, even when its iMatId is null.
            ++recordsInPhase[{*sit, *phase}];
            if (const auto mat = key(t, fMat))
                recordOf.insert({*sit, *mat, *phase});
        }
    }

    void readCredits() {
        dpk::Table t = openSource(m_folder, "ClsCre.xml");
        const int fSit = t.requireField(u"iSitId"), fCre = t.requireField(u"iCreCredito"),
                  fBnd = t.requireField(u"iBndId"), fPer = t.requireField(u"iCrePerMedia"),
                  fExtra = t.requireField(u"iCreFrmSco"), fOut = t.requireField(u"iCreOutBanda"),
                  fAna = t.requireField(u"iAnaId"), fAns = t.requireField(u"iAnsId"), fAcs = t.requireField(u"iAcsId");
        for (t.first(); !t.eof(); t.next()) {
            // The first credit row of a situation supplies its credit, band and parts.
            if (const auto sit = key(t, fSit); sit && !creditOf.contains(*sit))
                creditOf.insert(*sit, {intOr0(t, fCre), key(t, fBnd), intOr0(t, fPer), intOr0(t, fExtra),
                                       intOr0(t, fOut), intOr0(t, fAcs)});
            const auto ana = key(t, fAna), ans = key(t, fAns);
            // One credit per person and year, taken from the first row, so a repeated year is not
            // added twice to the total.
            if (ana && ans && !creditsByPerson[*ana].contains(*ans))
                creditsByPerson[*ana].insert(*ans, intOr0(t, fCre));
        }
        bands = board::credits::LoadBands(m_folder);
        if (!QFileInfo::exists(classdata::workFilePath(m_folder, QStringLiteral("Bnd_Bande.xml"))))
            openSource(m_folder, "Bnd_Bande.xml"); // says which file is missing
        // Only the first band of each id is indexed.
        for (const board::credits::Band& b : bands)
            if (!bandById.contains(b.iBndId))
                bandById.insert(b.iBndId, b);
    }

    void readAbsences() {
        dpk::Table t = openSource(m_folder, "ClsAss.xml");
        const int fSit = t.requireField(u"iSitId"), fSes = t.requireField(u"iClsSesId"),
                  fMat = t.requireField(u"iClsSesMatId"), fText = t.requireField(u"sValLDesc");
        for (t.first(); !t.eof(); t.next()) {
            const auto sit = key(t, fSit);
            // Only rows of this session are kept, in file order; the hours stay raw text until
            // absences() parses them.
            if (sit && key(t, fSes) == m_session.iClsSesId)
                absences[*sit].push_back({intOr0(t, fMat), t.field(fText).asString()});
        }
    }

    void readDebts() {
        dpk::Table t = openSource(m_folder, "ClsDeb.xml");
        const int fSit = t.requireField(u"iSitId"), fMat = t.requireField(u"iMatId"), fAns = t.requireField(u"iAnsId");
        for (t.first(); !t.eof(); t.next()) {
            const auto sit = key(t, fSit), mat = key(t, fMat);
            // Debts are filtered by school year (iAnsId), not by session.
            if (sit && mat && key(t, fAns) == m_session.iAnsId)
                debts.insert({*sit, *mat});
        }
    }

    void readJudgements() {
        dpk::Table t = openSource(m_folder, "ClsGdz.xml");
        const int fSit = t.requireField(u"iSitId"), fSes = t.requireField(u"iClsSesId"),
                  fText = t.requireField(u"bGdzGiudizio");
        for (t.first(); !t.eof(); t.next()) {
            const auto sit = key(t, fSit);
            // A judgement counts only when its text is non-empty after trimming blanks.
            if (sit && key(t, fSes) == m_session.iClsSesId && !t.field(fText).asString().trimmed().isEmpty())
                judged.insert(*sit);
        }
    }

    QString m_folder;
    Session m_session;
};

// One student's pass: the row of the survey and the further findings.
class StudentCheck {
public:
    // Holds references only, so src, out and grades must outlive it. Build makes one per student,
    // which starts every per-student member afresh.
    StudentCheck(const Sources& src, std::optional<int> phase, Result& out, dpk::Table& grades)
        : m_src(src), m_s(src.session()), m_phase(phase), m_out(out), m_gradesFile(grades) {}

    // A student without a situation finds nothing of its own in any source.
    void run(std::optional<int> iSitId, int reg, int iAnaId, int iPstId, const QString& name) {
        // find() checks this same minimum value to leave iSitId unset on findings.
        m_sit = iSitId.value_or(std::numeric_limits<int>::min());
        m_reg = reg;
        dpk::Table& t = m_out.survey;
        // The appended row stays current until post(), so every later step writes its fields into
        // it.
        t.append();
        if (iSitId)
            t.field(u"iSitId").setInt(*iSitId);
        t.field(u"iSitPosReg").setInt(reg);
        t.field(u"sAnaCognomeNome").setString(name);
        // Order matters: outcome sets m_esi, which the grade and credit steps read; remedialCount
        // sets m_records, which credit reads; diagnosis reads the status fields all earlier steps
        // wrote.
        outcome();
        gradesAndProposals();
        remedialCount();
        credit(iAnaId, iPstId);
        absences();
        judgement();
        diagnosis();
        t.post();
    }

private:
    static void setStatus(dpk::Table& t, const char16_t* field, int value) {
        t.field(QStringView(field)).setInt(value);
    }
    // Reads back a field of the survey row currently being built.
    int status(const char16_t* field) const { return int(m_out.survey.field(QStringView(field)).asInt()); }

    // Each finding is appended and posted at once, in its own table, while the survey row is still
    // open.
    void find(const char* code, const QString& subject, const QString& text, Gravity gravity) {
        dpk::Table& f = m_out.findings;
        f.append();
        if (m_sit != std::numeric_limits<int>::min())
            f.field(u"iSitId").setInt(m_sit);
        f.field(u"iSitPosReg").setInt(m_reg);
        f.field(u"sCodice").setString(QString::fromLatin1(code));
        f.field(u"sMateria").setString(subject);
        f.field(u"sDescrizione").setString(text);
        f.field(u"iGravita").setInt(gravity);
        f.post();
    }

    // Traced: no outcome row, or a null outcome, gives 1. A final state of 11 gives 3 and a state
    // of 2 gives 2. Any other state, including a missing one that reads 0, gives 0. Only a
    // non-zero result is written.
    void outcome() {
        if (m_s.iClsSesEsi != 1)
            return;
        const auto it = m_src.outcomeOf.constFind(m_sit);
        if (it == m_src.outcomeOf.constEnd() || !*it) {
            m_esi = 1;
        } else {
            const int state = m_src.finalState.value(**it, 0);
            m_esi = state == 11 ? 3 : state == 2 ? 2 : 0;
        }
        if (m_esi)
            setStatus(m_out.survey, u"iEsiStatus", m_esi);
    }

    void gradesAndProposals() {
        dpk::Table& t = m_out.survey;
        // An empty list stands in when the student has no components, so the loop runs zero times.
        const std::vector<Component> none;
        const auto it = m_src.components.constFind(m_sit);
        const std::vector<Component>& rows = it == m_src.components.constEnd() ? none : *it;
        int insufficientProposals = 0;
        bool missingGrade = false, withoutRecord = false;
        int sum = 0, count = 0;
        QSet<QString> admittedInsufficient, debtless;
        for (const Component& c : rows) {
            const CellKey k{m_sit, c.iClsSesMatId, c.iCmpScaId};
            const SubjectInfo info = m_src.subjects.value(c.iClsSesMatId);
            // The component's own subject name wins; the name from ClsMat.xml fills in only when
            // it is empty.
            const QString subject = c.subject.isEmpty() ? info.name : c.subject;
            const QString where = subject + QStringLiteral(" – ") + c.component;
            if (m_s.iClsSesVtp == 1) {
                const auto p = m_src.proposals.constFind(k);
                // A missing row and an unvalued row both count as a missing proposal, reported
                // once per component.
                if (p == m_src.proposals.constEnd() || !p->valued) {
                    m_vtpMissing = true;
                    find(code::MissingProposal, subject, QStringLiteral("Manca la proposta: ") + where, Error);
                } else if (!p->sufficient) {
                    ++insufficientProposals;
                }
            }
            // With grades off, everything below is skipped, so no grade findings, conduct or
            // average are produced.
            if (m_s.iClsSesVot != 1)
                continue;
            const auto g = m_src.grades.constFind(k);
            const bool present = g != m_src.grades.constEnd() && g->valued;
            if (!present) {
                missingGrade = true;
                find(code::MissingGrade, subject, QStringLiteral("Manca il voto: ") + where, Error);
            }
            // A missing grade counts as insufficient for the admission checks below.
            const bool insufficient = !present || !g->sufficient;
            // Religion and the alternative activity do not decide admission.
            if (m_s.iClsSesEsi == 1 && insufficient && !judgedApart(info.code)) {
                // For an admitted student, a missing grade also sets the flag, but only a present
                // grade adds a finding, and only once per subject name across its components.
                if (m_esi == 0) {
                    m_admittedInsufficient = true;
                    if (present && !admittedInsufficient.contains(subject)) {
                        admittedInsufficient.insert(subject);
                        find(code::AdmittedInsufficient, subject,
                             QStringLiteral("Ammesso con insufficienza in ") + subject, Error);
                    }
                } else if (m_esi == 3) {
                    // For a suspended student, the component counts as lacking remedial work when
                    // it has no iMatId, no phase was chosen, or no record exists for the phase.
                    if (!c.iMatId || !m_phase || !m_src.recordOf.contains({m_sit, *c.iMatId, *m_phase}))
                        withoutRecord = true;
                }
            }
            if (present && !g->sufficient && !judgedApart(info.code)) {
                // Counts components, not subjects: two insufficient components of one subject add
                // 2.
                ++m_insufficientGrades;
                if (m_esi == 3 && m_s.iClsSesDeb == 1 && c.iMatId && !m_src.debts.contains({m_sit, *c.iMatId}) &&
                    !debtless.contains(subject)) {
                    debtless.insert(subject);
                    find(code::MissingDebt, subject, QStringLiteral("Manca il debito in ") + subject, Error);
                }
            }
            // The conduct grade is taken only when present; a null value keeps its text but leaves
            // m_conduct unset.
            if (c.iMatId && m_src.conductMatId && *c.iMatId == *m_src.conductMatId && present) {
                t.field(u"sVotoCond").setString(g->shortText);
                if (g->hasValue)
                    m_conduct = g->value;
                m_conductText = g->shortText;
            }
            if (c.iMatInMedia == 1) {
                // A missing grade or a null value adds 0 but still counts. Example: 6.5, 7 and a
                // missing grade give nearbyint(6.5) = 6 under the default round-to-even mode, so
                // sum 13 and count 3, and 13/3 goes to roundTwoDecimals.
                sum += present && g->hasValue ? int(std::nearbyint(g->value)) : 0;
                ++count;
            }
        }
        if (m_vtpMissing)
            setStatus(t, u"iVtpStatus", 1);
        if (insufficientProposals > 0)
            setStatus(t, u"iNrInsuf", insufficientProposals);
        // A missing grade, or an admitted student's insufficient one, outweighs a suspended
        // judgement's subject without remedial work, whatever the order of the rows.
        if (missingGrade || m_admittedInsufficient)
            setStatus(t, u"iVotStatus", 1);
        else if (withoutRecord)
            setStatus(t, u"iVotStatus", 2);
        // No average is written when no component counts, which avoids dividing by zero.
        if (count > 0)
            t.field(u"fMediaVoti").setFloat(roundTwoDecimals(double(sum) / count));

        if (m_s.iClsSesVot == 1 && m_s.iClsSesEsi == 1) {
            // A non-admitted or suspended student with no insufficient grade gives a warning; the
            // text depends on which of the two.
            if ((m_esi == 2 || m_esi == 3) && m_insufficientGrades == 0)
                find(code::NoInsufficientGrades, QString(),
                     m_esi == 2 ? QStringLiteral("Non ammesso senza voti insufficienti")
                                : QStringLiteral("Sospeso senza voti insufficienti"),
                     Warning);
            // Runs only when the conduct grade had a value; a value of 5 or less with any outcome
            // but 2 is an error.
            if (m_conduct && *m_conduct <= 5 && m_esi != 2)
                find(code::Conduct, QString(),
                     QStringLiteral("Comportamento %1: l'esito deve essere Non ammesso").arg(m_conductText), Error);
        }
    }

    // Without a chosen phase nothing is counted, and m_records stays 0 for credit().
    void remedialCount() {
        if (!m_phase)
            return;
        m_records = m_src.recordsInPhase.value({m_sit, *m_phase}, 0);
        if (m_records > 0)
            setStatus(m_out.survey, u"iNrDeb", m_records);
    }

    void credit(int iAnaId, int iPstId) {
        if (m_s.iClsSesCre != 1)
            return;
        dpk::Table& t = m_out.survey;
        const auto it = m_src.creditOf.constFind(m_sit);
        // A student without a credit row reads a credit of 0, and only a positive credit is
        // written.
        const int value = it == m_src.creditOf.constEnd() ? 0 : it->credit;
        if (value > 0)
            t.field(u"iCreCredito").setInt(value);
        const board::credits::Band* band = nullptr;
        if (it != m_src.creditOf.constEnd() && it->band) {
            const auto b = m_src.bandById.constFind(*it->band);
            if (b != m_src.bandById.constEnd()) {
                band = &*b;
                // Example: a band from 7 to 8 flags a credit of 9, and flags a credit of 8 only
                // when the student has remedial records in the phase; a credit of 7 is never
                // flagged.
                if (value > band->iBndCreMax || (value > band->iBndCreMin && m_records > 0))
                    setStatus(t, u"iCreStatus", 1);
            }
        }

        // Further findings about an admitted student's credit.
        if (m_s.iClsSesEsi == 1 && m_esi == 0) {
            if (value <= 0) {
                find(code::AdmittedWithoutCredit, QString(), QStringLiteral("Ammesso senza credito"), Error);
            } else {
                if (band && value < band->iBndCreMin)
                    find(code::CreditBelowBand, QString(), QStringLiteral("Credito sotto la banda"), Error);
                // Unless the credit is marked out of band, it must equal the average part plus the
                // extra point; example: 6 + 1 requires 7.
                if (it->outOfBand == 0 && value != it->byAverage + it->extra)
                    find(code::CreditNotSum, QString(),
                         QStringLiteral("Credito attribuito diverso da credito per media + punto"), Error);
                if (m_s.iClsSesVot == 1) {
                    // Build opens the grades table exactly when grades, credits and outcomes are
                    // all enabled, which holds on this path.
                    const std::optional<double> average = classdata::StudentAverage(
                        {.iSitId = m_sit, .iPstId = iPstId, .iClsSesId = m_s.iClsSesId}, m_gradesFile, m_src.folder());
                    const board::credits::Band* expected =
                        average ? board::credits::BandOf(*average, it->iAcsId ? it->iAcsId : m_s.iAcsId, m_src.bands)
                                : nullptr;
                    // No average or no matching band gives 0, so a credit row without a band
                    // passes this check and a row with one is reported.
                    const int expectedId = expected ? expected->iBndId : 0;
                    if (expectedId != it->band.value_or(0))
                        find(code::BandNotOfAverage, QString(), QStringLiteral("Banda non corrispondente alla media"),
                             Error);
                }
            }
        }
        // Sums the person's credits over all years whatever the outcome; a null iAnaId reads as 0
        // through intOr0.
        if (const auto years = m_src.creditsByPerson.constFind(iAnaId); years != m_src.creditsByPerson.constEnd()) {
            int total = 0;
            for (int c : *years)
                total += c;
            if (total > 40)
                find(code::CreditTotal, QString(), QStringLiteral("Totale crediti del triennio %1 oltre 40").arg(total),
                     Error);
        }
    }

    void absences() {
        if (m_s.iClsSesAss != 1)
            return;
        const auto it = m_src.absences.constFind(m_sit);
        if (it == m_src.absences.constEnd())
            return;
        int total = 0;
        for (const Sources::Absence& a : *it) {
            // Non-numeric text adds nothing to the total and gives a warning naming the subject.
            if (const auto hours = wholeNumber(a.text)) {
                total += *hours;
            } else {
                const QString subject = m_src.subjects.value(a.iClsSesMatId).name;
                find(code::AbsenceNotNumber, subject,
                     QStringLiteral("Assenze in %1 non numeriche: \"%2\"").arg(subject, a.text), Warning);
            }
        }
        // Written even when 0, but only for students with absence rows.
        m_out.survey.field(u"iNrTotAss").setInt(total);
    }

    void judgement() {
        // With judgements enabled, a student without a non-empty judgement in the session gets a
        // warning.
        if (m_s.iClsSesGdz == 1 && !m_src.judged.contains(m_sit))
            find(code::MissingJudgement, QString(), QStringLiteral("Manca il giudizio"), Warning);
    }

    void diagnosis() {
        dpk::Table& t = m_out.survey;
        // OK needs no status flags from proposals, grades or credits, and an outcome other than 1.
        bool ok = status(u"iVtpStatus") == 0 && status(u"iVotStatus") == 0 && status(u"iCreStatus") == 0 &&
                  status(u"iEsiStatus") != 1;
        const int esi = status(u"iEsiStatus");
        // Remedial records are consistent only with a suspended outcome.
        if (esi != 3 && status(u"iNrDeb") > 0)
            ok = false;
        // A session without proposals judges by the insufficient grades instead.
        const int insufficient = m_s.iClsSesVtp == 1 ? status(u"iNrInsuf") : m_insufficientGrades;
        // A non-admitted or suspended student needs at least one insufficient mark, and must not
        // have a credit.
        if (esi != 0 && insufficient == 0)
            ok = false;
        if (esi != 0 && status(u"iCreCredito") > 0)
            ok = false;
        // When any rule fails, sDiagnosi stays unset rather than holding a failure text.
        if (ok)
            t.field(u"sDiagnosi").setString(QStringLiteral("OK"));
    }

    const Sources& m_src;
    const Session& m_s;
    std::optional<int> m_phase;
    Result& m_out;
    dpk::Table& m_gradesFile;
    // m_sit holds the minimum int for a student without a situation; see run().
    int m_sit = 0, m_reg = 0;
    int m_esi = 0;
    int m_records = 0;
    int m_insufficientGrades = 0;
    bool m_vtpMissing = false;
    bool m_admittedInsufficient = false;
    // Empty unless the conduct grade had a value, which turns off the conduct check.
    std::optional<double> m_conduct;
    QString m_conductText;
};

// Field counts, names (ignoring case) and types must match position by position, so reordered
// fields count as a different layout.
bool sameLayout(const dpk::Table& t, const dpk::Table& expected) {
    if (t.fieldCount() != expected.fieldCount())
        return false;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.fields()[std::size_t(i)].name.compare(expected.fields()[std::size_t(i)].name, Qt::CaseInsensitive) != 0 ||
            t.fields()[std::size_t(i)].type != expected.fields()[std::size_t(i)].type)
            return false;
    return true;
}

// The stored table of a layout; an unusable file gives way to an empty one.
dpk::Table loadDerived(const QString& folder, const QString& name, dpk::Table empty) {
    const QString path = classdata::workFilePath(folder, name);
    // A missing file, a failed load or a different layout all end with the empty table saved in
    // its place and returned.
    if (QFileInfo::exists(path)) {
        try {
            dpk::Table t;
            t.loadFromFile(path);
            if (sameLayout(t, empty))
                return t;
        } catch (const dpk::Error&) {
            // derived data: replaced below
        }
    }
    empty.saveToFile(path);
    return empty;
}

} // namespace

Session ReadSession(const QString& folder) {
    // Only the first row is read; an empty table is an error.
    dpk::Table t = openSource(folder, "ClsSes.xml");
    if (t.isEmpty())
        throw dpk::Error(QStringLiteral("Il file ClsSes.xml non contiene la sessione."));
    t.first();
    // An absent field reads as 0, which turns its feature off.
    auto flag = [&](const char16_t* name) { return t.hasField(name) ? int(t.field(QStringView(name)).asInt()) : 0; };
    Session s;
    s.iClsSesId = flag(u"iClsSesId");
    s.iAnsId = flag(u"iAnsId");
    s.iAcsId = flag(u"iAcsId");
    // Left at Session's default when the field is absent or null.
    if (t.hasField(u"iAnsFreDwgId") && !t.field(u"iAnsFreDwgId").isNull())
        s.iAnsFreDwgId = int(t.field(u"iAnsFreDwgId").asInt());
    s.iClsSesVtp = flag(u"iClsSesVtp");
    s.iClsSesVot = flag(u"iClsSesVot");
    s.iClsSesDeb = flag(u"iClsSesDeb");
    s.iClsSesEsi = flag(u"iClsSesEsi");
    s.iClsSesCre = flag(u"iClsSesCre");
    s.iClsSesAss = flag(u"iClsSesAss");
    s.iClsSesGdz = flag(u"iClsSesGdz");
    return s;
}

std::vector<Phase> ReadPhases(const QString& folder) {
    // All phases in file order; the list's order defines the indexes PreselectedPhase returns.
    dpk::Table t = openSource(folder, "FasiRec.xml");
    const int fId = t.requireField(u"iAnsFreDwgId"), fText = t.requireField(u"sFreSDesc");
    std::vector<Phase> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back({int(t.field(fId).asInt()), t.field(fText).asString()});
    return out;
}

// Example with phase ids [3, 5]: a session phase of 5 gives index 1, 7 gives -1, and none or 0
// gives 0, the first phase; an empty list always gives -1.
int PreselectedPhase(const std::vector<Phase>& phases, std::optional<int> sessionPhase) {
    if (phases.empty())
        return -1;
    if (!sessionPhase || *sessionPhase <= 0)
        return 0;
    for (std::size_t i = 0; i < phases.size(); ++i)
        if (phases[i].iAnsFreDwgId == *sessionPhase)
            return int(i);
    return -1;
}

dpk::Table EmptySurvey() { return classdata::emptyWorkTable(kSurveyFile); }
dpk::Table EmptyFindings() { return classdata::emptyWorkTable(kFindingsFile); }

Result Build(const QString& folder, std::optional<int> phase, const std::function<void(int, int)>& progress) {
    const Session session = ReadSession(folder);
    dpk::Table students = openSource(folder, "ClsAlu.xml");
    const Sources sources(folder, session);
    dpk::Table grades;
    // The grades table is needed only by the credit band check, which runs only under these three
    // flags.
    if (session.iClsSesVot == 1 && session.iClsSesCre == 1 && session.iClsSesEsi == 1)
        grades = openSource(folder, "ClsVot.xml");
    Result out{EmptySurvey(), EmptyFindings()};
    const int fSit = students.requireField(u"iSitId"), fReg = students.requireField(u"iSitPosReg"),
              fAna = students.requireField(u"iAnaId"), fPst = students.requireField(u"iPstId"),
              fSurname = students.requireField(u"sAnaCognome"), fName = students.requireField(u"sAnaNome");
    const int total = students.recordCount();
    int done = 0;
    // One fresh StudentCheck per student row, so the survey has one row per student, in file order
    // until indexed.
    for (students.first(); !students.eof(); students.next()) {
        StudentCheck check(sources, phase, out, grades);
        check.run(key(students, fSit), intOr0(students, fReg), intOr0(students, fAna), intOr0(students, fPst),
                  students.field(fSurname).asString() + QLatin1Char(' ') + students.field(fName).asString());
        if (progress)
            progress(++done, total);
    }
    out.survey.mergeChangeLog();
    out.findings.mergeChangeLog();
    // Both tables are indexed by register position and set on their first row, as LoadStored
    // leaves them.
    out.survey.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    out.findings.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    out.survey.first();
    out.findings.first();
    return out;
}

void Store(const QString& folder, const Result& result) {
    const QString surveyPath = classdata::workFilePath(folder, kSurveyFile);
    const QString findingsPath = classdata::workFilePath(folder, kFindingsFile);
    // Both tables are serialized before any file is touched, so a failure here leaves the stored
    // files as they were.
    const QByteArray survey = result.survey.saveToBytes(dpk::FileForm::Xml);
    const QByteArray findings = result.findings.saveToBytes(dpk::FileForm::Xml);
    // The findings go first; when the survey cannot follow, they are put back as they were.
    QFile old(findingsPath);
    const bool existed = old.exists();
    QByteArray before;
    if (existed) {
        // The old findings are read first so they can be written back if the survey write fails.
        if (!old.open(QIODevice::ReadOnly))
            throw files::WriteError(QStringLiteral("Impossibile leggere \"%1\".").arg(findingsPath));
        before = old.readAll();
        old.close();
    }
    files::writeFileAtomically(findingsPath, findings);
    try {
        files::writeFileAtomically(surveyPath, survey);
    } catch (...) {
        // Restores the old findings, or removes the new file when none existed before.
        try {
            if (existed)
                files::writeFileAtomically(findingsPath, before);
            else
                QFile::remove(findingsPath);
        } catch (...) {
            // the survey's error is the one to tell
        }
        // Rethrows the survey's original error even when the restore also failed.
        throw;
    }
}

Result LoadStored(const QString& folder) {
    // Each file falls back to its empty layout on its own, so one usable file is kept even if the
    // other is replaced.
    Result out{loadDerived(folder, kSurveyFile, EmptySurvey()), loadDerived(folder, kFindingsFile, EmptyFindings())};
    out.survey.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    out.findings.setIndexFieldNames(QStringLiteral("iSitPosReg"));
    out.survey.first();
    out.findings.first();
    return out;
}

QString CellText(const dpk::Table& table, int row, const QString& field) {
    // An unknown field or an invalid value gives empty text.
    const int f = table.fieldIndex(field);
    if (f < 0)
        return {};
    const QVariant v = table.variantAt(row, f);
    if (!v.isValid())
        return {};
    if (field.compare(QLatin1String("fMediaVoti"), Qt::CaseInsensitive) == 0)
        return QString::number(v.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return table.stringAt(row, f);
}

QStringList StatusWords(const dpk::Table& t, int row, const Session& s) {
    // Five words in fixed order: proposals, grades, outcome, remedial records, credit; a feature
    // switched off in the session shows "-".
    auto value = [&](const char16_t* field) { return int(t.variantAt(row, t.requireField(field)).toInt()); };
    const QString off = QStringLiteral("-");
    const QString ok = QStringLiteral("ok");
    QStringList out;
    out << (s.iClsSesVtp != 1 ? off : value(u"iVtpStatus") == 1 ? QStringLiteral("manca") : ok);
    const int vot = value(u"iVotStatus");
    out << (s.iClsSesVot != 1 ? off
            : vot == 1        ? QStringLiteral("incoerente")
            : vot == 2        ? QStringLiteral("senza recupero")
                              : ok);
    const int esi = value(u"iEsiStatus");
    out << (s.iClsSesEsi != 1 ? off
            : esi == 1        ? QStringLiteral("manca")
            : esi == 2        ? QStringLiteral("non ammesso")
            : esi == 3        ? QStringLiteral("sospeso")
                              : QStringLiteral("ammesso"));
    // This column has no session flag: records with an outcome other than 3 show "incoerente",
    // else "ok".
    out << (value(u"iNrDeb") > 0 && esi != 3 ? QStringLiteral("incoerente") : ok);
    out << (s.iClsSesCre != 1 ? off : value(u"iCreStatus") == 1 ? QStringLiteral("fuori banda") : ok);
    return out;
}

// Any value other than Error reads as "avviso".
QString GravityWord(int gravity) { return gravity == Error ? QStringLiteral("errore") : QStringLiteral("avviso"); }

} // namespace survey
