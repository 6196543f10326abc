// The class data module on a small class: lists, captions, look-ups, proposals into grades.
#include "fixture.h"

#include "gev/classdata/dmdunDataSets.h"

#include <QFile>

using fixture::ClassFolder;
using fixture::Row;

namespace {

// Captions of a heading list, for any record type, to compare with list().
template <typename Rec> QStringList texts(const THeadingList<Rec>& list) { return list.texts(); }

// Builds a QStringList from UTF-8 literals, so characters such as ½ compare equal to the text the
// data module produces.
QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// BindFiles comes before any load. The load then fills the ids, flags, captions and heading lists
// from the fixture's session 100.
TEST(LoadClassSession, BuildsTheClassListsInStudyPlanOrder) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    // Asked before any load, from the bound files alone.
    EXPECT_TRUE(ds.SessionHasTaxonomies(100));
    ds.LoadClassSession(100, TdmdunDataSets::LoadTaxonomies);

    EXPECT_EQ(ds.ClsSesId, 100);
    EXPECT_EQ(ds.ClsId, 5);
    EXPECT_EQ(ds.AnsSesDwgId, 7);
    EXPECT_EQ(ds.AnsId, 2024);
    EXPECT_EQ(ds.AcsAnnoCorso, 5);
    EXPECT_EQ(ds.SfiId, 2);
    EXPECT_EQ(CurrentCourseYear(), 55);
    EXPECT_EQ(ds.Flags.Tas, 1);
    EXPECT_EQ(ds.Flags.Esi, 0);
    EXPECT_EQ(ds.ClassCaption, QStringLiteral("Anno: 2024/2025  Sessione: Scrutinio finale  Classe: 5A"));

    // ART has no study-plan order and FIS belongs to the other session.
    EXPECT_EQ(texts(ds.ClassSubjects), list({"", "ITA", "MAT", "REL", "CON", "SCI", "ZER"}));
    // The grade subject and component lists line up by position, one entry per grade column. ITA
    // appears twice because it has both a written S and an oral O, giving ITA/S, ITA/O, MAT/O,
    // REL/O, CON/U, SCI/O, ZER/Z. Every list starts with an empty heading at position 0.
    EXPECT_EQ(texts(ds.ClassGradeSubjects), list({"", "ITA", "ITA", "MAT", "REL", "CON", "SCI", "ZER"}));
    EXPECT_EQ(texts(ds.ClassGradeComponents), list({"", "S", "O", "O", "O", "U", "O", "Z"}));
    EXPECT_EQ(texts(ds.ClassTaxonomySubjects), list({"", "ITA"}));
    EXPECT_EQ(texts(ds.ClassTaxonomyComponents), list({"", "T"}));
    // Unlike ClassSubjects, this list also holds FIS from session 99.
    EXPECT_EQ(texts(ds.ClassSubjectsBySubject), list({"", "ITA", "MAT", "REL", "CON", "SCI", "ZER", "FIS"}));
    EXPECT_EQ(ds.ClassSubjectsBySubject.record(7)->id, 9); // identified by iMatId
    // Records are reached by list position; position 1 is the first real entry after the empty
    // heading.
    const TRecMat* ita = ds.ClassGradeSubjects.record(1);
    EXPECT_EQ(ita->id, 11);
    EXPECT_EQ(ita->sMatLDesc, QStringLiteral("Materia ITA"));
    EXPECT_EQ(ita->iMatRmaId, 101);
    const TRecCmp* written = ds.ClassGradeComponents.record(1);
    EXPECT_EQ(written->iCmpScaId, 1);
    EXPECT_EQ(written->iScaId, 41);
    EXPECT_EQ(written->sCmpLDesc, QStringLiteral("Componente S"));
    EXPECT_TRUE(written->inMedia);
    EXPECT_FALSE(ds.ClassTaxonomyComponents.record(1)->inMedia);

    // A student caption is the register position, a parenthesis and the name. The record keeps
    // iSitId and iAnaId as separate fields.
    EXPECT_EQ(texts(ds.Students), list({"", "07) Rossi Mario", "23) Bianchi Anna", "05) Verdi Luca"}));
    const TRecAna* anna = ds.Students.record(2);
    EXPECT_EQ(anna->posReg, QStringLiteral("23"));
    EXPECT_EQ(anna->iSitId, 123);
    EXPECT_EQ(anna->iAnaId, 1230);
    // The tables opened for the load are closed again afterwards.
    EXPECT_FALSE(ds.scdClsAlu.isActive());
    EXPECT_FALSE(ds.scdClsMat_Car.isActive());
}

