// Student and subject averages, from hand-made input and from a grades file.
#include "fixture.h"

#include "gev/classdata/averages.h"
#include "gev/classdata/dunUSGConst.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <string>

using fixture::ClassFolder;
using fixture::Row;

namespace {

// A student of study plan 1 in session 100.
classdata::AverageScope scope(int iSitId) { return {.iSitId = iSitId, .iPstId = 1, .iClsSesId = 100}; }

// Both nothing, or both a number (to double precision).
::testing::AssertionResult sameAverage(std::optional<double> got, std::optional<double> expected) {
    // Prints an average for the failure message. A number goes through std::to_string and an empty
    // optional prints as "nothing", so a failure reads like "got nothing, expected 0.000000".
    auto text = [](std::optional<double> a) { return a ? std::to_string(*a) : std::string("nothing"); };
    // Succeeds when both sides are empty, or both hold numbers less than 1e-9 apart. Because
    // has_value matched first, the || stops on an empty got, so *got and *expected are read only
    // when both hold a value.
    if (got.has_value() == expected.has_value() && (!got || std::abs(*got - *expected) < 1e-9))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << text(got) << ", expected " << text(expected);
}

// Builds an in-memory averaging input with one row per tuple of (subject id, value, in-average
// flag, weight, subject code). The fields are set by position below, so this field list must stay
// in tuple order.
dpk::Table input(std::initializer_list<std::tuple<int, double, int, int, const char*>> rows) {
    dpk::Table t({dpk::intField(QStringLiteral("iClsSesMatId")), dpk::floatField(QStringLiteral("iValDato")),
                  dpk::intField(QStringLiteral("bValInMedia")), dpk::intField(QStringLiteral("iCmpPeso")),
                  dpk::stringField(QStringLiteral("sMatCodCorvex"), 20)});
    // Positions 0 to 4 follow the field list above: subject, value, flag, weight, code.
    for (const auto& [mat, value, inMedia, weight, code] : rows) {
        t.append();
        t.field(0).setInt(mat);
        t.field(1).setFloat(value);
        t.field(2).setInt(inMedia);
        t.field(3).setInt(weight);
        t.field(4).setString(QString::fromUtf8(code));
        t.post();
    }
    return t;
}

// Worked numbers: weights 2 and 1 on 6 and 9 give (6·2 + 9)/3 = 7. Subject 0 averages the subject
// averages, so ITA 7 and MAT 6.5 give 6.75, while subject 2 alone gives (5·2 + 8)/3 = 6. Rows
// coded RELIGIONE or CONDOTTA, or flagged 0, are left out, but the lower-case "religione" counts:
// (6 + 8)/2 = 7.
TEST(SubjectAverage, WeightsExclusionsAndSubjects) {
    struct Case {
        const char* what;
        dpk::Table rows;
        int subject;
        std::optional<double> expected; // nothing: no grade counted
    };
    // A value of 0 is a counted grade, not an absence. Only an empty selection, or a total weight
    // of zero, gives nothing.
    Case cases[] = {
        {"weights 2 and 1 on 6 and 9", input({{1, 6, 1, 2, "ITA"}, {1, 9, 1, 1, "ITA"}}), 0, 7.0},
        {"two subjects 6.5 and 7", input({{2, 6.5, 1, 1, "MAT"}, {1, 7, 1, 1, "ITA"}}), 0, 6.75},
        {"only RELIGIONE and CONDOTTA", input({{3, 10, 1, 1, "RELIGIONE"}, {4, 9, 1, 1, "CONDOTTA"}}), 0, std::nullopt},
        {"a subject not in the average", input({{1, 8, 1, 1, "ITA"}, {5, 4, 0, 1, "SCI"}}), 0, 8.0},
        {"one subject of several", input({{1, 8, 1, 1, "ITA"}, {2, 5, 1, 2, "MAT"}, {2, 8, 1, 1, "MAT"}}), 2, 6.0},
        {"no rows of that subject", input({{1, 8, 1, 1, "ITA"}}), 9, std::nullopt},
        {"nothing at all", input({}), 0, std::nullopt},
        {"a subject that does not count", input({{5, 4, 0, 1, "SCI"}}), 0, std::nullopt},
        {"a real 0", input({{1, 0, 1, 1, "ITA"}}), 0, 0.0},
        {"one subject, a real 0", input({{1, 8, 1, 1, "ITA"}, {2, 0, 1, 1, "MAT"}}), 2, 0.0},
        // A subject whose counted components weigh nothing has no average of its own.
        {"weight 0 only", input({{1, 3, 1, 0, "ITA"}, {2, 8, 1, 1, "MAT"}}), 0, 8.0},
        {"weight 0 everywhere", input({{1, 3, 1, 0, "ITA"}}), 0, std::nullopt},
        {"weight 0 beside weight", input({{1, 3, 1, 0, "ITA"}, {1, 7, 1, 1, "ITA"}}), 0, 7.0},
        {"the code is compared exactly", input({{1, 6, 1, 1, "religione"}, {2, 8, 1, 1, "MAT"}}), 0, 7.0},
    };
    // Each case runs on its own table, and the streamed description names the case that failed.
    for (Case& c : cases)
        EXPECT_TRUE(sameAverage(classdata::SubjectAverage(c.rows, c.subject), c.expected)) << c.what;
}

// An average with nothing counted prints as an empty string, not "0". Numbers use a comma as the
// decimal separator and drop trailing zeros, so 0.0 prints "0" and 6.75 prints "6,75".
TEST(AverageText, EmptyWhenNothingCounted) {
    EXPECT_EQ(classdata::AverageText(std::nullopt), QString());
    EXPECT_EQ(classdata::AverageText(0.0), QStringLiteral("0"));
    EXPECT_EQ(classdata::AverageText(6.75), QStringLiteral("6,75"));
}

// A tie goes to the neighbour with an even last digit. 0.125 lies between 0.12 and 0.13 and
// becomes 0.12, while 0.135 becomes 0.14. Other values round to nearest, so 2/3 gives 0.67 and 7/3
// gives 2.33.
TEST(RoundTwoDecimals, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        double expected;
    } cases[] = {{6.75, 6.75},      {0.125, 0.12},     {0.135, 0.14}, {6.745, 6.74}, {6.755, 6.76},
                 {2.0 / 3.0, 0.67}, {7.0 / 3.0, 2.33}, {6.005, 6.0},  {0.0, 0.0}};
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the result must be the double
    // nearest the two-decimal value. The input is streamed to name the failing case.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundTwoDecimals(c.value), c.expected) << c.value;
}

