/*
 * Turns a generated DemoClass into a work folder. Each table starts from the empty work table that
 * classdata gives for its file name, gets its rows through add or addRow, and is saved under the
 * folder. Info.ini and one XHTML history page per student are written as plain files. FolderWriter
 * keeps the folder path and a reference to the class, which must outlive it; writeAll calls one
 * method per group of files, and each method numbers its own rows with local counters.
 * Current-session rows use the current class session and the inserted() timestamp, while
 * earlier-year rows use the entries of c.years for those years.
 */
#include "tools/mkclass/writer.h"

#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "platform/files/atomicfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace mkclass {
namespace {

// ---------------------------------------------------------------------------------------
// Writing.

using Row = std::initializer_list<std::pair<const char*, QVariant>>;
using Fields = std::vector<std::pair<const char*, QVariant>>;

// Works for both a braced Row and a Fields vector, so writeCredits can build a row piece by piece
// before adding it. Field names are given as Latin-1, and a null QVariant is how an absent value
// arrives here.
template <typename Values> void addRow(dpk::Table& t, const Values& row) {
    t.append();
    for (const auto& [name, value] : row)
        t.field(QString::fromLatin1(name)).setVariant(value);
    t.post();
}
void add(dpk::Table& t, Row row) { addRow(t, row); }

// A decimal number as the school office writes it: "7,25".
QString decimal(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Zero means "none" for the ids and counts passed here, so nullable(0) gives a null field and an
// id of 0 is never written.
QVariant nullable(int v) { return v ? QVariant(v) : QVariant(); }
// An invalid date, such as a debt not yet checked, becomes a null field.
QVariant nullable(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
// An empty text, such as the address of the student who has none, becomes a null field.
QVariant nullable(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Holds c by reference and copies nothing from it, so the DemoClass must outlive the writer.
// writeFolder meets this by using a temporary writer.
class FolderWriter {
public:
    FolderWriter(QString dir, const DemoClass& demo) : m_dir(std::move(dir)), c(demo) {}

    // No step reads a file another step wrote, and each builds its tables from c alone. The order
    // therefore only decides which files are already on disk if a later step throws.
    void writeAll() {
        writeSession();
        writeStudents();
        writeSubjects();
        writeStudentSubjects();
        writeScales();
        writeGrades();
        writeTaxonomiesAbsencesAids();
        writeNotesAndJudgements();
        writeOutcomes();
        writeCredits();
        writeDebts();
        writeTeachers();
        writeRemedial();
        writeSchool();
        // These tables are saved with the columns emptyWorkTable gives them and no rows.
        writeEmpty({"Ricog.xml", "RicogAltri.xml", "DocClsOrdinati.xml"});
        writeInfoIni();
        writeHistories();
    }

private:
    const Year& thisYear() const { return c.thisYear(); }
    int clsId() const { return thisYear().clsId; }

    // The columns of each table come from classdata for that file name, so rows here only set
    // fields that table already has.
    dpk::Table table(const char* name) const { return classdata::emptyWorkTable(QString::fromLatin1(name)); }
    void save(dpk::Table& t, const char* name) const {
        t.saveToFile(classdata::workFilePath(m_dir, QString::fromLatin1(name)));
    }
    void writeEmpty(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            dpk::Table t = table(n);
            save(t, n);
        }
    }

    // One row for the current class session. The admission note and the flags for aids, outcomes
    // and credits are set only in the final meeting; the note names the State exam in the last
    // course year and the next class otherwise.
    void writeSession() const {
        const bool fin = c.final();
        QString note;
        if (fin)
            note = c.courseYear() == kMaxCourseYear ? QStringLiteral("Ammissione all'Esame di Stato")
                                                    : QStringLiteral("Ammissione alla classe successiva");
        dpk::Table ses = table("ClsSes.xml");
        add(ses, {{"iClsSesId", c.clsSesId()},
                  {"iAnsSesDwgId", c.sesOfYearId()},
                  {"iClsId", clsId()},
                  {"sClsDesc", thisYear().cls},
                  {"iSesId", c.sessionNo()},
                  {"sSesDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre")},
                  {"sSesNote", nullable(note)},
                  {"iSfiId", c.sessionNo()},
                  {"sSfiLDesc", fin ? QStringLiteral("Scrutinio finale") : QStringLiteral("Scrutinio intermedio")},
                  {"sSfiSDesc", fin ? QStringLiteral("Finale") : QStringLiteral("Intermedio")},
                  {"iAnsId", kAnsId},
                  {"sAnnoScol", schoolYearText(thisYear())},
                  {"iAcsId", c.courseYear()},
                  {"iAcsAnnoCorso", c.courseYear()},
                  {"iClsSesVot", 1},
                  {"iClsSesVtp", 1},
                  {"iClsSesTas", 1},
                  {"iClsSesAss", 1},
                  {"iClsSesAiu", fin ? 1 : 0},
                  {"iClsSesNot", 1},
                  {"iClsSesDeb", 1},
                  {"iClsSesEsi", fin ? 1 : 0},
                  {"iClsSesCre", fin ? 1 : 0},
                  {"iClsSesGdz", 1},
                  {"iAnsFreDwgId", fin ? kPhaseSummer : kPhaseFirstTerm},
                  {"sPstLDesc", QStringLiteral("Liceo scientifico")}});
        save(ses, "ClsSes.xml");

        // One row per entry of c.years (three), each with its own school-year text and start and
        // end dates.
        dpk::Table ans = table("Ans.xml");
        for (const Year& y : c.years)
            add(ans, {{"iAnsId", y.ansId},
                      {"sAnnoScol", schoolYearText(y)},
                      {"dAnsCorvexInizio", yearStart(y)},
                      {"dAnsCorvexFine", yearEnd(y)}});
        save(ans, "Ans.xml");
    }

    // One row per student in register order, with the current year's iSitId.
    void writeStudents() const {
        dpk::Table t = table("ClsAlu.xml");
        for (const Student& st : c.students)
            add(t, {{"iSitPosReg", st.reg},
                    {"sAnaCognome", st.surname},
                    {"sAnaNome", st.name},
                    {"iAnaId", st.anaId()},
                    {"iSitId", st.sitId(kCurrent)},
                    {"iPstId", st.pst},
                    {"iClsId", clsId()},
                    {"sSexSDesc", st.female ? QStringLiteral("F") : QStringLiteral("M")},
                    {"sAbtIndirizzo", nullable(st.street)},
                    {"sCapValue", nullable(st.postcode)},
                    {"sComDesc", nullable(st.town)},
                    {"sProSigla", nullable(st.province)}});
        save(t, "ClsAlu.xml");
    }

    // The class sessions of this year up to the current one.
    std::vector<int> sessionsSoFar() const { return c.final() ? std::vector<int>{1, 2} : std::vector<int>{1}; }

    // For each session so far, every subject taught in this course year gets one MatCls row and
    // one ClsMat row per component. In the final meeting each subject therefore appears twice,
    // once for each of its two class-session ids.
    void writeSubjects() const {
        dpk::Table clsMat = table("ClsMat.xml");
        dpk::Table matCls = table("MatCls.xml");
        for (int ses : sessionsSoFar()) {
            const int clsSesId = classSessionIdOf(thisYear(), ses);
            for (const Subject& s : kSubjects) {
                if (!taughtIn(s, c.courseYear()))
                    continue;
                const int clsSesMatId = classSessionSubjectId(clsSesId, s.no);
                add(matCls, {{"iClsSesMatId", clsSesMatId},
                             {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                             {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                             {"sMatCodUser", QString::fromUtf8(s.code)},
                             {"sMatCodMin", QString::fromUtf8(s.codMin)},
                             {"iClsId", clsId()}});
                for (int comp : componentsOf(s, true)) {
                    const Component& k = component(comp);
                    // iCmpScaInMedia is the inverse of tass, so a taxonomy component never counts
                    // in the average. iMatRmaPstOrdine is null for a subject whose order is 0.
                    add(clsMat, {{"iClsSesMatId", clsSesMatId},
                                 {"iMatRmaPstOrdine", nullable(s.order)},
                                 {"iMatId", matId(s)},
                                 {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                                 {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                                 {"sMatCodUser", QString::fromUtf8(s.code)},
                                 {"sMatCodMin", QString::fromUtf8(s.codMin)},
                                 {"sMatCodCorvex", QString::fromUtf8(s.codCorvex)},
                                 {"iCmpScaId", k.id},
                                 {"iScaId", k.scaId},
                                 {"iCmpScaTass", k.tass},
                                 {"iCmpScaInMedia", k.tass ? 0 : 1},
                                 {"sCmpLDesc", QString::fromUtf8(k.ldesc)},
                                 {"sCmpSDesc", QString::fromUtf8(k.sdesc)},
                                 {"sScaDesc", QString::fromUtf8(scaleDesc(k.scaId))},
                                 {"iAnsSesDwgId", sessionOfYearId(thisYear(), ses)},
                                 {"iClsId", clsId()},
                                 {"iClsSesId", clsSesId},
                                 {"iMatRmaId", matRmaId(s)},
                                 {"iMatInMedia", s.inAverage ? 1 : 0},
                                 {"iCmpScaOrdine", k.order}});
                }
            }
        }
        save(clsMat, "ClsMat.xml");
        save(matCls, "MatCls.xml");

        // The plan rows use the same bit test as Student::takes: InPlan7 for kPstId and InPlan8
        // for the alternative plan.
        dpk::Table plans = table("MatRmaPst.xml");
        for (int pst : {kPstId, kPstIdAlternative})
            for (const Subject& s : kSubjects)
                if ((s.plan & (pst == kPstId ? InPlan7 : InPlan8)) && taughtIn(s, c.courseYear()))
                    add(plans, {{"iMatRmaId", matRmaId(s)},
                                {"iPstId", pst},
                                {"iMatRmaPstInMedia", s.inAverage ? 1 : 0},
                                {"iMatRmaPstOrdine", s.order}});
        save(plans, "MatRmaPst.xml");

        // Every component is written with its weight, whether or not it is used this year.
        dpk::Table cmp = table("CmpSca.xml");
        for (const Component& k : kComponents)
            add(cmp, {{"iCmpScaId", k.id}, {"iCmpPeso", k.weight}});
        save(cmp, "CmpSca.xml");
    }

    // Per student, the subjects and components of the final sessions of the earlier years
    // and of the sessions of this year so far.
    void writeStudentSubjects() const {
        struct Ses {
            int yearIndex;
            int ses;
        };
        // These are the final session (2) of the two earlier years, then this year's sessions so
        // far: four sessions per student in the final meeting and three in the first term.
        std::vector<Ses> sessions{{0, 2}, {kPrevious, 2}};
        for (int ses : sessionsSoFar())
            sessions.push_back({kCurrent, ses});
        dpk::Table t = table("AluMat.xml");
        for (const Student& st : c.students) {
            for (const Ses& ss : sessions) {
                const Year& y = c.years[std::size_t(ss.yearIndex)];
                // current makes takes admit the outside-plan subject only this year, and it
                // selects the component set passed to componentsOf.
                const bool current = ss.yearIndex == kCurrent;
                const int clsSesId = classSessionIdOf(y, ss.ses);
                for (const Subject& s : kSubjects) {
                    if (!st.takes(s, y.courseYear, current))
                        continue;
                    for (int comp : componentsOf(s, current)) {
                        const Component& k = component(comp);
                        // The ids come from the session's own year (iAnsId, iClsId, iSitId), so
                        // the rows of earlier years point at those years' classes.
                        add(t, {{"iClsSesMatId", classSessionSubjectId(clsSesId, s.no)},
                                {"iMatId", matId(s)},
                                {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                                {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                                {"sMatCodUser", QString::fromUtf8(s.code)},
                                {"sMatCodMin", QString::fromUtf8(s.codMin)},
                                {"iCmpScaId", k.id},
                                {"iScaId", k.scaId},
                                {"iCmpScaTass", k.tass},
                                {"iCmpScaInMedia", k.tass ? 0 : 1},
                                {"sCmpLDesc", QString::fromUtf8(k.ldesc)},
                                {"sCmpSDesc", QString::fromUtf8(k.sdesc)},
                                {"sScaDesc", QString::fromUtf8(scaleDesc(k.scaId))},
                                {"iSitId", st.sitId(ss.yearIndex)},
                                {"iClsSesId", clsSesId},
                                {"iAnaId", st.anaId()},
                                {"iAnsId", y.ansId},
                                {"iClsId", y.clsId},
                                {"iMatRmaId", matRmaId(s)},
                                {"iMatInMedia", s.inAverage ? 1 : 0},
                                {"iCmpScaOrdine", k.order},
                                {"iMatRmaPstOrdine", nullable(s.order)}});
                    }
                }
            }
        }
        save(t, "AluMat.xml");
    }

    // A level that carries no number, such as a not-classified grade, writes a null iValDato.
    static QVariant valueOf(const Level& l) { return l.valued ? QVariant(l.value) : QVariant(); }

    void writeScales() const {
        dpk::Table lv = table("LivVot_Tas.xml");
        // Every allowed level of every component's grade scale, taxonomy scales included.
        for (const Component& k : kComponents)
            for (const Level& l : c.scales.gradeScale(k.id))
                if (levelAllowed(k.id, l))
                    add(lv, {{"iCmpScaId", k.id},
                             {"iCmpScaTass", k.tass},
                             {"iValId", l.id},
                             {"sValSDesc", l.sdesc},
                             {"sValLDesc", l.ldesc},
                             {"iValDato", valueOf(l)},
                             {"bValSuff", l.sufficient ? 1 : 0},
                             {"bValInMed", l.inAverage ? 1 : 0}});
        save(lv, "LivVot_Tas.xml");

        dpk::Table lp = table("LivVtp.xml");
        // Proposals exist only for components that are not taxonomies. Each row names the grade
        // level that the proposal's gradeIndex points to, and takes its sufficiency from that
        // level.
        for (const Component& k : kComponents) {
            if (k.tass)
                continue;
            const std::vector<Level>& grades = c.scales.gradeScale(k.id);
            for (const Level& p : c.scales.proposalScale(k.id)) {
                if (!levelAllowed(k.id, p))
                    continue;
                const Level& g = grades[std::size_t(p.gradeIndex)];
                // Only components on scale 1 carry a debt and a remedial type; the others get (0,
                // 0), which nullable turns into null fields.
                const auto [debt, type] = k.scaId == 1 ? implications(p) : std::pair{0, 0};
                // The type is 1-based: type 2 reads kRemedialTypes[1], and type 0 gives no
                // remedial fields. debt indexes kDebtTypes the same way.
                const Coded* tre = type ? &kRemedialTypes[type - 1] : nullptr;
                add(lp, {{"iCmpScaId", k.id},
                         {"iCmpScaTass", 0},
                         {"iValId", p.id},
                         {"sValSDesc", p.sdesc},
                         {"sValLDesc", p.ldesc},
                         {"iValDato", valueOf(p)},
                         {"bValSuff", g.sufficient ? 1 : 0},
                         {"iScaLivId", g.id},
                         {"sLivSDesc", g.sdesc},
                         {"sLivLDesc", g.ldesc},
                         {"bValInMed", p.inAverage ? 1 : 0},
                         {"iDtpId", nullable(debt)},
                         {"sDtdLDesc", debt ? QString::fromUtf8(kDebtTypes[debt - 1].ldesc) : QVariant()},
                         {"iTreId", nullable(type)},
                         {"sTreSDesc", tre ? QString::fromUtf8(tre->sdesc) : QVariant()},
                         {"sTreLDesc", tre ? QString::fromUtf8(tre->ldesc) : QVariant()},
                         {"iTrePeso", tre ? QVariant(tre->value) : QVariant()}});
            }
        }
        save(lp, "LivVtp.xml");
    }

    // One grade-like row of the current session. `level` gives its sufficiency, value and
    // averaging; `sufficient` overrides the level's own (a proposal is as sufficient as the
    // grade it stands for).
    void addValue(dpk::Table& t, const Student& st, int subj, int pk, int valId, const QString& s, const QString& l,
                  const Level* level = nullptr, int comp = 0, bool sufficient = false) const {
        // Every row is tied to the current class session and dated by inserted(), the evening
        // before the meeting at 18:30.
        t.append();
        t.field(u"iSitId").setInt(st.sitId(kCurrent));
        t.field(u"iPKId").setInt(pk);
        t.field(u"iValId").setInt(valId);
        t.field(u"sValSDesc").setString(s);
        t.field(u"sValLDesc").setString(l);
        // Rows written without a level, the absences and the aids, leave sufficiency, value,
        // averaging and component unset.
        if (level) {
            t.field(u"bValSuff").setInt(sufficient ? 1 : 0);
            if (level->valued)
                t.field(u"iValDato").setFloat(level->value);
            t.field(u"bValInMed").setInt(level->inAverage ? 1 : 0);
            t.field(u"iCmpScaId").setInt(comp);
        }
        t.field(u"iClsId").setInt(clsId());
        t.field(u"iClsSesMatId").setInt(classSessionSubjectId(c.clsSesId(), subj));
        t.field(u"iClsSesId").setInt(c.clsSesId());
        t.field(u"dInsert").setDateTime(c.inserted());
        t.field(u"dStart").setDate(yearStart(thisYear()));
        t.field(u"dEnd").setDate(yearEnd(thisYear()));
        t.post();
    }

    // Both tables share one pk per mark, so a grade row and its proposal row pair up by iPKId,
    // numbered from 1 over all the class's marks.
    void writeGrades() const {
        dpk::Table vot = table("ClsVot.xml");
        dpk::Table vtp = table("ClsVtp.xml");
        int pk = 0;
        for (const Student& st : c.students) {
            for (const Mark& m : c.marks(st)) {
                ++pk;
                // p is the proposal, behind is the grade the proposal stands for, and g is the
                // grade finally given. The proposal row is written as sufficient when behind is,
                // whatever p's own flag says.
                const Level& p = c.scales.proposalScale(m.comp)[std::size_t(m.proposal)];
                const Level& behind = c.scales.gradeScale(m.comp)[std::size_t(p.gradeIndex)];
                const Level& g = c.scales.gradeScale(m.comp)[std::size_t(m.grade)];
                addValue(vot, st, m.subject, pk, g.id, g.sdesc, g.ldesc, &g, m.comp, g.sufficient);
                addValue(vtp, st, m.subject, pk, p.id, p.sdesc, p.ldesc, &p, m.comp, behind.sufficient);
            }
        }
        save(vot, "ClsVot.xml");
        save(vtp, "ClsVtp.xml");
        // The working copies start as copies of the saved files.
        save(vot, "TmpClsVot.xml");
        save(vtp, "TmpClsVtp.xml");
    }

    void writeTaxonomiesAbsencesAids() const {
        dpk::Table tas = table("ClsTas.xml");
        dpk::Table ass = table("ClsAss.xml");
        dpk::Table aiu = table("ClsAiu.xml");
        int pkTas = 0, pkAss = 0, pkAiu = 0;
        for (const Student& st : c.students) {
            // In the final meeting the taxonomy rows come from finalTax, otherwise from firstTax.
            // Each of the three tables keeps its own pk counter starting at 1.
            for (const TaxMark& m : c.final() ? st.finalTax : st.firstTax) {
                const Level& l = c.scales.gradeScale(m.comp)[std::size_t(m.level)];
                addValue(tas, st, m.subject, ++pkTas, l.id, l.sdesc, l.ldesc, &l, m.comp, l.sufficient);
            }
            for (const auto& [subj, hours] : st.absences)
                addValue(ass, st, subj, ++pkAss, hours, QString::number(hours), QString::number(hours));
            if (!c.final())
                continue;
            std::vector<int> aided;
            // There is one aid row per subject, even when several of its components were aided;
            // the linear search skips a subject already listed. Aid rows exist only in the final
            // meeting.
            for (const Mark& m : st.final)
                if (m.aid && std::find(aided.begin(), aided.end(), m.subject) == aided.end())
                    aided.push_back(m.subject);
            for (int subj : aided)
                addValue(aiu, st, subj, ++pkAiu, 0, QStringLiteral("A"), QStringLiteral("A"));
        }
        save(tas, "ClsTas.xml");
        save(ass, "ClsAss.xml");
        save(aiu, "ClsAiu.xml");
    }

    // Indexes by reg - 1, which relies on students being in register order and numbered from 1 as
    // drawStudents leaves them. Each register constant used with it must therefore be within the
    // class size.
    const Student& student(int reg) const { return c.students[std::size_t(reg - 1)]; }

    // The subjects' names joined for a sentence: "latino e fisica".
    static QString subjectList(const std::vector<std::pair<int, const Level*>>& subjects) {
        // Uses the short names in lower case. Zero names give an empty text, one gives the name
        // alone, and three give "a, b e c".
        QStringList names;
        for (const auto& [subj, worst] : subjects)
            names << QString::fromUtf8(subject(subj).sdesc).toLower();
        if (names.size() < 2)
            return names.join(QString());
        const QString last = names.takeLast();
        return names.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
    }

    // The judgements of the current session, for the students the council discusses at
    // length.
    std::vector<std::pair<const Student*, QString>> judgements() const {
        std::vector<std::pair<const Student*, QString>> out;
        const bool lastYear = c.courseYear() == kMaxCourseYear;
        for (const Student& st : c.students) {
            QString text;
            // The first matching branch wins, so a suspended student gets the suspension text even
            // when a register rule below would also match. Students matching no branch get no
            // judgement.
            if (c.suspended(st)) {
                text = QStringLiteral(
                           "Il Consiglio di classe sospende il giudizio: permangono carenze in %1, da colmare con "
                           "le attività di recupero estive e da verificare entro l'inizio del prossimo anno "
                           "scolastico.")
                           .arg(subjectList(juneShortfalls(c, st)));
            } else if (st.reg == kRegInsufficient) {
                // The first-term text is the same one that writeNotesAndJudgements enters as this
                // student's session-1 judgement in the final meeting.
                text =
                    c.final()
                        ? QStringLiteral("Il Consiglio di classe, pur in presenza di un'insufficienza in "
                                         "matematica, delibera l'ammissione considerato il percorso "
                                         "complessivo e l'impegno del secondo quadrimestre.")
                        : QStringLiteral("L'alunno ha mostrato impegno discontinuo; permangono lacune in matematica.");
            } else if (st.reg == kRegOnlyReligion) {
                text =
                    QStringLiteral("Preparazione buona in tutte le discipline; scarsi l'interesse e la partecipazione "
                                   "alle lezioni di religione cattolica.");
            } else if (st.reg == kRegOnlyReligionConduct) {
                // The text depends on the session and, in the final meeting, on the last course
                // year, matching the outcome writeOutcomes gives this student: not admitted to the
                // exam or not admitted to the next class.
                text =
                    !c.final() ? QStringLiteral("Lunghe assenze per motivi di salute: gli elementi di valutazione sono "
                                                "insufficienti in quasi tutte le discipline.")
                    : lastYear
                        ? QStringLiteral("Il Consiglio di classe, considerate le numerose assenze e la mancanza "
                                         "di elementi di valutazione, delibera la non ammissione all'Esame di Stato.")
                        : QStringLiteral("Il Consiglio di classe, considerate le numerose assenze e la mancanza "
                                         "di elementi di valutazione, delibera la non ammissione alla classe "
                                         "successiva.");
            } else if (st.reg == kRegWeak) {
                text = c.final()
                           ? QStringLiteral("Impegno non sempre costante; le carenze del primo quadrimestre sono state "
                                            "colmate solo in parte.")
                           : QStringLiteral(
                                 "Carenze in latino e fisica; si consiglia la frequenza dei corsi di recupero.");
            }
            if (!text.isEmpty())
                out.push_back({&st, text});
        }
        return out;
    }

    void writeNotesAndJudgements() const {
        dpk::Table notes = table("ClsNot.xml");
        int id = 0;
        // Note ids run from 1. A missing teacher leaves iAnaId and sDocNome null.
        auto note = [&](const Student& st, int subj, const Teacher* t, const QString& text) {
            add(notes, {{"iNotId", ++id},
                        {"iSitId", st.sitId(kCurrent)},
                        {"iClsSesMatId", classSessionSubjectId(c.clsSesId(), subj)},
                        {"bNotNota", text},
                        {"dNotData", c.inserted().date()},
                        {"iAnaId", t ? QVariant(t->anaId) : QVariant()},
                        {"sDocNome", t ? QVariant(t->name) : QVariant()},
                        {"iClsId", clsId()},
                        {"iClsSesId", c.clsSesId()},
                        {"dInsert", c.inserted()},
                        {"dStart", yearStart(thisYear())},
                        {"dEnd", yearEnd(thisYear())}});
        };
        auto teacherNote = [&](const Student& st, int subj, const QString& text) {
            // The note is signed by the teacher who holds that subject's chair.
            note(st, subj, c.teacherOf(subject(subj)), text);
        };
        // The note text keeps a CRLF line break inside it.
        teacherNote(
            student(kRegInsufficient), kSubjMat,
            QStringLiteral("Lacune nel calcolo differenziale e integrale.\r\nStudio discontinuo; si consiglia la "
                           "frequenza dello sportello didattico."));
        // Three notes for the same student, one for each of the three subjects listed.
        for (int subj : {kSubjIta, kSubjMat, kSubjIng})
            teacherNote(
                student(kRegOnlyReligionConduct), subj,
                QStringLiteral(
                    "Assente per un lungo periodo per motivi di salute: elementi di valutazione insufficienti."));
        teacherNote(student(kRegFractionalProposal), kSubjIta,
                    QStringLiteral("Elaborati scritti corretti ma poco approfonditi; buona l'esposizione orale."));
        teacherNote(
            student(kRegNotClassified), kSubjMot,
            QStringLiteral("Esonerato dalle attività pratiche per un infortunio: non classificato per mancanza di "
                           "elementi di valutazione."));
        // Conduct: the coordinator's notes.
        note(student(kRegWeak), kSubjCon, &c.coordinator(),
             QStringLiteral("Frequenti ritardi all'ingresso e due note disciplinari sul registro di classe."));
        note(student(kRegOutsidePlan), kSubjCon, &c.coordinator(),
             QStringLiteral("Uso ripetuto del telefono cellulare durante le lezioni, nonostante i richiami."));
        save(notes, "ClsNot.xml");

        // Three fixed notes on the programme, each attached to one subject of the current session.
        dpk::Table cno = table("Cno_ClassiNoteOre.xml");
        add(cno,
            {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjIta)},
             {"bCnoNota",
              QStringLiteral(
                  "Programma svolto secondo la programmazione di dipartimento; lettura integrale di due romanzi.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjMat)},
                  {"bCnoNota",
                   QStringLiteral("Programma svolto regolarmente; l'ultimo modulo sarà completato entro maggio.")}});
        add(cno, {{"iClsSesMatId", classSessionSubjectId(c.clsSesId(), kSubjIng)},
                  {"bCnoNota", QStringLiteral("Un'ora settimanale in compresenza con il docente di conversazione.")}});
        save(cno, "Cno_ClassiNoteOre.xml");

        // The export carries the judgements written so far: last term's for one student (in
        // the final meeting) and the current session's for a few.
        dpk::Table gdz = table("ClsGdz.xml");
        int gid = 0;
        // The session is a parameter, so a row can belong to session 1 even when the export is for
        // the final meeting.
        auto judgement = [&](const Student& st, int ses, const QString& text, const QDateTime& when) {
            add(gdz, {{"iGdzId", ++gid},
                      {"iSitId", st.sitId(kCurrent)},
                      {"iClsSesId", classSessionIdOf(thisYear(), ses)},
                      {"iAnsSesDwgId", sessionOfYearId(thisYear(), ses)},
                      {"bGdzGiudizio", text},
                      {"dInsert", when},
                      {"dStart", yearStart(thisYear())},
                      {"dEnd", yearEnd(thisYear())},
                      {"iClsId", clsId()}});
        };
        // Only in the final meeting: dated at the first-term meeting, 17:00, with the same text
        // judgements() gives this student in the first term.
        if (c.final())
            judgement(student(kRegInsufficient), 1,
                      QStringLiteral("L'alunno ha mostrato impegno discontinuo; permangono lacune in matematica."),
                      QDateTime(kFirstTermMeeting, QTime(17, 0)));
        // Every student judgements() returns gets a row for the current session, numbered after
        // the earlier row when there is one.
        for (const auto& [st, text] : judgements())
            judgement(*st, c.sessionNo(), text, c.inserted());
        save(gdz, "ClsGdz.xml");

        dpk::Table gdt = table("Gdt_GdzTemplate.xml");
        // Seven fixed templates, with ids 1 to 7 in this order.
        const std::pair<const char*, const char*> templates[] = {
            {"Profitto ottimo", "L'alunno/a ha partecipato con vivo interesse al dialogo educativo, raggiungendo in "
                                "tutte le discipline risultati ottimi."},
            {"Profitto buono",
             "L'alunno/a ha mostrato impegno costante e ha conseguito una buona preparazione complessiva."},
            {"Profitto sufficiente", "L'alunno/a ha raggiunto gli obiettivi minimi nelle diverse discipline, con un "
                                     "impegno non sempre regolare."},
            {"Carenze nel primo quadrimestre", "L'alunno/a presenta carenze nelle discipline indicate, che dovrà "
                                               "colmare con le attività di recupero proposte."},
            {"Ammissione con delibera motivata", "Il Consiglio di classe, pur in presenza di una insufficienza, "
                                                 "delibera l'ammissione considerato il percorso complessivo."},
            {"Sospensione del giudizio", "Il Consiglio di classe sospende il giudizio: l'alunno/a dovrà colmare le "
                                         "carenze indicate con le attività di recupero estive."},
            {"Non ammissione", "Il Consiglio di classe, considerate le numerose assenze e la mancanza di elementi di "
                               "valutazione, delibera la non ammissione."},
        };
        int tid = 0;
        for (const auto& [title, text] : templates)
            add(gdt, {{"iGdtId", ++tid},
                      {"sGdtTitolo", QString::fromUtf8(title)},
                      {"bGdtGiudizio", QString::fromUtf8(text)}});
        save(gdt, "Gdt_GdzTemplate.xml");
    }

    void writeOutcomes() const {
        // The final state (iStaFinId) of each outcome is its value.
        const Coded esiti[] = {
            {1, "AMMESSO", "Ammesso", 1},
            {2, "NON AMMESSO", "Non ammesso", 2},
            {3, "SOSPENSIONE DEL GIUDIZIO", "Sospeso", 11},
            {4, "AMMESSO ALL'ESAME DI STATO", "Ammesso esame", 1},
            {5, "NON AMMESSO ALL'ESAME DI STATO", "Non amm. esame", 2},
        };
        dpk::Table esi = table("Esi_Esito.xml");
        for (const Coded& e : esiti)
            add(esi, {{"iPosFinId", e.id},
                      {"sStaFinDettLDesc", QString::fromUtf8(e.ldesc)},
                      {"sStaFinDettSDesc", QString::fromUtf8(e.sdesc)},
                      {"iStaFinId", e.value}});
        save(esi, "Esi_Esito.xml");

        const bool lastYear = c.courseYear() == kMaxCourseYear;
        dpk::Table fin = table("ClsFin.xml");
        // Outside the final meeting no outcome rows are added, but ClsFin.xml is still saved
        // empty.
        if (c.final())
            for (const Student& st : c.students) {
                // A suspended student gets 3. The student at kRegOnlyReligionConduct gets 5 in the
                // last course year and 2 otherwise, and everyone else gets 4 or 1. Suspensions
                // happen only below the last course year, so 3 and 4 never meet.
                const int outcome = c.suspended(st)                     ? 3
                                    : st.reg == kRegOnlyReligionConduct ? (lastYear ? 5 : 2)
                                                                        : (lastYear ? 4 : 1);
                const Coded& e = esiti[outcome - 1];
                add(fin, {{"iSitId", st.sitId(kCurrent)},
                          {"iPosFinId", e.id},
                          {"sStaFinDettSDesc", QString::fromUtf8(e.sdesc)},
                          {"iClsId", clsId()}});
            }
        save(fin, "ClsFin.xml");
    }

    // The admitted student with the best average (the note's student apart), whose credit the
    // council puts above the band.
    const Student* outOfBandStudent() const {
        const Student* best = nullptr;
        double bestAverage = -1;
        for (const Student& st : c.students) {
            // Only admitted students qualify, and admitted requires the final meeting, so in the
            // first term this returns null and no credit row is marked above band.
            if (!c.admitted(st) || st.reg == kRegFractionalProposal)
                continue;
            const double avg = round2(currentAverage(c, st));
            // The strict comparison keeps the first student in register order among those with the
            // same rounded average.
            if (avg > bestAverage) {
                best = &st;
                bestAverage = avg;
            }
        }
        return best;
    }

    void writeCatalogues() const {
        dpk::Table bnd = table("Bnd_Bande.xml");
        // The band rows are written locked (iLocked 1), while the school items below are not.
        for (const Band& b : bands())
            add(bnd, {{"iBndId", b.id},
                      {"iAcsId", b.acsId},
                      {"sAcsLDesc", QString::fromUtf8(courseYearDesc(b.acsId))},
                      {"sBndDesc", bandDesc(b)},
                      {"iBndMedMin", b.medMin},
                      {"iBndMedMax", b.medMax},
                      {"iBndCreMin", b.creMin},
                      {"iBndCreMax", b.creMax},
                      {"sBndMed", bandMed(b)},
                      {"sBndCre", bandCre(b)},
                      {"iLocked", 1}});
        save(bnd, "Bnd_Bande.xml");

        const char* const schoolItems[] = {"Olimpiadi di matematica", "Giornalino scolastico",
                                           "Orientamento in entrata", "Coro d'istituto",
                                           "Rappresentante degli studenti"};
        const char* const schoolShort[] = {"Olimpiadi", "Giornalino", "Orientamento", "Coro", "Rappresentante"};
        dpk::Table sco = table("Sco_Scol.xml");
        // Five school items and five training items, ids 1 to 5, each with weight 1. The indexes
        // match the two parallel arrays of names.
        for (int i = 0; i < 5; ++i)
            add(sco, {{"iScoId", i + 1},
                      {"sScoLDesc", QString::fromUtf8(schoolItems[i])},
                      {"sScoSDesc", QString::fromUtf8(schoolShort[i])},
                      {"iScoPeso", 1},
                      {"iLocked", 0}});
        save(sco, "Sco_Scol.xml");
        const char* const trainingItems[] = {"Certificazione linguistica (B2 o superiore)",
                                             "Attività sportiva agonistica", "Volontariato",
                                             "Studi musicali in conservatorio", "Stage in azienda o ente"};
        const char* const trainingShort[] = {"Cert. lingue", "Sport", "Volontariato", "Musica", "Stage"};
        dpk::Table frm = table("Frm_Form.xml");
        for (int i = 0; i < 5; ++i)
            add(frm, {{"iFrmId", i + 1},
                      {"sFrmLDesc", QString::fromUtf8(trainingItems[i])},
                      {"sFrmSDesc", QString::fromUtf8(trainingShort[i])},
                      {"iFrmPeso", 1}});
        save(frm, "Frm_Form.xml");
        dpk::Table enc = table("Enc_Encomio.xml");
        // Two fixed commendations, for results and for conduct.
        add(enc, {{"iEncId", 1},
                  {"sEncLDesc", QStringLiteral("Encomio per il profitto")},
                  {"sEncSDesc", QStringLiteral("Profitto")}});
        add(enc, {{"iEncId", 2},
                  {"sEncLDesc", QStringLiteral("Encomio per il comportamento")},
                  {"sEncSDesc", QStringLiteral("Comportamento")}});
        save(enc, "Enc_Encomio.xml");
    }

    void writeCredits() const {
        // The band, activity and commendation catalogues are written from here, so they are saved
        // before any credit row.
        writeCatalogues();
        dpk::Table cre = table("ClsCre.xml");
        dpk::Table creSco = table("ClsCreSco.xml");
        dpk::Table creFrm = table("ClsCreFrm.xml");
        dpk::Table med = table("AluMed.xml");
        // A single counter for both link tables, pre-incremented, so the first link gets 1000001
        // and no id repeats across ClsCreSco and ClsCreFrm.
        int linkId = 1000000;
        auto links = [&](const Year& yr, int creId, int school, int training, const QDateTime& when) {
            // An activity id of 0 means none and adds no link.
            if (school)
                add(creSco, {{"iCreScoId", ++linkId},
                             {"iCreId", creId},
                             {"iScoId", school},
                             {"dInsert", when},
                             {"dStart", yearStart(yr)},
                             {"dEnd", yearEnd(yr)}});
            if (training)
                add(creFrm, {{"iCreFrmId", ++linkId},
                             {"iCreId", creId},
                             {"iFrmId", training},
                             {"dInsert", when},
                             {"dStart", yearStart(yr)},
                             {"dEnd", yearEnd(yr)},
                             {"iClsId", yr.clsId}});
        };
        const Student* aboveBand = outOfBandStudent();
        for (const Student& st : c.students) {
            // Earlier years of the last three: the credit given from the final grades.
            for (int y = 0; y < kEarlierYears; ++y) {
                const Year& yr = c.years[std::size_t(y)];
                // Only earlier years for which hasCredit holds get credit rows. Their grade rows
                // go to AluMed, one row per subject that counts in the average.
                if (!hasCredit(yr))
                    continue;
                for (int no : c.earlierSubjects(st, y))
                    add(med, {{"iScaLivValore", double(st.earlierGrade(y, no))}, {"iSitId", st.sitId(y)}});
                const EarlierCredit ec = earlierCredit(c, st, y);
                const Band* b = ec.band;
                const int creId = creditId(yr, st);
                // Dated 12 June of the year's second calendar year at 16:00: a year whose
                // firstYear is 2022 gives 12/06/2023.
                const QDateTime when(QDate(yr.firstYear + 1, 6, 12), QTime(16, 0));
                // Only the previous year, and only for a student whose earlier debt was a
                // suspended judgement, carries the note about the end-of-August check.
                const bool afterAugust = y == kPrevious && st.earlierDebt.type == kDebtSuspension;
                add(cre, {{"iSitId", st.sitId(y)},
                          {"iCreId", creId},
                          {"sClsSDesc", yr.cls},
                          {"sAnnoScol", schoolYearText(yr)},
                          {"fCreMediaVoti", ec.average},
                          {"iBndId", b ? QVariant(b->id) : QVariant()},
                          {"sBndMed", b ? QVariant(bandMed(*b)) : QVariant()},
                          {"sBndDesc", b ? QVariant(bandDesc(*b)) : QVariant()},
                          {"sBndCre", b ? QVariant(bandCre(*b)) : QVariant()},
                          {"iCrePerMedia", ec.byAverage},
                          {"iCreOutBanda", 0},
                          {"iCreFrmSco", ec.extra ? 1 : 0},
                          {"iCreSosp", 0},
                          {"iCreRecup", 0},
                          {"iCreCredito", ec.credit},
                          {"bCreNota",
                           afterAugust ? QVariant(QStringLiteral("Credito attribuito dopo la verifica di fine agosto."))
                                       : QVariant()},
                          {"iAcsId", yr.courseYear},
                          {"iAnsId", yr.ansId},
                          {"iAnaId", st.anaId()},
                          {"dInsert", when},
                          {"dStart", yearStart(yr)},
                          {"dEnd", yearEnd(yr)}});
                links(yr, creId, st.schoolItems[std::size_t(y)], st.trainingItems[std::size_t(y)], when);
            }

            // This year: a row per student with its situation. It has no id until the board
            // first saves it, unless the school office has already recorded the student's
            // activities against it. The final meeting's export carries the credit as the
            // averages give it (nothing for a suspended judgement, zero when not admitted).
            const Year& yr = thisYear();
            const bool activities = st.schoolItemNow || st.trainingItemNow;
            // Without activities the row has no credit id, so nullable writes a null iCreId and no
            // link rows follow.
            const int creId = activities ? creditId(yr, st) : 0;
            // The links of this year are dated 10 December of the year's first calendar year at
            // noon.
            const QDateTime when(QDate(yr.firstYear, 12, 10), QTime(12, 0));
            Fields row{{"iSitId", st.sitId(kCurrent)}, {"iCreId", nullable(creId)},
                       {"sClsSDesc", yr.cls},          {"sAnnoScol", schoolYearText(yr)},
                       {"iAcsId", yr.courseYear},      {"iAnsId", yr.ansId},
                       {"iAnaId", st.anaId()},         {"dInsert", c.inserted()},
                       {"dStart", yearStart(yr)},      {"dEnd", yearEnd(yr)}};
            if (c.admitted(st)) {
                // The average is rounded to two decimals before the band lookup, as in
                // outOfBandStudent, so the same student gets the same band in both places.
                const double avg = round2(currentAverage(c, st));
                const Band* b = bandFor(yr.courseYear, avg);
                const int byAverage = b ? b->creMin : 0;
                const bool unremedied = debtState(currentDebts(c, st)) == 1;
                // The extra point needs activities, a band and a debt state other than 1. When a
                // debt not yet made good is the only obstacle, iCreSosp is set instead.
                const int extra = activities && b && !unremedied ? 1 : 0;
                // b is checked here, so b->creMax below is read only when a band exists.
                const bool above = &st == aboveBand && b;
                row.insert(row.end(), {{"fCreMediaVoti", avg},
                                       {"iCrePerMedia", byAverage},
                                       {"iCreOutBanda", above ? 1 : 0},
                                       {"iCreFrmSco", extra},
                                       {"iCreSosp", activities && b && unremedied ? 1 : 0},
                                       {"iCreRecup", 0},
                                       {"iCreCredito", above ? b->creMax + 1 : byAverage + extra}});
                if (b)
                    row.insert(row.end(), {{"iBndId", b->id},
                                           {"sBndMed", bandMed(*b)},
                                           {"sBndDesc", bandDesc(*b)},
                                           {"sBndCre", bandCre(*b)}});
                // This student's row carries a fixed note on a documented national competition.
                if (st.reg == kRegFractionalProposal)
                    row.push_back({"bCreNota", QStringLiteral("Partecipazione alla fase nazionale delle Olimpiadi di "
                                                              "matematica, documentata dalla scuola.")});
            } else if (c.final() && !c.suspended(st)) {
                for (const char* f : {"fCreMediaVoti", "iCrePerMedia", "iCreOutBanda", "iCreFrmSco", "iCreSosp",
                                      "iCreRecup", "iCreCredito"})
                    row.push_back({f, 0});
            }
            addRow(cre, row);
            if (creId)
                links(yr, creId, st.schoolItemNow, st.trainingItemNow, when);
        }
        save(cre, "ClsCre.xml");
        save(creSco, "ClsCreSco.xml");
        save(creFrm, "ClsCreFrm.xml");
        save(med, "AluMed.xml");
    }

    void writeDebts() const {
        dpk::Table tip = table("DebTip.xml");
        // Both debt catalogues also get upper-case copies of their descriptions.
        for (const DebtKind& k : kDebtTypes)
            add(tip, {{"iDtpDtdId", k.id},
                      {"sDtdLDesc", QString::fromUtf8(k.ldesc)},
                      {"sDtdSDesc", QString::fromUtf8(k.sdesc)},
                      {"sDtpLDescCorvex", QString::fromUtf8(k.ldesc).toUpper()},
                      {"sDtpSDescCorvex", QString::fromUtf8(k.sdesc).toUpper()}});
        save(tip, "DebTip.xml");
        dpk::Table esi = table("DebEsi.xml");
        for (const DebtKind& k : kDebtOutcomes)
            add(esi, {{"iDesDedId", k.id},
                      {"sDedLDesc", QString::fromUtf8(k.ldesc)},
                      {"sDedSDesc", QString::fromUtf8(k.sdesc)},
                      {"sDesLDescCorvex", QString::fromUtf8(k.ldesc).toUpper()},
                      {"sDesSDescCorvex", QString::fromUtf8(k.sdesc).toUpper()}});
        save(esi, "DebEsi.xml");

        dpk::Table deb = table("ClsDeb.xml");
        dpk::Table mvot = table("MVotDeb.xml");
        dpk::Table mvtp = table("MVtpDeb.xml");
        int id = 0;
        auto debt = [&](const Student& st, int yearIndex, int subj, int type, int outcome, QDate assigned,
                        QDate checked, const QString& note) {
            const Subject& s = subject(subj);
            const Year& yr = c.years[std::size_t(yearIndex)];
            const Teacher* t = c.teacherOf(s);
            // The debt's subject must have a teacher, because t is dereferenced. The verifying
            // teacher is filled in only once a check date exists.
            add(deb,
                {{"iDebId", ++id},
                 {"iMatId", matId(s)},
                 {"sMatSDesc", QString::fromUtf8(s.sdesc)},
                 {"sMatLDesc", QString::fromUtf8(s.ldesc)},
                 {"sMatCodUser", QString::fromUtf8(s.code)},
                 {"iDesSufficiente", outcome == kPassed ? QVariant(1) : QVariant()},
                 {"dDebAttr", assigned},
                 {"dDebVer", nullable(checked)},
                 {"iDesDedId", nullable(outcome)},
                 {"sDedLDesc", outcome ? QVariant(QString::fromUtf8(kDebtOutcomes[outcome - 1].ldesc)) : QVariant()},
                 {"sDedSDesc", outcome ? QVariant(QString::fromUtf8(kDebtOutcomes[outcome - 1].sdesc)) : QVariant()},
                 {"iDtpDtdId", type},
                 {"sDtdLDesc", QString::fromUtf8(kDebtTypes[type - 1].ldesc)},
                 {"sDtdSDesc", QString::fromUtf8(kDebtTypes[type - 1].sdesc)},
                 {"iAnaId_Attr", t->anaId},
                 {"sDocAttr", t->name},
                 {"iAnaId_Ver", checked.isValid() ? QVariant(t->anaId) : QVariant()},
                 {"sDocVer", checked.isValid() ? QVariant(t->name) : QVariant()},
                 {"bDebNota", nullable(note)},
                 {"dInsert", QDateTime(assigned, QTime(17, 30))},
                 {"dStart", yearStart(yr)},
                 {"dEnd", yearEnd(yr)},
                 {"iClsId", yr.clsId},
                 {"iAnaId", st.anaId()},
                 {"iAnsId", yr.ansId},
                 {"iSitId", st.sitId(yearIndex)}});
        };
        // Each call adds one row to MVotDeb and one to MVtpDeb with the same keys, pairing the
        // grade with its proposal.
        auto values = [&](const Student& st, int ansId, int subj, int comp, double grade, double proposal) {
            add(mvot, {{"iAnaId", st.anaId()},
                       {"iAnsId", ansId},
                       {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp},
                       {"iScaLivValore", grade}});
            add(mvtp, {{"iAnaId", st.anaId()},
                       {"iAnsId", ansId},
                       {"iMatId", matId(subject(subj))},
                       {"iCmpScaId", comp},
                       {"fPrpScaLivValore", proposal}});
        };
        for (const Student& st : c.students) {
            // The previous year's debt, with the June values that gave it.
            if (const EarlierDebt& d = st.earlierDebt; d.subject) {
                debt(st, kPrevious, d.subject, d.type, d.outcome, d.assigned, d.checked, QString::fromUtf8(d.note));
                // Every non-zero component slot of the subject gets grade 5, with proposal 4.5 for
                // the written component and 5 for the others. These values are fixed, not taken
                // from the student's grades.
                for (int comp : subject(d.subject).comps)
                    if (comp)
                        values(st, c.years[kPrevious].ansId, d.subject, comp, 5, comp == CmpScritto ? 4.5 : 5);
            }
            // This year: the first-term shortfalls, checked in March, and the suspended
            // judgements of June.
            for (const CurrentDebt& d : currentDebts(c, st)) {
                debt(st, kCurrent, d.subject, d.type, d.outcome, d.assigned, d.checked, QString());
                // A June debt takes its values from the final marks and any other debt from the
                // first-term marks, one pair per component of that subject.
                for (const Mark& m : d.june ? st.final : st.first)
                    if (m.subject == d.subject)
                        values(st, kAnsId, d.subject, m.comp, c.scales.gradeScale(m.comp)[std::size_t(m.grade)].value,
                               c.scales.proposalScale(m.comp)[std::size_t(m.proposal)].value);
            }
        }
        save(deb, "ClsDeb.xml");
        save(mvot, "MVotDeb.xml");
        save(mvtp, "MVtpDeb.xml");
    }

    void writeTeachers() const {
        dpk::Table doc = table("DocCls.xml");
        for (const Subject& s : kSubjects)
            if (const Teacher* t = c.teacherOf(s); t && taughtIn(s, c.courseYear()))
                add(doc, {{"iAnaId", t->anaId}, {"sDocNome", t->name}, {"iClsId", clsId()}, {"iMatId", matId(s)}});
        save(doc, "DocCls.xml");
        dpk::Table ist = table("DocIst.xml");
        // The chair holders first, then the rest of the school, all in the same category
        // (iAnaCagId 1).
        for (const auto* list : {&c.teachers, &c.otherTeachers})
            for (const Teacher& t : *list)
                add(ist, {{"iAnaCagId", 1}, {"sDocNome", t.name}, {"iAnaId", t.anaId}});
        save(ist, "DocIst.xml");
    }

    void writeRemedial() const {
        dpk::Table tip = table("TipoRec.xml");
        for (const Coded& r : kRemedialTypes)
            add(tip, {{"iTreId", r.id},
                      {"sTreLDesc", QString::fromUtf8(r.ldesc)},
                      {"sTreSDesc", QString::fromUtf8(r.sdesc)},
                      {"iTrePeso", r.value}});
        save(tip, "TipoRec.xml");
        dpk::Table esi = table("EsitoRec.xml");
        for (const Coded& o : kRemedialOutcomes)
            add(esi, {{"iEreId", o.id},
                      {"sEreLDesc", QString::fromUtf8(o.ldesc)},
                      {"sEreSDesc", QString::fromUtf8(o.sdesc)},
                      {"iPesoRec", o.value}});
        save(esi, "EsitoRec.xml");
        dpk::Table prova = table("ProvaRec.xml");
        // The four test kinds get ids 1 to 4 in this order.
        const std::pair<const char*, const char*> tests[] = {{"Prova scritta", "Scritta"},
                                                             {"Prova orale", "Orale"},
                                                             {"Prova scritta e orale", "Scritta e orale"},
                                                             {"Prova pratica", "Pratica"}};
        int pid = 0;
        for (const auto& [l, s] : tests)
            add(prova, {{"iPvrId", ++pid}, {"sPvrLDesc", QString::fromUtf8(l)}, {"sPvrSDesc", QString::fromUtf8(s)}});
        save(prova, "ProvaRec.xml");
        dpk::Table fasi = table("FasiRec.xml");
        add(fasi, {{"iAnsFreDwgId", kPhaseFirstTerm},
                   {"sFreSDesc", QStringLiteral("Recupero primo quadrimestre")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio del primo quadrimestre")},
                   {"iAnsId", kAnsId}});
        add(fasi, {{"iAnsFreDwgId", kPhaseSummer},
                   {"sFreSDesc", QStringLiteral("Recupero estivo")},
                   {"sFreLDesc", QStringLiteral("Attività di recupero dopo lo scrutinio finale")},
                   {"iAnsId", kAnsId}});
        save(fasi, "FasiRec.xml");

        // Remedial work of the first term, and in June the summer's for the suspended
        // judgements (one subject of each still without it). Records of the school office
        // are numbered from 1000000 up, so the numbers gev gives its own records stay below.
        dpk::Table rec = table("Rec.xml");
        int id = 1000000;
        auto record = [&](const Student& st, int subj, int type, int outcome, int phase, QDate assigned,
                          QDate checked) {
            add(rec, {{"iRecId", ++id},
                      {"iTreId", nullable(type)},
                      {"iEreId", nullable(outcome)},
                      {"iMatId", matId(subject(subj))},
                      {"iSitId", st.sitId(kCurrent)},
                      {"iAnsFreDwgId", phase},
                      {"dRecAttr", assigned},
                      {"dRecVer", nullable(checked)},
                      {"iPvrId", subject(subj).comps[0] == CmpScritto ? 3 : 2}});
        };
        for (const Student& st : c.students) {
            // Only the first record of the kRegNotClassified student is written without a type,
            // which nullable turns into a null iTreId. Every later record has one.
            bool untyped = st.reg == kRegNotClassified; // its first record: no type chosen yet
            for (const auto& [subj, worst] : firstTermShortfalls(c, st)) {
                // An outcome of 0 means not yet checked, so such a record gets no check date.
                const int outcome = firstTermOutcome(c, st, subj);
                record(st, subj, untyped ? 0 : implications(*worst).second, outcome, kPhaseFirstTerm, kRemedialAssigned,
                       outcome ? kRemedialChecked : QDate());
                untyped = false;
            }
        }
        for (const Student& st : c.students) {
            auto june = juneShortfalls(c, st);
            // Drops the last subject of each student's June list, so one suspended subject has no
            // summer record.
            if (!june.empty())
                june.pop_back();
            for (const auto& [subj, worst] : june)
                record(st, subj, implications(*worst).second, 0, kPhaseSummer, kSummerRemedialAssigned, QDate());
        }
        save(rec, "Rec.xml");
    }

    void writeSchool() const {
        dpk::Table sed = table("InfoSed.xml");
        // A single fixed row describing the school.
        add(sed, {{"iSedId", 1},
                  {"sSedLDesc", QStringLiteral("Liceo Scientifico Statale \"Galileo Galilei\"")},
                  {"sSedSDesc", QStringLiteral("LS Galilei")},
                  {"sSedCodMin", QStringLiteral("MIPS990001")},
                  {"sSedTipoScuola", QStringLiteral("Liceo scientifico")},
                  {"sSedIndirizzo", QStringLiteral("Via dei Tigli, 14")},
                  {"sSedCap", QStringLiteral("20100")},
                  {"sSedComune", QStringLiteral("Milano")},
                  {"sSedProvincia", QStringLiteral("MI")},
                  {"sSedTelefono", QStringLiteral("02 1234567")},
                  {"sSedEmail", QStringLiteral("segreteria@liceogalilei.example.it")},
                  {"sSedPec", QStringLiteral("liceogalilei@pec.example.it")},
                  {"sSedSitoWeb", QStringLiteral("www.liceogalilei.example.it")},
                  {"sSedCodFiscale", QStringLiteral("80012345678")},
                  {"sDocDirigente", QStringLiteral("Ferraresi Marta")}});
        save(sed, "InfoSed.xml");
    }

    void writeInfoIni() const {
        const QString when = c.inserted().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // Uses CRLF line endings throughout. The date is written as dd/MM/yyyy HH:mm, and [DebDef]
        // names debt type 1.
        const QString text =
            QStringLiteral("[Esportazione]\r\nClasse=%1\r\nSessione=%2\r\nAnnoScolastico=%3\r\nData=%4\r\n"
                           "\r\n[DebDef]\r\niDtpDtdId=1\r\n")
                .arg(thisYear().cls,
                     c.final() ? QStringLiteral("Scrutinio finale") : QStringLiteral("Primo quadrimestre"),
                     schoolYearText(thisYear()), when);
        files::writeFileAtomically(classdata::workFilePath(m_dir, QStringLiteral("Info.ini")), text.toUtf8());
    }

    // "storico/<iSitId>/main.html": the student's earlier years as the school office keeps
    // them, a small XHTML page.
    QByteArray historyPage(const Student& st) const {
        // Names and subject descriptions are HTML-escaped, while numbers and school-year texts are
        // inserted as they are.
        auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
        QString h;
        h += QStringLiteral(
                 "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"it\" xml:lang=\"it\">\n<head>\n"
                 "<meta charset=\"utf-8\"/>\n<title>Storico di %1</title>\n"
                 "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
                 "th,td{border:1px solid #999;padding:2px 8px}td.voto{text-align:center}</style>\n"
                 "</head>\n<body>\n")
                 .arg(esc(st.fullName()));
        h += QStringLiteral("<h1>%1</h1>\n<p>Classe %2, anno scolastico %3: il percorso degli anni precedenti.</p>\n")
                 .arg(esc(st.fullName()), esc(thisYear().cls), schoolYearText(thisYear()));
        int total = 0;
        bool anyCredit = false;
        for (int y = 0; y < kEarlierYears; ++y) {
            const Year& yr = c.years[std::size_t(y)];
            h += QStringLiteral("<h2>Classe %1 (%2), anno scolastico %3</h2>\n<table>\n"
                                "<tr><th>Materia</th><th>Voto finale</th></tr>\n")
                     .arg(esc(yr.cls), QString::fromUtf8(courseYearDesc(yr.courseYear)).toLower(), schoolYearText(yr));
            // Grades are listed in study-plan order over the subjects that count in the average,
            // the same list that writeCredits writes to AluMed.
            for (int no : c.earlierSubjects(st, y))
                h += QStringLiteral("<tr><td>%1</td><td class=\"voto\">%2</td></tr>\n")
                         .arg(esc(QString::fromUtf8(subject(no).ldesc)))
                         .arg(st.earlierGrade(y, no));
            h += QStringLiteral("</table>\n");
            // Only the previous year can carry the debt sentence.
            if (y == kPrevious && st.earlierDebt.subject)
                h += QStringLiteral("<p>Debito formativo in %1.</p>\n")
                         .arg(esc(QString::fromUtf8(subject(st.earlierDebt.subject).ldesc).toLower()));
            if (hasCredit(yr)) {
                const EarlierCredit ec = earlierCredit(c, st, y);
                h += QStringLiteral("<p>Media dei voti: %1. Credito scolastico: %2")
                         .arg(decimal(ec.average))
                         .arg(ec.credit);
                if (ec.band)
                    h += QStringLiteral(" (fascia %1, da %2 a %3)")
                             .arg(esc(bandDesc(*ec.band)))
                             .arg(ec.band->creMin)
                             .arg(ec.band->creMax);
                h += QStringLiteral(".</p>\n");
                // The total adds the credits of every year that has one: 9 and 10 give 19. The
                // sentence is written only if at least one year had a credit.
                total += ec.credit;
                anyCredit = true;
            } else {
                h += QStringLiteral("<p>Nessun credito scolastico nel %1.</p>\n")
                         .arg(QString::fromUtf8(courseYearDesc(yr.courseYear)).toLower());
            }
        }
        if (anyCredit)
            h += QStringLiteral("<p><strong>Credito scolastico degli anni precedenti: %1.</strong></p>\n").arg(total);
        h += QStringLiteral("</body>\n</html>\n");
        return h.toUtf8();
    }

    void writeHistories() const {
        for (const Student& st : c.students) {
            // Each student gets storico/<current iSitId>/main.html, so students with distinct
            // register numbers get distinct folders.
            const QString path =
                classdata::workFilePath(m_dir, QStringLiteral("storico/%1/main.html").arg(st.sitId(kCurrent)));
            // A folder that cannot be created throws files::WriteError, the error type main
            // reports with exit code 1.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw files::WriteError(
                    QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QFileInfo(path).absolutePath()));
            files::writeFileAtomically(path, historyPage(st));
        }
    }

    QString m_dir;
    const DemoClass& c;
};

} // namespace

// The writer is a temporary, so c only has to live for the duration of this call.
void writeFolder(const QString& dir, const DemoClass& c) { FolderWriter(dir, c).writeAll(); }

} // namespace mkclass