// SkipTaxonomies clears Flags.Tas for that load only. The session still reports taxonomies, and
// the next load with LoadTaxonomies sets the flag again.
TEST(LoadClassSession, SkippingTheTaxonomiesHidesThemForThisLoadOnly) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    ds.LoadClassSession(100, TdmdunDataSets::SkipTaxonomies);
    EXPECT_EQ(ds.Flags.Tas, 0);
    EXPECT_TRUE(ds.SessionHasTaxonomies(100));
    ds.LoadClassSession(100, TdmdunDataSets::LoadTaxonomies);
    EXPECT_EQ(ds.Flags.Tas, 1);
}

// Session 0 and an id not in the file both fall back to session 99, whose only class subject is
// FIS.
TEST(LoadClassSession, UnknownOrNoSessionLoadsTheFirst) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    for (int id : {0, 4242}) {
        EXPECT_FALSE(ds.SessionHasTaxonomies(id)) << id; // the first session has none
        ds.LoadClassSession(id);
        EXPECT_EQ(ds.ClsSesId, 99) << id;
        EXPECT_EQ(texts(ds.ClassSubjects), list({"", "FIS"}));
    }
}

// A student table the caller already opened is neither closed nor moved. It stays on record 3 and
// its rows are read as they stand, so 5 students appear instead of 3.
TEST(LoadClassSession, KeepsThePositionOfAnOpenStudentTable) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    ds.scdClsAlu.open();
    ds.scdClsAlu.setRecNo(3);
    ds.LoadClassSession(100);
    EXPECT_TRUE(ds.scdClsAlu.isActive());
    EXPECT_EQ(ds.scdClsAlu.recNo(), 3);
    EXPECT_EQ(ds.Students.count(), 5); // the open table is used as it is, other class included
}

// SelectStudent uses AnaId and PstId as set before the call; plan 1 decides which subjects are in
// the average.
TEST(SelectStudent, BuildsTheStudentCaptionsAndLists) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    ds.LoadClassSession(100);
    ds.AnaId = 70;
    ds.PstId = 1;
    ds.SelectStudent(7);
    EXPECT_EQ(ds.StudentName, QStringLiteral("Rossi Mario"));
    EXPECT_EQ(ds.StudentCaption,
              QStringLiteral("Anno: 2024/2025  Sessione: Scrutinio finale  Classe: 5A Alunno: Rossi Mario"));
    EXPECT_EQ(texts(ds.StudentGradeSubjects),
              list({"", "Materia ITA", "Materia MAT", "Materia REL", "Materia CON", "Materia SCI", "Materia ZER"}));
    // The student's component list holds each component once: O appears once although three class
    // columns use it.
    EXPECT_EQ(texts(ds.StudentGradeComponents),
              list({"", "Componente S", "Componente O", "Componente U", "Componente Z"}));
    EXPECT_EQ(texts(ds.StudentTaxonomySubjects), list({"", "Materia ITA"}));
    EXPECT_EQ(texts(ds.StudentTaxonomyComponents), list({"", "T"}));
    EXPECT_TRUE(ds.StudentGradeSubjects.record(1)->inMedia);
    // Position 5 is SCI, which is out of the average for plan 1.
    EXPECT_FALSE(ds.StudentGradeSubjects.record(5)->inMedia); // SCI
    // Every subject of the year, earlier sessions too, once per subject.
    EXPECT_EQ(texts(ds.StudentYearSubjectList),
              list({"", "Materia MAT", "Materia ITA", "Materia REL", "Materia CON", "Materia SCI", "Materia ZER"}));
    // Asking for another year replaces the list with that year's subjects; 2023 has only Latino,
    // with id 30.
    ds.StudentYearSubjects(2023);
    EXPECT_EQ(texts(ds.StudentYearSubjectList), list({"", "Latino"}));
    EXPECT_EQ(ds.StudentYearSubjectList.record(1)->id, 30);
}