// Student 7 has ITA 11 written 6 and oral 9, MAT 12 at 6.5, and subjects 13 and 14 left out of the
// average. Subject 16 is flagged out, and two rows (subject 99, component 77) match nothing in the
// folder. Rows of students 5 and 123 must not leak into student 7's input.
TEST(BuildAverageInput, ReadsTheGradesOfOneStudentThroughTheWorkFolder) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9),   // ITA 7
                         ClassFolder::grade(3, 7, 12, 2, 6.5),                                     // MAT 6.5
                         ClassFolder::grade(4, 7, 13, 2, 10), ClassFolder::grade(5, 7, 14, 3, 10), // excluded
                         ClassFolder::grade(6, 7, 16, 2, 3),                                       // not in average
                         ClassFolder::grade(7, 7, 99, 2, 1),                                       // unknown subject
                         ClassFolder::grade(8, 7, 12, 77, 1),                                      // unknown component
                         ClassFolder::grade(9, 5, 13, 2, 9), ClassFolder::grade(10, 5, 14, 3, 8),
                         ClassFolder::grade(11, 123, 17, 4, 3), ClassFolder::grade(12, 123, 12, 2, 8)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("clsvot.xml"));

    // Six of student 7's eight rows stay. The two with an unknown subject or component are
    // dropped, while left-out subjects stay in the input with their flags.
    dpk::Table in = classdata::BuildAverageInput(scope(7), grades, f.path);
    EXPECT_EQ(in.recordCount(), 6);    // the two unknown rows are left out
    EXPECT_FALSE(grades.isFiltered()); // rows are looked up by value, the table keeps its view
    // ITA alone: the component weights come from the folder, written twice the oral, so (6·2 +
    // 9)/3 = 7.
    EXPECT_TRUE(sameAverage(classdata::SubjectAverage(in, 11), 7.0));
    // Whole average: ITA 7 and MAT 6.5 give 6.75. Subjects 13, 14 and 16 add nothing.
    EXPECT_TRUE(sameAverage(classdata::SubjectAverage(in, 0), 6.75));
    // Unfiltering first lets the lookup below reach every row, whatever view the built table comes
    // with.
    in.setFiltered(false);
    // Subject 16 stays as a row with in-average flag 0 and weight 1. That flag is what makes
    // SubjectAverage skip it, as the hand-made cases show.
    ASSERT_TRUE(in.locate(QStringLiteral("iClsSesMatId"), 16));
    EXPECT_EQ(in.field(u"bValInMedia").asInt(), 0);
    EXPECT_EQ(in.field(u"iCmpPeso").asInt(), 1);

    // StudentAverage matches the 6.75 from building the input and averaging subject 0.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 6.75));
    // Student 5 has grades only in subjects 13 and 14, both left out, so nothing counts.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(5), grades, f.path), std::nullopt));
    // The expected 8 is student 123's MAT grade alone; the row of subject 17 with component 4 adds
    // nothing to it.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(123), grades, f.path), 8.0));
    // A student with no rows at all gives nothing rather than 0.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(8888), grades, f.path), std::nullopt));
}

