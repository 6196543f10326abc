// The survey's rules as one table: a small class whose one student passes every check, and
// per row one change of its files with the cells and further findings it must give.
#include "fixture.h"

#include "gev/survey/survey.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

using fixture::Row;

namespace {

// Reads the whole file, or gives the marker bytes "(manca)" when it cannot be opened, so a
// before/after comparison still tells a vanished file apart from one that is unchanged.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
}

// The files of the class, kept as rows until written.
//   Session 100 of school year 2024, course year 5, every kind of data handled, phase 7.
//   Subjects: ITA 11 (iMatId 1, written 1), MAT 12 (iMatId 3, written 1), CON 14 (iMatId 2,
//   "CONDOTTA", single 3), REL 13 (iMatId 4, "RELIGIONE", oral 2). ITA and MAT count in "Media".
//   Student: Rossi Mario, iSitId 1, register 1, iAnaId 10: ITA 7, MAT 8, conduct 9, religion
//   "Buono"; proposals the same; admitted; credit 10 in band 55 (average 7-8, credit 10-11);
//   absences 3 + 4; a judgement.
struct Folder {
    // Maps each file name to its rows. Changes made before write() reach the disk; write() emits
    // every entry, including ones left with no rows.
    QMap<QString, QList<Row>> files;
    // Counter shared by every mark() call, so each mark row gets its own iPKId and iValId = 100 +
    // pk. For example, the four ClsVot rows get iValId 101..104 and the ClsVtp rows continue at
    // 105..108.
    int pk = 0;

    // Builds one grade or proposal row of session 100 from a component and a value. The value may
    // be a null QVariant, as for religion, whose level lives only in the text. sufficient becomes
    // the integer 1 or 0.
    Row mark(int sit, int mat, int cmp, QVariant value, bool sufficient, const QString& text) {
        return {{"iPKId", ++pk},
                {"iSitId", sit},
                {"iClsSesMatId", mat},
                {"iCmpScaId", cmp},
                {"iValId", 100 + pk},
                {"sValSDesc", text},
                {"bValSuff", sufficient ? 1 : 0},
                {"iValDato", value},
                {"iClsSesId", 100}};
    }