TEST(LookUps, YearValueSubjectInAverageAndStudyPlan) {
    ClassFolder f;
    TdmdunDataSets ds;
    ds.BindFiles(f.path);
    ds.LoadClassSession(100);
    // YearValue gives one field of a year as a QVariant; the QVariant is invalid when the year has
    // no row.
    EXPECT_EQ(ds.YearValue(2024, QStringLiteral("dAnsCorvexInizio")).toDate(), QDate(2024, 9, 1));
    EXPECT_EQ(ds.YearValue(2024, QStringLiteral("dAnsCorvexFine")).toDate(), QDate(2025, 8, 31));
    EXPECT_FALSE(ds.YearValue(2023, QStringLiteral("dAnsCorvexFine")).isValid());

    // The subject key and plan together pick the row; the same subject 106 is out in plan 1 and in
    // for plan 2.
    EXPECT_TRUE(ds.SubjectInAverage(101, 1));
    EXPECT_FALSE(ds.SubjectInAverage(106, 1));
    EXPECT_TRUE(ds.SubjectInAverage(106, 2));
    EXPECT_FALSE(ds.SubjectInAverage(105, 1)); // no row

    StudyPlanList plan;
    // The first call fills nine pairs, the first being ("12", 2).
    ds.StudentStudyPlan(70, 2024, false, plan, QStringLiteral("7"));
    ASSERT_EQ(plan.size(), 9);
    EXPECT_EQ(plan[0], qMakePair(QStringLiteral("12"), 2));
    plan.clear();
    ds.StudentStudyPlan(70, 2024, true, plan, QStringLiteral("7")); // same key: nothing done
    EXPECT_TRUE(plan.isEmpty());
    // With a different last argument the list is filled again, here six pairs starting with ("2",
    // 0).
    ds.StudentStudyPlan(70, 2024, true, plan, QStringLiteral("7s"));
    EXPECT_EQ(plan.size(), 6);
    EXPECT_EQ(plan[0], qMakePair(QStringLiteral("2"), 0));
}

class CopyProposals : public ::testing::Test {
protected:
    // Grades: key 4 is student 7 ITA written 5, key 9 is student 123 ITA written 4, key 2 is
    // student 123 MAT oral 6, and key 3 is student 7 MAT oral 7 in session 99. Proposals 1 and 2
    // point at levels 601 and 602 of component 1. Proposal 3 uses level 999, which is in no scale.
    // Proposal 4 uses level 601 on component 2.
    void SetUp() override {
        fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                            {ClassFolder::grade(4, 7, 11, 1, 5), ClassFolder::grade(9, 123, 11, 1, 4),
                             ClassFolder::grade(2, 123, 12, 2, 6), ClassFolder::grade(3, 7, 12, 2, 7, 99)});
        auto proposal = [](int pk, int sit, int mat, int cmp, int level) {
            return Row{{"iPKId", pk},
                       {"iSitId", sit},
                       {"iClsSesMatId", mat},
                       {"iCmpScaId", cmp},
                       {"iValId", level},
                       {"iClsSesId", 100},
                       {"dInsert", QDateTime(QDate(2025, 6, 10), QTime(9, 0))},
                       {"dStart", QDate(2024, 9, 1)}};
        };
        // The last proposal belongs to session 99 and has no key; a copy for session 100 must
        // ignore it.
        fixture::writeTable(f.path, QStringLiteral("ClsVtp.xml"),
                            {proposal(1, 7, 11, 1, 601),
                             proposal(2, 123, 11, 1, 602),
                             proposal(3, 7, 11, 2, 999),
                             proposal(4, 7, 12, 2, 601),
                             {{"iSitId", 123}, {"iClsSesId", 99}, {"iValId", 601}}});
        // Level 601 stands for grade level 65 and level 602 for grade level 45, both on component
        // 1.
        fixture::writeTable(f.path, QStringLiteral("LivVtp.xml"),
                            {{{"iValId", 601},
                              {"iCmpScaId", 1},
                              {"iScaLivId", 65},
                              {"sLivSDesc", "6½"},
                              {"sLivLDesc", "sei e mezzo"},
                              {"bValSuff", 1},
                              {"bValInMed", 1}},
                             {{"iValId", 602},
                              {"iCmpScaId", 1},
                              {"iScaLivId", 45},
                              {"sLivSDesc", "4½"},
                              {"sLivLDesc", "quattro e mezzo"},
                              {"bValSuff", 0},
                              {"bValInMed", 1}}});
        // Grade values by component and grade level: 65 is worth 6.5 and 45 is worth 4.5.
        fixture::writeTable(f.path, QStringLiteral("LivVot_Tas.xml"),
                            {{{"iCmpScaId", 1}, {"iValId", 65}, {"iValDato", 6.5}},
                             {{"iCmpScaId", 1}, {"iValId", 45}, {"iValDato", 4.5}}});
        // The files are written before binding and loading, so the loaded session sees them.
        ds.BindFiles(f.path);
        ds.LoadClassSession(100);
    }

    // "student/subject/component=value description" of every grade, in file order.
    QStringList grades() {
        dpk::Table t;
        t.open(f.path + QStringLiteral("ClsVot.xml"));
        QStringList out;
        // Each entry starts with the row key, so renumbering after a copy shows.
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1:%2/%3/%4=%5 %6")
                       .arg(t.field(u"iPKId").asInt())
                       .arg(t.field(u"iSitId").asInt())
                       .arg(t.field(u"iClsSesMatId").asInt())
                       .arg(t.field(u"iCmpScaId").asInt())
                       .arg(t.field(u"iValDato").asString(), t.field(u"sValSDesc").asString());
        return out;
    }

    ClassFolder f;
    TdmdunDataSets ds;
};