// Each call gives its own input, and the tables handed in are left as their owners had them: a
// board's working copy stays on the cell being edited, an input keeps its filter and order.
TEST(BuildAverageInput, GivesItsOwnTableAndLeavesTheCallersTablesAsTheyWere) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9),
                         ClassFolder::grade(3, 7, 12, 2, 6.5), ClassFolder::grade(4, 123, 12, 2, 8),
                         ClassFolder::grade(5, 123, 17, 4, 3)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    // The caller's table gets an index order and a current row, and both must survive the calls
    // below.
    grades.setIndexFieldNames(QStringLiteral("iClsSesMatId"));
    ASSERT_TRUE(grades.locate(QStringLiteral("iPKId"), 4));

    // Two inputs are built from the same grades table. Each is its own table, so building student
    // 123's leaves student 7's three rows in place.
    dpk::Table rossi = classdata::BuildAverageInput(scope(7), grades, f.path);
    const dpk::Table bianchi = classdata::BuildAverageInput(scope(123), grades, f.path);
    EXPECT_EQ(rossi.recordCount(), 3);
    EXPECT_EQ(bianchi.recordCount(), 2);
    // The cursor is still on key 4 after both builds and after StudentAverage, so the lookups
    // never move the caller's table.
    EXPECT_EQ(grades.field(u"iPKId").asInt(), 4);
    EXPECT_EQ(grades.indexFieldNames(), QStringLiteral("iClsSesMatId"));
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 6.75));
    EXPECT_EQ(grades.field(u"iPKId").asInt(), 4);

    // The owner of an input narrows it to subject 12 and moves to its first row.
    rossi.setFilter(QStringLiteral("iClsSesMatId = 12"));
    rossi.setFiltered(true);
    rossi.first();
    // With only subject 12 in view, subject 11 still averages to 7, so SubjectAverage reads past
    // the filter. Afterwards the filter, the empty index and the row on 6.5 are all as the owner
    // left them.
    EXPECT_TRUE(sameAverage(classdata::SubjectAverage(rossi, 11), 7.0)); // every row counts, filter or not
    EXPECT_TRUE(rossi.isFiltered());
    EXPECT_EQ(rossi.indexFieldNames(), QString());
    EXPECT_EQ(rossi.recordCount(), 1);
    EXPECT_EQ(rossi.field(u"iValDato").asFloat(), 6.5);
}