    // Builds the baseline that the EveryCheckPassed case expects to give OK. The cases and tests
    // then change only what their rule needs.
    Folder() {
        // The session row's flags are all 1, so every kind of data is checked. iAnsFreDwgId 7
        // matches the phase that Case passes by default. flag() edits this row, index 0.
        files["ClsSes.xml"] = {{{"iClsSesId", 100},
                                {"iAnsId", 2024},
                                {"iAcsId", 5},
                                {"iClsSesVtp", 1},
                                {"iClsSesVot", 1},
                                {"iClsSesDeb", 1},
                                {"iClsSesEsi", 1},
                                {"iClsSesCre", 1},
                                {"iClsSesAss", 1},
                                {"iClsSesGdz", 1},
                                {"iAnsFreDwgId", 7}}};
        // Two phases; the case with phase 8 relies on 8 being a known phase other than the
        // session's.
        files["FasiRec.xml"] = {{{"iAnsFreDwgId", 7}, {"sFreSDesc", "Estivo"}},
                                {{"iAnsFreDwgId", 8}, {"sFreSDesc", "Intermedio"}}};
        // id is iClsSesMatId, matId is iMatId, rma is iMatRmaId and cmp is iCmpScaId; inMedia
        // feeds iMatInMedia of the plan row.
        struct Subject {
            int id, matId, rma, cmp;
            const char* code;
            const char* name;
            int inMedia;
        };
        // The array order is the AluMat order (ITA, MAT, conduct, religion).
        // MissingGradeWinsOverSuspendedSubjectWhenItComesLast moves the first of these rows to the
        // end.
        const Subject subjects[] = {{11, 1, 101, 1, "ITA", "Italiano", 1},
                                    {12, 3, 102, 1, "MAT", "Matematica", 1},
                                    {14, 2, 104, 3, "CONDOTTA", "Comportamento", 0},
                                    {13, 4, 103, 2, "RELIGIONE", "Religione", 0}};
        // Each subject gets one row in ClsMat, AluMat and MatRmaPst, linked by iClsSesMatId and
        // iMatRmaId.
        for (const Subject& s : subjects) {
            files["ClsMat.xml"] << Row{{"iClsSesMatId", s.id},    {"iMatId", s.matId},   {"iMatRmaId", s.rma},
                                       {"sMatCodCorvex", s.code}, {"sMatLDesc", s.name}, {"iCmpScaId", s.cmp},
                                       {"iCmpScaTass", 0},        {"iClsSesId", 100}};
            files["AluMat.xml"] << Row{
                {"iClsSesMatId", s.id}, {"iMatId", s.matId},       {"sMatLDesc", s.name}, {"iCmpScaId", s.cmp},
                {"sCmpLDesc", "Prova"}, {"iCmpScaTass", 0},        {"iSitId", 1},         {"iClsSesId", 100},
                {"iAnsId", 2024},       {"iMatInMedia", s.inMedia}};
            files["MatRmaPst.xml"] << Row{{"iMatRmaId", s.rma}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}};
        }
        // A taxonomy component and another session's subject: neither is looked at.
        files["AluMat.xml"] << Row{{"iClsSesMatId", 11}, {"iMatId", 1},      {"iCmpScaId", 9}, {"iCmpScaTass", 1},
                                   {"iSitId", 1},        {"iClsSesId", 100}, {"iAnsId", 2024}}
                            << Row{{"iClsSesMatId", 21}, {"iMatId", 5},     {"iCmpScaId", 1}, {"iCmpScaTass", 0},
                                   {"iSitId", 1},        {"iClsSesId", 99}, {"iAnsId", 2024}};
        // Components 1 to 3 all weigh 1; these are the cmp values used by the four subjects.
        files["CmpSca.xml"] = {{{"iCmpScaId", 1}, {"iCmpPeso", 1}},
                               {{"iCmpScaId", 2}, {"iCmpPeso", 1}},
                               {{"iCmpScaId", 3}, {"iCmpPeso", 1}}};
        // One student whose iSitId 1 ties together marks, outcome, absences and judgement; iAnaId
        // 10 ties the credit rows of every year.
        files["ClsAlu.xml"] = {{{"iSitPosReg", 1},
                                {"sAnaCognome", "Rossi"},
                                {"sAnaNome", "Mario"},
                                {"iAnaId", 10},
                                {"iSitId", 1},
                                {"iPstId", 1}}};
        // Grades and proposals start identical, so a case can make one of them insufficient
        // without the other. Because pk keeps counting, the proposal rows do not repeat the grade
        // rows' keys.
        for (const char* file : {"ClsVot.xml", "ClsVtp.xml"})
            files[file] = {mark(1, 11, 1, 7, true, "7"), mark(1, 12, 1, 8, true, "8"), mark(1, 14, 3, 9, true, "9"),
                           mark(1, 13, 2, QVariant(), true, "Buono")};
        // The student's outcome row points at iPosFinId 1; outcome() replaces it with 2 (not
        // admitted) or 3 (suspended), the codes listed in Esi_Esito below.
        files["ClsFin.xml"] = {{{"iSitId", 1}, {"iPosFinId", 1}}};
        files["Esi_Esito.xml"] = {{{"iPosFinId", 1}, {"iStaFinId", 1}},
                                  {{"iPosFinId", 2}, {"iStaFinId", 2}},
                                  {{"iPosFinId", 3}, {"iStaFinId", 11}}};
        // Credit 10 with iCrePerMedia 10 lies inside band 55, whose credit range is 10 to 11. The
        // average of ITA 7 and MAT 8 is 7,50, which falls in that band's 7 to 8.
        files["ClsCre.xml"] = {{{"iSitId", 1},
                                {"iCreId", 1},
                                {"iCreCredito", 10},
                                {"iBndId", 55},
                                {"iCrePerMedia", 10},
                                {"iCreFrmSco", 0},
                                {"iCreOutBanda", 0},
                                {"iAcsId", 5},
                                {"iAnsId", 2024},
                                {"iAnaId", 10}}};
        // Three bands of course year 5 side by side: 54 and 56 flank the right one, so
        // BandNotOfTheAverage can pick a neighbour.
        files["Bnd_Bande.xml"] = {{{"iBndId", 54},
                                   {"iAcsId", 5},
                                   {"iBndMedMin", 6},
                                   {"iBndMedMax", 7},
                                   {"iBndCreMin", 9},
                                   {"iBndCreMax", 10}},
                                  {{"iBndId", 55},
                                   {"iAcsId", 5},
                                   {"iBndMedMin", 7},
                                   {"iBndMedMax", 8},
                                   {"iBndCreMin", 10},
                                   {"iBndCreMax", 11}},
                                  {{"iBndId", 56},
                                   {"iAcsId", 5},
                                   {"iBndMedMin", 8},
                                   {"iBndMedMax", 9},
                                   {"iBndCreMin", 11},
                                   {"iBndCreMax", 12}}};
        // Absences 3 + 4 give the expected iNrTotAss "7"; both rows belong to session 100.
        files["ClsAss.xml"] = {
            {{"iPKId", 1}, {"iSitId", 1}, {"iClsSesMatId", 11}, {"sValLDesc", "3"}, {"iClsSesId", 100}},
            {{"iPKId", 2}, {"iSitId", 1}, {"iClsSesMatId", 12}, {"sValLDesc", "4"}, {"iClsSesId", 100}}};
        // Remedial records and debts start empty and are filled by record() and debt().
        files["Rec.xml"] = {};
        files["ClsDeb.xml"] = {};
        files["ClsGdz.xml"] = {{{"iGdzId", 1}, {"iSitId", 1}, {"iClsSesId", 100}, {"bGdzGiudizio", "Buono"}}};
    }

    // The first row of `file` whose `field` holds `value`.
    Row& at(const char* file, const char* field, const QVariant& value) {
        // Linear search that returns a reference, so callers edit the stored row in place.
        // files[file] inserts an empty list when the name is new.
        for (Row& r : files[file])
            if (r.value(field) == value)
                return r;
        // On no match the test is marked failed without stopping, and a static spare row is
        // returned, so the caller's edits land there and not in any file; that spare row is shared
        // by every failed lookup.
        ADD_FAILURE() << "no row of " << file << " with " << field;
        static Row none;
        return none;
    }
    // Looks up by iClsSesMatId: 11 ITA, 12 MAT, 13 religion, 14 conduct.
    Row& grade(int mat) { return at("ClsVot.xml", "iClsSesMatId", mat); }
    Row& proposal(int mat) { return at("ClsVtp.xml", "iClsSesMatId", mat); }
    // Sets value, text and sufficiency together so the three stay consistent. For example,
    // insufficient(grade(12), 5) gives MAT 5, and the mean (7 + 5) / 2 becomes the 6,00 that
    // AdmittedWithInsufficientGradeIsRed expects.
    void insufficient(Row& r, int value) {
        r["iValDato"] = value;
        r["sValSDesc"] = QString::number(value);
        r["bValSuff"] = 0;
    }
    // Drops every matching row, not just the first.
    void remove(const char* file, const char* field, const QVariant& value) {
        files[file].removeIf([&](const Row& r) { return r.value(field) == value; });
    }
    void outcome(int posFin) { at("ClsFin.xml", "iSitId", 1)["iPosFinId"] = posFin; }
    // Sets the credit to 0 and keeps the row; AdmittedWithoutCredit removes the row instead to get
    // an empty iCreCredito.
    void noCredit() { at("ClsCre.xml", "iSitId", 1)["iCreCredito"] = 0; }
    // iRecId is the count before appending plus one, so records number 1, 2, and so on. mat is an
    // iMatId (3 for MAT), not an iClsSesMatId.
    void record(int mat, int phase) {
        files["Rec.xml"] << Row{
            {"iRecId", files["Rec.xml"].size() + 1}, {"iSitId", 1}, {"iMatId", mat}, {"iAnsFreDwgId", phase}};
    }
    // Every debt row gets iDebId 1; the cases add at most one.
    void debt(int mat) { files["ClsDeb.xml"] << Row{{"iDebId", 1}, {"iSitId", 1}, {"iMatId", mat}, {"iAnsId", 2024}}; }
    void flag(const char* name, int value) { files["ClsSes.xml"][0][name] = value; }

    // Writes one file per entry. EveryBuildReadsItsSourcesAfresh relies on a second write to the
    // same folder replacing the grades of the first.
    void write(const QString& path) const {
        for (auto it = files.begin(); it != files.end(); ++it)
            fixture::writeTable(path, it.key(), it.value());
    }
};

