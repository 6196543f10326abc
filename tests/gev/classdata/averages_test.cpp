// Student and subject averages, from hand-made input and from a grades file.
#include "fixture.h"

#include "gev/classdata/averages.h"
#include "gev/classdata/dunUSGConst.h"

using fixture::ClassFolder;

namespace {

dpk::Table input(std::initializer_list<std::tuple<int, double, int, int, const char*>> rows) {
    dpk::Table t({dpk::intField(QStringLiteral("iClsSesMatId")), dpk::floatField(QStringLiteral("iValDato")),
                  dpk::intField(QStringLiteral("bValInMedia")), dpk::intField(QStringLiteral("iCmpPeso")),
                  dpk::stringField(QStringLiteral("sMatCodCorvex"), 20)});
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

TEST(SubjectAverage, WeightsExclusionsAndSubjects) {
    struct Case {
        const char* what;
        dpk::Table rows;
        int subject;
        double expected;
    };
    Case cases[] = {
        {"weights 2 and 1 on 6 and 9", input({{1, 6, 1, 2, "ITA"}, {1, 9, 1, 1, "ITA"}}), 0, 7.0},
        {"two subjects 6.5 and 7", input({{2, 6.5, 1, 1, "MAT"}, {1, 7, 1, 1, "ITA"}}), 0, 6.75},
        {"only RELIGIONE and CONDOTTA", input({{3, 10, 1, 1, "RELIGIONE"}, {4, 9, 1, 1, "CONDOTTA"}}), 0, 0.0},
        {"a subject not in the average", input({{1, 8, 1, 1, "ITA"}, {5, 4, 0, 1, "SCI"}}), 0, 8.0},
        {"one subject of several", input({{1, 8, 1, 1, "ITA"}, {2, 5, 1, 2, "MAT"}, {2, 8, 1, 1, "MAT"}}), 2, 6.0},
        {"no rows of that subject", input({{1, 8, 1, 1, "ITA"}}), 9, 0.0},
        {"nothing at all", input({}), 0, 0.0},
        // A subject whose counted components weigh nothing has no average of its own.
        {"weight 0 only", input({{1, 3, 1, 0, "ITA"}, {2, 8, 1, 1, "MAT"}}), 0, 8.0},
        {"weight 0 beside weight", input({{1, 3, 1, 0, "ITA"}, {1, 7, 1, 1, "ITA"}}), 0, 7.0},
        {"the code is compared exactly", input({{1, 6, 1, 1, "religione"}, {2, 8, 1, 1, "MAT"}}), 0, 7.0},
    };
    for (Case& c : cases)
        EXPECT_DOUBLE_EQ(classdata::SubjectAverage(c.rows, c.subject), c.expected) << c.what;
}

TEST(RoundTwoDecimals, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        double expected;
    } cases[] = {{6.75, 6.75}, {0.125, 0.12}, {0.135, 0.14}, {6.745, 6.74}, {6.755, 6.76},
                 {2.0 / 3.0, 0.67}, {7.0 / 3.0, 2.33}, {6.005, 6.0}, {0.0, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundTwoDecimals(c.value), c.expected) << c.value;
}

TEST(BuildAverageInput, ReadsTheGradesOfOneStudentThroughTheWorkFolder) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9),   // ITA 7
                         ClassFolder::grade(3, 7, 12, 2, 6.5),                                      // MAT 6.5
                         ClassFolder::grade(4, 7, 13, 2, 10), ClassFolder::grade(5, 7, 14, 3, 10), // excluded
                         ClassFolder::grade(6, 7, 16, 2, 3),                                        // not in average
                         ClassFolder::grade(7, 7, 99, 2, 1),                                        // unknown subject
                         ClassFolder::grade(8, 7, 12, 77, 1),                                       // unknown component
                         ClassFolder::grade(9, 5, 13, 2, 9), ClassFolder::grade(10, 5, 14, 3, 8),
                         ClassFolder::grade(11, 123, 17, 4, 3), ClassFolder::grade(12, 123, 12, 2, 8)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("clsvot.xml"));

    dpk::Table& in = classdata::BuildAverageInput(7, grades, f.path);
    EXPECT_EQ(in.recordCount(), 6); // the two unknown rows are left out
    EXPECT_EQ(grades.filter(), QStringLiteral("iSitId=7")); // left filtered on the student
    EXPECT_TRUE(grades.isFiltered());
    EXPECT_DOUBLE_EQ(classdata::SubjectAverage(in, 11), 7.0);
    EXPECT_DOUBLE_EQ(classdata::SubjectAverage(in, 0), 6.75);
    in.setFiltered(false);
    ASSERT_TRUE(in.locate(QStringLiteral("iClsSesMatId"), 16));
    EXPECT_EQ(in.field(u"bValInMedia").asInt(), 0);
    EXPECT_EQ(in.field(u"iCmpPeso").asInt(), 1);

    EXPECT_DOUBLE_EQ(classdata::StudentAverage(7, grades, f.path), 6.75);
    EXPECT_DOUBLE_EQ(classdata::StudentAverage(5, grades, f.path), 0.0);
    EXPECT_DOUBLE_EQ(classdata::StudentAverage(123, grades, f.path), 8.0);
    EXPECT_DOUBLE_EQ(classdata::StudentAverage(8888, grades, f.path), 0.0);
}

TEST(BuildAverageInput, FollowsAReplacedComponentFile) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"),
                        {ClassFolder::grade(1, 7, 11, 1, 6), ClassFolder::grade(2, 7, 11, 2, 9)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    EXPECT_DOUBLE_EQ(classdata::StudentAverage(7, grades, f.path), 7.0);
    // Written and oral weigh the same now.
    fixture::writeTable(f.path, QStringLiteral("CmpSca.xml"),
                        {{{"iCmpScaId", 1}, {"iCmpPeso", 1}}, {{"iCmpScaId", 2}, {"iCmpPeso", 1}}, {{"iCmpScaId", 3}, {"iCmpPeso", 1}}, {{"iCmpScaId", 4}, {"iCmpPeso", 0}}, {{"iCmpScaId", 9}, {"iCmpPeso", 999}}, {{"iCmpScaId", 10}, {"iCmpPeso", 1}}});
    EXPECT_DOUBLE_EQ(classdata::StudentAverage(7, grades, f.path), 7.5);
}

TEST(BuildAverageInput, MissingFileIsAnErrorNamingIt) {
    ClassFolder f;
    fixture::writeTable(f.path, QStringLiteral("ClsVot.xml"), {ClassFolder::grade(1, 7, 11, 1, 6)});
    dpk::Table grades;
    grades.open(f.path + QStringLiteral("ClsVot.xml"));
    try {
        classdata::BuildAverageInput(7, grades, f.path + QStringLiteral("altro/"));
        FAIL();
    } catch (const dpk::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ClsMat.xml"))) << e.what();
    }
}

} // namespace