// Which grade rows count: one case per rule, on the small class (session 100, study plan 1
// unless told; ITA 11 weighs written 1 twice the oral 2; SCI 16 counts in plan 2 only).
TEST(BuildAverageInput, WhichRowsCount) {
    ClassFolder f;
    // Builds a grade row, then replaces its level and value; a default QVariant stands for an
    // empty field.
    auto empty = [](int pk, int sit, int mat, int cmp, QVariant valId, QVariant value, int session = 100) {
        Row r = ClassFolder::grade(pk, sit, mat, cmp, 0, session);
        r.insert("iValId", valId);
        r.insert("iValDato", value);
        return r;
    };
    struct Case {
        const char* what;
        QList<Row> grades;
        int iPstId;
        std::optional<double> expected;
    };
    // Worked numbers: a counted real 0 with level 200 gives (8 + 0)/2 = 4. Had the session-99 ITA
    // written grade of 2 counted, ITA would be (2·2 + 8)/3 = 4 instead of 8. In plan 2, SCI counts
    // and gives (8 + 4)/2 = 6. Plan 3 has no row for MAT, so MAT counts: 6.
    const Case cases[] = {
        {"a row without a value is no grade",
         {ClassFolder::grade(1, 7, 11, 2, 8), empty(2, 7, 11, 1, 210, QVariant())},
         1,
         8.0},
        {"a row without a level is no grade",
         {ClassFolder::grade(1, 7, 11, 2, 8), empty(2, 7, 11, 1, QVariant(), 0)},
         1,
         8.0},
        {"a row with level 0 is no grade", {ClassFolder::grade(1, 7, 11, 2, 8), empty(2, 7, 11, 1, 0, 0)}, 1, 8.0},
        {"an empty row alone gives nothing", {empty(1, 7, 12, 2, QVariant(), QVariant())}, 1, std::nullopt},
        {"a real 0 with its level counts", {ClassFolder::grade(1, 7, 11, 2, 8), empty(2, 7, 12, 2, 200, 0)}, 1, 4.0},
        {"rows of another session of the class are left out",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 21, 2, 4, 99)},
         1,
         8.0},
        {"also in a subject of this session",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 11, 1, 2, 99)},
         1,
         8.0},
        {"only other sessions: nothing", {ClassFolder::grade(1, 7, 11, 2, 8, 99)}, 1, std::nullopt},
        {"the student's own plan leaves a subject out",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 16, 2, 4)},
         1,
         8.0},
        {"the student's own plan counts a subject the first row leaves out",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 16, 2, 4)},
         2,
         6.0},
        {"the student's own plan leaves out a subject the first row counts",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 12, 2, 4)},
         2,
         8.0},
        {"a plan without the subject: the first row decides",
         {ClassFolder::grade(1, 7, 11, 2, 8), ClassFolder::grade(2, 7, 12, 2, 4)},
         3,
         6.0},
    };
    // Plan 2 leaves MAT out; plan 3 has a row for ITA only.
    fixture::writeTable(f.path, QStringLiteral("MatRmaPst.xml"),
                        {{{"iMatRmaId", 101}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                         {{"iMatRmaId", 102}, {"iPstId", 1}, {"iMatRmaPstInMedia", 1}},
                         {{"iMatRmaId", 106}, {"iPstId", 1}, {"iMatRmaPstInMedia", 0}},
                         {{"iMatRmaId", 101}, {"iPstId", 2}, {"iMatRmaPstInMedia", 1}},
                         {{"iMatRmaId", 102}, {"iPstId", 2}, {"iMatRmaPstInMedia", 0}},
                         {{"iMatRmaId", 106}, {"iPstId", 2}, {"iMatRmaPstInMedia", 1}},
                         {{"iMatRmaId", 101}, {"iPstId", 3}, {"iMatRmaPstInMedia", 1}}});
    // Grades are rewritten and reopened for each case, so no case sees rows of an earlier one. The
    // plan file written above is shared by all cases.
    for (const Case& c : cases) {
        fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"), c.grades);
        dpk::Table grades;
        grades.open(f.path + QStringLiteral("ClsVot.xml"));
        // Between cases only the study plan changes; student 7 and session 100 stay.
        const classdata::AverageScope who{.iSitId = 7, .iPstId = c.iPstId, .iClsSesId = 100};
        EXPECT_TRUE(sameAverage(classdata::StudentAverage(who, grades, f.path), c.expected)) << c.what;
    }
}