// One table row: a change to the baseline, the cells it must give and the finding codes it must
// raise.
struct Case {
    // Also becomes the gtest name through the generator below, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    std::function<void(Folder&)> change;
    // Cells of the student's row (as CellText gives them); fields not named are not looked at.
    QMap<QString, QString> cells;
    // The codes of every further finding, in order.
    QStringList findings;
    // Phase passed to Build; 7 is the session's own phase, and
    // SuspendedWithRecordOfAnotherPhaseIsYellow sets 8.
    std::optional<int> phase = 7;
};

const QString OK = QStringLiteral("OK");

// Cells are compared as text, so numbers carry a decimal comma ("7,50") and an empty string stands
// for a cell the rule leaves blank.
const Case kCases[] = {
    {"EveryCheckPassed",
     [](Folder&) {},
     {{"sDiagnosi", OK},
      {"iVtpStatus", ""},
      {"iNrInsuf", ""},
      {"iVotStatus", ""},
      {"iNrDeb", ""},
      {"iEsiStatus", ""},
      {"iCreCredito", "10"},
      {"iCreStatus", ""},
      {"iNrTotAss", "7"},
      {"sVotoCond", "9"},
      {"fMediaVoti", "7,50"},
      {"sAnaCognomeNome", "Rossi Mario"}},
     {}},
    // --- The Part's edge cases ---
    {"WithoutOutcomesInsufficientGradesStillOk",
     [](Folder& f) {
         // With the outcome check off, even MAT 4 for an admitted student leaves iVotStatus blank.
         f.flag("iClsSesEsi", 0);
         f.insufficient(f.grade(12), 4);
     },
     {{"sDiagnosi", OK}, {"iEsiStatus", ""}, {"iVotStatus", ""}},
     {}},
    {"NoOutcomeRowIsRedAndNeverOk",
     [](Folder& f) { f.remove("ClsFin.xml", "iSitId", 1); },
     {{"sDiagnosi", ""}, {"iEsiStatus", "1"}},
     {}},
    {"OutcomeRowWithoutOutcomeIsRed",
     [](Folder& f) { f.at("ClsFin.xml", "iSitId", 1)["iPosFinId"] = QVariant(); },
     {{"sDiagnosi", ""}, {"iEsiStatus", "1"}},
     {}},
    {"AdmittedWithInsufficientGradeIsRed",
     [](Folder& f) { f.insufficient(f.grade(12), 5); },
     {{"sDiagnosi", ""}, {"iVotStatus", "1"}, {"fMediaVoti", "6,00"}},
     {"AMMESSO_INSUFF", "BANDA_MEDIA"}},
    {"SuspendedWithRemedialRecordOfThePhaseIsNotFlagged",
     [](Folder& f) {
         // Suspended in MAT: grade and proposal 5, a remedial record of phase 7 (the build phase),
         // a debt, and credit 0.
         f.outcome(3);
         f.insufficient(f.grade(12), 5);
         f.insufficient(f.proposal(12), 5);
         f.record(3, 7);
         f.debt(3);
         f.noCredit();
     },
     {{"sDiagnosi", OK}, {"iVotStatus", ""}, {"iEsiStatus", "3"}, {"iNrDeb", "1"}, {"iNrInsuf", "1"}},
     {}},
    {"SuspendedWithRecordOfAnotherPhaseIsYellow",
     [](Folder& f) {
         // The same data as the previous case, but the row's phase is 8, so the phase 7 record
         // belongs to another phase and iVotStatus turns "2".
         f.outcome(3);
         f.insufficient(f.grade(12), 5);
         f.insufficient(f.proposal(12), 5);
         f.record(3, 7);
         f.debt(3);
         f.noCredit();
     },
     {{"sDiagnosi", ""}, {"iVotStatus", "2"}, {"iNrDeb", ""}},
     {},
     8},
    {"NotAdmittedWithInsufficientProposalIsOk",
     [](Folder& f) {
         // Not admitted with both grade and proposal insufficient and the credit cleared: every
         // condition the expected OK needs.
         f.outcome(2);
         f.insufficient(f.grade(12), 4);
         f.insufficient(f.proposal(12), 4);
         f.noCredit();
     },
     {{"sDiagnosi", OK}, {"iEsiStatus", "2"}, {"iNrInsuf", "1"}},
     {}},
    {"NotAdmittedWithoutInsufficientProposalIsNotOk",
     [](Folder& f) {
         // Only the grade is insufficient; the MAT proposal stays 8, so iNrInsuf stays blank and
         // the diagnosis is not OK.
         f.outcome(2);
         f.insufficient(f.grade(12), 4);
         f.noCredit();
     },
     {{"sDiagnosi", ""}, {"iNrInsuf", ""}},
     {}},
    {"NotAdmittedWithCreditIsNotOk",
     [](Folder& f) {
         // Same as the OK case except that credit 10 is kept, which alone spoils the diagnosis.
         f.outcome(2);
         f.insufficient(f.grade(12), 4);
         f.insufficient(f.proposal(12), 4);
     },
     {{"sDiagnosi", ""}, {"iCreCredito", "10"}},
     {}},
    {"RemedialRecordsWithoutSuspensionAreNeverOk",
     [](Folder& f) { f.record(3, 7); },
     {{"sDiagnosi", ""}, {"iNrDeb", "1"}, {"iCreStatus", ""}},
     {}},
    {"CreditAboveTheBandIsYellow",
     [](Folder& f) {
         // Credit 12 is above band 55's top of 11 and is marked as outside the band.
         Row& c = f.at("ClsCre.xml", "iSitId", 1);
         c["iCreCredito"] = 12;
         c["iCreOutBanda"] = 1;
     },
     {{"sDiagnosi", ""}, {"iCreStatus", "1"}, {"iCreCredito", "12"}},
     {}},
    {"CreditAboveTheMinimumWithRemedialRecordsIsYellow",
     [](Folder& f) {
         // Credit 11 is above the band's minimum of 10, together with a school flag and a remedial
         // record for MAT.
         Row& c = f.at("ClsCre.xml", "iSitId", 1);
         c["iCreCredito"] = 11;
         c["iCreFrmSco"] = 1;
         f.record(3, 7);
     },
     {{"iCreStatus", "1"}, {"iNrDeb", "1"}},
     {}},
    {"CreditBelowTheBandIsNotColoured",
     [](Folder& f) {
         // Credit 9 is below band 55's minimum of 10. It raises a finding but leaves iCreStatus
         // uncoloured and the diagnosis OK.
         Row& c = f.at("ClsCre.xml", "iSitId", 1);
         c["iCreCredito"] = 9;
         c["iCrePerMedia"] = 9;
     },
     {{"iCreStatus", ""}, {"sDiagnosi", OK}},
     {"CREDITO_SOTTO_BANDA"}},
    {"MissingGradeCountsAsZeroInTheMean",
     [](Folder& f) { f.remove("ClsVot.xml", "iClsSesMatId", 12); },
     {{"fMediaVoti", "3,50"}, {"iVotStatus", "1"}, {"sDiagnosi", ""}},
     {"VOTO_MANCANTE", "BANDA_MEDIA"}},
    {"GradeWithoutLevelIsMissing",
     [](Folder& f) { f.grade(12)["iValId"] = QVariant(); },
     {{"fMediaVoti", "3,50"}, {"iVotStatus", "1"}},
     {"VOTO_MANCANTE", "BANDA_MEDIA"}},
    {"HalfGradeCountsAsTheEvenWholeNumber",
     [](Folder& f) { f.grade(11)["iValDato"] = 6.5; },
     {{"fMediaVoti", "7,00"}},
     {}},
    {"MissingProposalIsRed",
     [](Folder& f) { f.remove("ClsVtp.xml", "iClsSesMatId", 11); },
     {{"iVtpStatus", "1"}, {"sDiagnosi", ""}},
     {"PROPOSTA_MANCANTE"}},
    // --- Mends ---
    {"MissingGradeWinsOverSuspendedSubjectWhenItComesFirst",
     [](Folder& f) {
         // Suspended with MAT 4, a debt and no remedial record, while ITA has no grade at all; the
         // missing grade must be the one reported.
         f.outcome(3);
         f.noCredit();
         f.remove("ClsVot.xml", "iClsSesMatId", 11); // ITA, the first row
         f.insufficient(f.grade(12), 4);             // MAT, no remedial record
         f.debt(3);
     },
     {{"iVotStatus", "1"}},
     {"VOTO_MANCANTE"}},
    {"MissingGradeWinsOverSuspendedSubjectWhenItComesLast",
     [](Folder& f) {
         f.outcome(3);
         f.noCredit();
         // Reference to the plan, so the move edits the Folder's rows. AluMat holds six rows, so
         // ITA ends up after the taxonomy and other-session rows too.
         QList<Row>& plan = f.files["AluMat.xml"];
         plan.move(0, plan.size() - 1); // ITA last
         f.remove("ClsVot.xml", "iClsSesMatId", 11);
         f.insufficient(f.grade(12), 4);
         f.debt(3);
     },
     {{"iVotStatus", "1"}},
     {"VOTO_MANCANTE"}},
    {"OutcomeRowWithoutStudentIsNotFound",
     [](Folder& f) { f.at("ClsFin.xml", "iSitId", 1)["iSitId"] = QVariant(); },
     {{"iEsiStatus", "1"}},
     {}},
    {"GradeRowWithoutComponentIsNotTheGrade",
     [](Folder& f) { f.grade(12)["iCmpScaId"] = QVariant(); },
     {{"iVotStatus", "1"}},
     {"VOTO_MANCANTE", "BANDA_MEDIA"}},
    {"StudentWithoutSituationFindsNothing",
     [](Folder& f) { f.files["ClsAlu.xml"][0]["iSitId"] = QVariant(); },
     {{"iSitId", ""}, {"iEsiStatus", "1"}, {"iNrTotAss", ""}, {"sVotoCond", ""}, {"fMediaVoti", ""}, {"sDiagnosi", ""}},
     {"GIUDIZIO_MANCANTE"}},
    {"AbsencesOfAnotherSessionDoNotCount",
     [](Folder& f) {
         // 10 absences of session 99 are added and must be ignored: the total stays 3 + 4 = 7.
         f.files["ClsAss.xml"] << Row{
             {"iPKId", 3}, {"iSitId", 1}, {"iClsSesMatId", 11}, {"sValLDesc", "10"}, {"iClsSesId", 99}};
     },
     {{"iNrTotAss", "7"}},
     {}},
    // --- Decisions ---
    {"InsufficientReligionNeverMakesAnAdmittedStudentInsufficient",
     [](Folder& f) { f.grade(13)["bValSuff"] = 0; },
     {{"iVotStatus", ""}, {"sDiagnosi", OK}},
     {}},
    {"InsufficientAlternativeActivityNeitherFlagsASuspendedStudent",
     [](Folder& f) {
         // Religion recoded ALTERNATIVA and graded insufficient, with only the MAT proposal at 5.
         // The subject leaves iVotStatus alone, yet ESITO_SENZA_INSUFF is still raised.
         f.at("ClsMat.xml", "iClsSesMatId", 13)["sMatCodCorvex"] = "ALTERNATIVA";
         f.outcome(3);
         f.noCredit();
         f.grade(13)["bValSuff"] = 0;
         f.insufficient(f.proposal(12), 5);
     },
     {{"iVotStatus", ""}, {"sDiagnosi", OK}},
     {"ESITO_SENZA_INSUFF"}},
    {"WithoutProposalsRuleThreeReadsInsufficientGrades",
     [](Folder& f) {
         // With proposals off, a not-admitted outcome is backed by the MAT grade of 4 instead.
         f.flag("iClsSesVtp", 0);
         f.outcome(2);
         f.noCredit();
         f.insufficient(f.grade(12), 4);
     },
     {{"sDiagnosi", OK}, {"iNrInsuf", ""}},
     {}},
    {"WithoutProposalsAndWithoutInsufficientGradesNotOk",
     [](Folder& f) {
         // Proposals off and all grades sufficient: the insufficient proposal is ignored and the
         // diagnosis is not OK.
         f.flag("iClsSesVtp", 0);
         f.outcome(2);
         f.noCredit();
         f.insufficient(f.proposal(12), 4); // not read
     },
     {{"sDiagnosi", ""}},
     {"ESITO_SENZA_INSUFF"}},
    {"ConductIsTheSubjectCodedCondottaWhenNoneHasId2",
     [](Folder& f) {
         // Conduct loses iMatId 2 in both ClsMat and AluMat, so only its code CONDOTTA can
         // identify it; its text "dieci" must still reach sVotoCond.
         f.at("ClsMat.xml", "iClsSesMatId", 14)["iMatId"] = 9;
         f.at("AluMat.xml", "iClsSesMatId", 14)["iMatId"] = 9;
         f.grade(14)["sValSDesc"] = "dieci";
     },
     {{"sVotoCond", "dieci"}},
     {}},
    {"ConductIsIMatId2WhateverItsCode",
     [](Folder& f) {
         // Only the code changes; iMatId 2 alone must still make the subject the conduct.
         f.at("ClsMat.xml", "iClsSesMatId", 14)["sMatCodCorvex"] = "COMPORTAMENTO";
         f.grade(14)["sValSDesc"] = "nove";
     },
     {{"sVotoCond", "nove"}},
     {}},
    // --- Further findings (the Part's cells stay as they are) ---
    {"NotAdmittedWithoutInsufficientGrades",
     [](Folder& f) {
         // Not admitted with all grades sufficient: the Part's diagnosis stays OK while a further
         // finding is raised.
         f.outcome(2);
         f.noCredit();
         f.insufficient(f.proposal(12), 4);
     },
     {{"sDiagnosi", OK}},
     {"ESITO_SENZA_INSUFF"}},
    {"ConductFiveWithAdmission",
     [](Folder& f) { f.insufficient(f.grade(14), 5); },
     {{"iVotStatus", "1"}, {"sVotoCond", "5"}},
     {"AMMESSO_INSUFF", "CONDOTTA"}},
    {"ConductFiveWithNonAdmissionIsCoherent",
     [](Folder& f) {
         // Conduct 5 in both grade and proposal with non-admission and no credit raises no finding
         // at all.
         f.outcome(2);
         f.noCredit();
         f.insufficient(f.grade(14), 5);
         f.insufficient(f.proposal(14), 5);
     },
     {{"sDiagnosi", OK}},
     {}},
    {"BandNotOfTheAverage",
     [](Folder& f) {
         // Band 56 (mean 8 to 9) with credit 11 matches the credit range but not the mean 7,50, so
         // only BANDA_MEDIA is raised.
         Row& c = f.at("ClsCre.xml", "iSitId", 1);
         c["iBndId"] = 56;
         c["iCreCredito"] = 11;
         c["iCrePerMedia"] = 11;
     },
     {{"iCreStatus", ""}, {"sDiagnosi", OK}},
     {"BANDA_MEDIA"}},
    {"AdmittedWithoutCredit",
     [](Folder& f) { f.remove("ClsCre.xml", "iSitId", 1); },
     {{"iCreCredito", ""}, {"sDiagnosi", OK}},
     {"SENZA_CREDITO"}},
    {"CreditNotByAveragePlusPoint",
     [](Folder& f) { f.at("ClsCre.xml", "iSitId", 1)["iCreCredito"] = 11; },
     {{"iCreStatus", ""}},
     {"CREDITO_CALCOLO"}},
    {"CreditTotalOfThreeYearsAbove40",
     [](Folder& f) {
         // Earlier years' credits for the same iAnaId: 13 + 18 + 10 = 41, above 40.
         f.files["ClsCre.xml"] << Row{{"iSitId", 91}, {"iCreCredito", 13}, {"iAnsId", 2022}, {"iAnaId", 10}}
                               << Row{{"iSitId", 92}, {"iCreCredito", 18}, {"iAnsId", 2023}, {"iAnaId", 10}};
     },
     {{"iCreCredito", "10"}},
     {"CREDITO_TRIENNIO"}},
    {"SuspendedSubjectWithoutDebt",
     [](Folder& f) {
         // Suspended in MAT with a remedial record of the phase but no ClsDeb row.
         f.outcome(3);
         f.noCredit();
         f.insufficient(f.grade(12), 4);
         f.insufficient(f.proposal(12), 4);
         f.record(3, 7);
     },
     {{"sDiagnosi", OK}},
     {"DEBITO_MANCANTE"}},
    {"MissingJudgement",
     [](Folder& f) { f.at("ClsGdz.xml", "iSitId", 1)["bGdzGiudizio"] = "  "; },
     {{"sDiagnosi", OK}},
     {"GIUDIZIO_MANCANTE"}},
    {"AbsenceThatIsNotANumber",
     [](Folder& f) { f.at("ClsAss.xml", "iClsSesMatId", 11)["sValLDesc"] = "tre"; },
     {{"iNrTotAss", "4"}},
     {"ASSENZE_NON_NUMERO"}},
    {"FindingsFollowTheSessionFlags",
     [](Folder& f) {
         // With these four flags off, no credit, no judgement and a non-numeric absence raise
         // nothing; credit and absence cells stay blank.
         for (const char* flag : {"iClsSesCre", "iClsSesGdz", "iClsSesAss", "iClsSesDeb"})
             f.flag(flag, 0);
         f.remove("ClsCre.xml", "iSitId", 1);
         f.remove("ClsGdz.xml", "iSitId", 1);
         f.at("ClsAss.xml", "iClsSesMatId", 11)["sValLDesc"] = "tre";
     },
     {{"iCreCredito", ""}, {"iNrTotAss", ""}, {"sDiagnosi", OK}},
     {}},
};