TEST_F(CopyProposals, ForTheWholeSession) {
    const QStringList notFound = ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession);
    // The grades that proposals replace go, the new ones are numbered on from the largest
    // key; a grade without proposal and the grade of session 99 stay; a proposal whose level
    // is not a level of its component's scale is not copied but reported.
    EXPECT_EQ(grades(), list({"2:123/12/2=6 6", "3:7/12/2=7 7", "10:7/11/1=6.5 6½", "11:123/11/1=4.5 4½"}));
    // Keys 4 and 9 were replaced by 10 and 11, numbered on from the highest key, 9. Proposals 3
    // and 4 are reported by student, subject and component, and leave no grade behind.
    EXPECT_EQ(notFound, list({"Rossi Mario - Materia ITA / Componente O", "Rossi Mario - Materia MAT / Componente O"}));
    dpk::Table t;
    t.open(f.path + QStringLiteral("ClsVot.xml"));
    // The new row takes grade level 65 as iValId and the long text and sufficiency flag from the
    // proposal's level. It takes the class id from the loaded session and both dates from the
    // proposal.
    ASSERT_TRUE(t.locate(QStringLiteral("iPKId"), 10));
    EXPECT_EQ(t.field(u"iValId").asInt(), 65);
    EXPECT_EQ(t.field(u"sValLDesc").asString(), QStringLiteral("sei e mezzo"));
    EXPECT_EQ(t.field(u"bValSuff").asInt(), 1);
    EXPECT_EQ(t.field(u"iClsId").asInt(), 5);
    EXPECT_EQ(t.field(u"dInsert").asDateTime(), QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    EXPECT_EQ(t.field(u"dStart").asDate(), QDate(2024, 9, 1));
}

struct LevelCase {
    const char* name;
    int component;     // of the proposal and of the grade it may replace
    int level;         // of the proposal
    const char* grade; // afterwards
};

// Parameterised over LevelCase on top of the CopyProposals fixture. SetUp loads the session, and
// each case then rewrites the grades, proposal and level files.
class ProposalLevels : public CopyProposals, public ::testing::WithParamInterface<LevelCase> {};

// A proposal's level is looked up by level id among the levels of its own component, and the
// grade level it stands for in that component's grade scale; when either is missing the
// grade stays as it was.
TEST_P(ProposalLevels, AreLookedUpInTheComponentsOwnScale) {
    const LevelCase c = GetParam();
    // One grade, key 4, on the case's component, and one proposal for the same cell. A copy that
    // succeeds gives the new row key 5.
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"), {ClassFolder::grade(4, 7, 11, c.component, 5)});
    fixture::writeTable(f.path, QStringLiteral("ClsVtp.xml"),
                        {{{"iPKId", 1},
                          {"iSitId", 7},
                          {"iClsSesMatId", 11},
                          {"iCmpScaId", c.component},
                          {"iValId", c.level},
                          {"iClsSesId", 100}}});
    auto level = [](int cmp, int id, int gradeLevel, const char* code) {
        return Row{{"iValId", id}, {"iCmpScaId", cmp}, {"iScaLivId", gradeLevel}, {"sLivSDesc", code}};
    };
    // Level 603 stands for grade level 77, which has no value row. Level 604 exists in both
    // components: grade level 65 on component 1 and 45 on component 2.
    fixture::writeTable(
        f.path, QStringLiteral("LivVtp.xml"),
        {level(1, 601, 65, "6½"), level(1, 603, 77, "?"), level(1, 604, 65, "6½"), level(2, 604, 45, "4½")});
    fixture::writeTable(
        f.path, QStringLiteral("LivVot_Tas.xml"),
        {{{"iCmpScaId", 1}, {"iValId", 65}, {"iValDato", 6.5}}, {{"iCmpScaId", 2}, {"iValId", 45}, {"iValDato", 4.5}}});
    // Component 2 with level 604 must use component 2's row, giving 4.5 and not 6.5. Level 999,
    // level 601 on component 2, and level 603 all leave the grade at 5.
    const QStringList notFound = ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession);
    ASSERT_EQ(grades().size(), 1);
    // section drops the key, so only the student/subject/component=value text is compared.
    EXPECT_EQ(grades()[0].section(QLatin1Char(':'), 1), QString::fromUtf8(c.grade));
    // A copy replaces key 4 with key 5, so the key shows whether the grade changed.
    const bool copied = grades()[0].startsWith(QStringLiteral("5:"));
    EXPECT_EQ(notFound.size(), copied ? 0 : 1);
    if (!copied) {
        EXPECT_TRUE(notFound[0].startsWith(QStringLiteral("Rossi Mario - Materia ITA / Componente ")))
            << notFound[0].toStdString();
    }
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(CopyProposals, ProposalLevels,
                         ::testing::Values(LevelCase{"InItsScale", 1, 601, "7/11/1=6.5 6½"},
                                           LevelCase{"UnknownLevel", 1, 999, "7/11/1=5 5"},
                                           LevelCase{"LevelOfAnotherComponent", 2, 601, "7/11/2=5 5"},
                                           LevelCase{"NoGradeLevelBehind", 1, 603, "7/11/1=5 5"},
                                           LevelCase{"SameIdInTwoScales", 2, 604, "7/11/2=4.5 4½"}),
                         [](const testing::TestParamInfo<LevelCase>& p) { return std::string(p.param.name); });