// A table with the needed fields only: no session and no level to look at.
TEST(BuildAverageInput, ATableWithoutSessionOrLevelCountsEveryValue) {
    ClassFolder f;
    // The table has only student, subject, component and value fields. With no session or level to
    // check, both rows count: (6 + 8)/2 = 7.
    dpk::Table grades({dpk::intField(QStringLiteral("iSitId")), dpk::intField(QStringLiteral("iClsSesMatId")),
                       dpk::intField(QStringLiteral("iCmpScaId")), dpk::floatField(QStringLiteral("iValDato"))});
    for (const auto& [mat, value] : {std::pair{11, 6.0}, {12, 8.0}}) {
        grades.append();
        grades.field(0).setInt(7);
        grades.field(1).setInt(mat);
        grades.field(2).setInt(2);
        grades.field(3).setFloat(value);
        grades.post();
    }
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 7.0));
}

TEST(BuildAverageInput, FollowsAReplacedComponentFile) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    // With the folder's weights, written 2 and oral 1: (6·2 + 9)/3 = 7.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 7.0));
    // Written and oral weigh the same now.
    fixture::writeTable(f.path, QStringLiteral("CmpSca.xml"),
                        {{{"iCmpScaId", 1}, {"iCmpPeso", 1}},
                         {{"iCmpScaId", 2}, {"iCmpPeso", 1}},
                         {{"iCmpScaId", 3}, {"iCmpPeso", 1}},
                         {{"iCmpScaId", 4}, {"iCmpPeso", 0}},
                         {{"iCmpScaId", 9}, {"iCmpPeso", 999}},
                         {{"iCmpScaId", 10}, {"iCmpPeso", 1}}});
    // The same call reads the new component file, giving (6 + 9)/2 = 7.5. Weights read by the
    // first call are not kept past a change.
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 7.5));
}

// Another export may put a file of the same size in place within the same second.
TEST(BuildAverageInput, FollowsAFileReplacedWithTheSameSizeAndTime) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    const QString weights = f.path + QStringLiteral("CmpSca.xml");
    auto writeWeights = [&](int written, int oral) {
        fixture::writeTable(f.path, QStringLiteral("CmpSca.xml"),
                            {{{"iCmpScaId", 1}, {"iCmpPeso", written}}, {{"iCmpScaId", 2}, {"iCmpPeso", oral}}});
    };
    // Weights 2,1 and later 1,2 write files of the same length, so only their content tells them
    // apart.
    writeWeights(2, 1);
    const QDateTime stamp = QFileInfo(weights).lastModified();
    const qint64 size = QFileInfo(weights).size();
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 7.0)); // (6·2 + 9) / 3
    writeWeights(1, 2);
    QFile file(weights);
    // setFileTime needs the file open. The modification time is set back to that of the first
    // write.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    // Size and time now match the first file, so the changed result below can only come from
    // reading the content.
    ASSERT_EQ(QFileInfo(weights).size(), size);
    ASSERT_EQ(QFileInfo(weights).lastModified(), stamp);
    EXPECT_TRUE(sameAverage(classdata::StudentAverage(scope(7), grades, f.path), 8.0)); // (6 + 9·2) / 3
}

// The folder passed in has no files, so building fails with a dpk::Error whose message must name
// ClsMat.xml.
TEST(BuildAverageInput, MissingFileIsAnErrorNamingIt) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"), {ClassFolder::grade(1, 7, 11, 1, 6)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    try {
        classdata::BuildAverageInput(scope(7), grades, f.path + QStringLiteral("altro/"));
        // Reached only when no exception is thrown.
        FAIL();
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ClsMat.xml"))) << e.what();
    }
}

} // namespace