class SurveyRules : public ::testing::TestWithParam<Case> {};

// Each row gets a fresh Folder and temporary folder, so no change leaks into another row.
TEST_P(SurveyRules, CellsAndFindings) {
    const Case& c = GetParam();
    QTemporaryDir dir;
    Folder folder;
    c.change(folder);
    folder.write(dir.path());
    const survey::Result r = survey::Build(dir.path(), c.phase);
    // Stops the row here, because every cell check below reads row 0.
    ASSERT_EQ(r.survey.recordCount(), 1);
    for (auto it = c.cells.begin(); it != c.cells.end(); ++it)
        EXPECT_EQ(survey::CellText(r.survey, 0, it.key()), it.value()) << it.key().toStdString();
    // Collects the codes in the table's own order, since the comparison is order-sensitive.
    QStringList codes;
    for (int row = 0; row < r.findings.recordCount(); ++row)
        codes << survey::CellText(r.findings, row, QStringLiteral("sCodice"));
    EXPECT_EQ(codes, c.findings);
}

// Names each instantiation after Case::name instead of its index.
INSTANTIATE_TEST_SUITE_P(Table, SurveyRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The texts of the findings, with the subject and figures they name.
TEST(SurveyFindings, TextsNameTheSubjectAndTheFigures) {
    QTemporaryDir dir;
    Folder f;
    // Missing ITA proposal, MAT 5, conduct 4, a non-numeric ITA absence and earlier credits. Each
    // line expected below is one of these, or the band mismatch from the mean (7 + 5) / 2 = 6.
    f.remove("ClsVtp.xml", "iClsSesMatId", 11);
    f.insufficient(f.grade(12), 5);
    f.insufficient(f.grade(14), 4);
    f.at("ClsAss.xml", "iClsSesMatId", 11)["sValLDesc"] = "tre";
    // 15 + 16 + the current 10 = 41, the total the expected text names.
    f.files["ClsCre.xml"] << Row{{"iSitId", 91}, {"iCreCredito", 15}, {"iAnsId", 2022}, {"iAnaId", 10}}
                          << Row{{"iSitId", 92}, {"iCreCredito", 16}, {"iAnsId", 2023}, {"iAnaId", 10}};
    f.write(dir.path());
    const survey::Result r = survey::Build(dir.path(), 7);
    QStringList texts;
    for (int row = 0; row < r.findings.recordCount(); ++row)
        texts << survey::CellText(r.findings, row, QStringLiteral("sMateria")) + QLatin1Char('|') +
                     survey::CellText(r.findings, row, QStringLiteral("sDescrizione")) + QLatin1Char('|') +
                     survey::CellText(r.findings, row, QStringLiteral("iGravita"));
    // Findings not tied to one subject leave sMateria empty; the non-numeric absence is the only
    // one with iGravita 1.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Italiano|Manca la proposta: Italiano – Prova|2"),
                                  QStringLiteral("Matematica|Ammesso con insufficienza in Matematica|2"),
                                  QStringLiteral("Comportamento|Ammesso con insufficienza in Comportamento|2"),
                                  QStringLiteral("|Comportamento 4: l'esito deve essere Non ammesso|2"),
                                  QStringLiteral("|Banda non corrispondente alla media|2"),
                                  QStringLiteral("|Totale crediti del triennio 41 oltre 40|2"),
                                  QStringLiteral("Italiano|Assenze in Italiano non numeriche: \"tre\"|1")}));
}