// No cells gives an empty message. One cell and several cells use singular and plural wording,
// with lines separated by carriage returns.
TEST(CopyProposalsReport, ListsTheCellsNotCopied) {
    EXPECT_EQ(TdmdunDataSets::ProposalsNotFoundMessage({}), QString());
    EXPECT_EQ(TdmdunDataSets::ProposalsNotFoundMessage({QStringLiteral("Rossi Mario - Materia ITA / Componente S")}),
              QStringLiteral("Attenzione!\r\r1 voto proposto non trovato nella scala:\rRossi Mario - Materia ITA / "
                             "Componente S\r\rIl voto di questa cella non è stato cambiato."));
    EXPECT_EQ(TdmdunDataSets::ProposalsNotFoundMessage({QStringLiteral("A - B / C"), QStringLiteral("D - E / F")}),
              QStringLiteral("Attenzione!\r\r2 voti proposti non trovati nella scala:\rA - B / C\rD - E / F\r\rI voti "
                             "di queste celle non sono stati cambiati."));
}

// With SitId 123 selected, only student 123's proposal is copied: that student's ITA grade, key 9,
// becomes key 10 at 4.5, while student 7's key 4 keeps its 5.
TEST_F(CopyProposals, ForOneStudentLeavesTheOthersAlone) {
    ds.AnaId = 1230;
    ds.SitId = 123;
    ds.CopyProposalsToGrades(TdmdunDataSets::SelectedStudent);
    EXPECT_EQ(grades(), list({"4:7/11/1=5 5", "2:123/12/2=6 6", "3:7/12/2=7 7", "10:123/11/1=4.5 4½"}));
}

// Without a grades file the copy creates one, and keys start at 1 because there is no existing
// key.
TEST_F(CopyProposals, AMissingGradesFileIsMade) {
    ASSERT_TRUE(QFile::remove(f.path + QStringLiteral("ClsVot.xml")));
    ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession);
    EXPECT_EQ(grades(), list({"1:7/11/1=6.5 6½", "2:123/11/1=4.5 4½"}));
}

// The grades file is compared byte for byte after the throw, so rows added before the failure must
// not reach the disk.
TEST_F(CopyProposals, AFailureHalfwayLeavesTheGradesFileAsItWas) {
    QFile file(f.path + QStringLiteral("ClsVot.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The level of the last proposal stands for a grade level too large for the grades'
    // field: the copy fails after the first proposals went in.
    dpk::Table levels({dpk::intField(QStringLiteral("iValId")), dpk::intField(QStringLiteral("iCmpScaId")),
                       dpk::intField(QStringLiteral("iScaLivId"), dpk::FieldType::I8)});
    // All three levels belong to component 1. The value 5'000'000'000 needs the 8-byte field
    // declared for iScaLivId.
    for (const auto& [id, grade] : {std::pair{601, 65LL}, std::pair{602, 45LL}, std::pair{999, 5'000'000'000LL}}) {
        levels.append();
        levels.field(0).setInt(id);
        levels.field(1).setInt(1);
        levels.field(2).setInt(grade);
        levels.post();
    }
    // Replaces the fixture's level file with this one before the copy.
    levels.saveToFile(f.path + QStringLiteral("LivVtp.xml"));
    EXPECT_THROW(ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession), dpk::Error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