// Students in file order, every row whatever its register number; the table shows them in
// register order.
TEST(SurveyBuild, EveryStudentInRegisterOrder) {
    QTemporaryDir dir;
    Folder f;
    // A second student with register 0 appended after Rossi, without an iAnaId.
    f.files["ClsAlu.xml"] << Row{{"iSitPosReg", 0}, {"sAnaCognome", "Bianchi"}, {"sAnaNome", "Anna"}, {"iSitId", 2}};
    f.write(dir.path());
    int calls = 0, last = 0;
    // The progress callback runs once per student; total is always the student count, and done
    // reaches 2 on the last call.
    const survey::Result r = survey::Build(dir.path(), 7, [&](int done, int total) {
        ++calls;
        last = done;
        EXPECT_EQ(total, 2);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last, 2);
    ASSERT_EQ(r.survey.recordCount(), 2);
    // Bianchi comes first because of register 0, although that student's row is second in the
    // file.
    EXPECT_EQ(survey::CellText(r.survey, 0, QStringLiteral("sAnaCognomeNome")), QStringLiteral("Bianchi Anna"));
    EXPECT_EQ(survey::CellText(r.survey, 1, QStringLiteral("sAnaCognomeNome")), QStringLiteral("Rossi Mario"));
}

// Each build reads the files again: a grade fixed in between is seen.
TEST(SurveyBuild, EveryBuildReadsItsSourcesAfresh) {
    QTemporaryDir dir;
    Folder f;
    // First build sees MAT 4 and marks iVotStatus "1".
    f.insufficient(f.grade(12), 4);
    f.write(dir.path());
    EXPECT_EQ(survey::CellText(survey::Build(dir.path(), 7).survey, 0, QStringLiteral("iVotStatus")),
              QStringLiteral("1"));
    // A baseline Folder written over the same folder restores MAT 8, and the next build must drop
    // the mark.
    Folder fixed;
    fixed.write(dir.path());
    EXPECT_EQ(survey::CellText(survey::Build(dir.path(), 7).survey, 0, QStringLiteral("iVotStatus")), QString());
}

// A source missing fails the build with the file's name; what is stored stays as it was.
TEST(SurveyStore, FailedBuildLeavesTheStoredSurvey) {
    QTemporaryDir dir;
    Folder f;
    f.write(dir.path());
    // Stores a good survey first, so Ricog.xml has content to compare against.
    survey::Store(dir.path(), survey::Build(dir.path(), 7));
    const QString ricog = dir.filePath(QStringLiteral("Ricog.xml"));
    const QByteArray before = bytesOf(ricog);
    ASSERT_TRUE(before.contains("Rossi Mario"));
    QFile::remove(dir.filePath(QStringLiteral("ClsVot.xml")));
    try {
        // Build must throw before anything is stored; the message must name the missing file, case
        // ignored.
        survey::Build(dir.path(), 7);
        ADD_FAILURE() << "the build went through without ClsVot.xml";
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ClsVot.xml"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    EXPECT_EQ(bytesOf(ricog), before);
}

// When "Ricog.xml" cannot be written, "RicogAltri.xml" goes back to what it was.
TEST(SurveyStore, FailedWriteLeavesBothFiles) {
    QTemporaryDir dir;
    Folder f;
    // Without the judgement the build gives exactly one finding, so RicogAltri.xml would change if
    // stored.
    f.remove("ClsGdz.xml", "iSitId", 1);
    f.write(dir.path());
    const QString findings = dir.filePath(QStringLiteral("RicogAltri.xml"));
    fixture::writeTable(dir.path(), QStringLiteral("RicogAltri.xml"), {});
    const QByteArray before = bytesOf(findings);
    // A directory named Ricog.xml makes writing that file fail with files::WriteError, after which
    // RicogAltri.xml must be byte-identical.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ricog.xml"))); // a folder in the way
    const survey::Result r = survey::Build(dir.path(), 7);
    ASSERT_EQ(r.findings.recordCount(), 1);
    EXPECT_THROW(survey::Store(dir.path(), r), files::WriteError);
    EXPECT_EQ(bytesOf(findings), before);
}

// A stored survey of another layout, or unreadable, is replaced by an empty one, silently.
TEST(SurveyStore, OtherLayoutIsReplacedByAnEmptyTable) {
    QTemporaryDir dir;
    // A two-field table with one record stands for a survey of another layout, stored next to a
    // findings file that cannot be parsed.
    dpk::Table old({dpk::intField(QStringLiteral("iSitId")), dpk::stringField(QStringLiteral("sDiagnosi"), 2)});
    old.append();
    old.field(0).setInt(1);
    old.post();
    old.saveToFile(dir.filePath(QStringLiteral("Ricog.xml")));
    QFile garbage(dir.filePath(QStringLiteral("RicogAltri.xml")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("<non è un pacchetto");
    garbage.close();

    // Both files come back empty in the current layout, and the files on disk are rewritten with
    // that layout too.
    const survey::Result r = survey::LoadStored(dir.path());
    EXPECT_EQ(r.survey.recordCount(), 0);
    EXPECT_TRUE(r.survey.hasField(u"iCreCredito"));
    EXPECT_EQ(r.findings.recordCount(), 0);
    dpk::Table stored;
    stored.loadFromFile(dir.filePath(QStringLiteral("Ricog.xml")));
    EXPECT_EQ(stored.fieldCount(), survey::EmptySurvey().fieldCount());
    stored.loadFromFile(dir.filePath(QStringLiteral("RicogAltri.xml")));
    EXPECT_TRUE(stored.hasField(u"sDescrizione"));

    // A survey of the layout is kept as it is.
    Folder f;
    // Overwrites the folder with real sources and stores a real build, which LoadStored must then
    // return as stored.
    f.write(dir.path());
    survey::Store(dir.path(), survey::Build(dir.path(), 7));
    EXPECT_EQ(survey::LoadStored(dir.path()).survey.recordCount(), 1);
}

struct PhaseCase {
    const char* name;
    std::optional<int> session;
    int expected;
};

// PreselectedPhase gives the index in phases of the session's phase. An absent, zero or negative
// phase gives 0, an unknown one gives -1, and an empty list gives -1.
TEST(SurveyPhases, Preselection) {
    const std::vector<survey::Phase> phases{{7, QStringLiteral("Estivo")}, {8, QStringLiteral("Intermedio")}};
    const PhaseCase cases[] = {{"none", std::nullopt, 0}, {"zero", 0, 0},  {"negative", -3, 0},
                               {"second", 8, 1},          {"first", 7, 0}, {"unknown", 9, -1}};
    for (const PhaseCase& c : cases)
        EXPECT_EQ(survey::PreselectedPhase(phases, c.session), c.expected) << c.name;
    EXPECT_EQ(survey::PreselectedPhase({}, 7), -1);
}

} // namespace
