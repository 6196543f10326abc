// The credit rules as tables: bands of an average by course year, the credit by average inside
// its band, the points, the yearly computation by final state, the debt state and the next free
// credit id.
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/credits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace cr = board::credits;
using fixture::Row;

// Course year 5 has a whole band "6-6", the usual ones and a decoy "1-1" at the end; course
// years 4 and 3 have a "6-7" band of their own.
const std::vector<cr::Band> kBands = {
    {5001, 5, "M = 6", "6-6", "7-8", 6, 6, 7, 8},
    {5002, 5, "6 < M <= 7", "6-7", "8-9", 6, 7, 8, 9},
    {5003, 5, "7 < M <= 8", "7-8", "9-10", 7, 8, 9, 10},
    {5004, 5, "8 < M <= 9", "8-9", "10-11", 8, 9, 10, 11},
    {5005, 5, "9 < M <= 10", "9-10", "11-12", 9, 10, 11, 12},
    {5006, 5, "decoy", "1-1", "0-0", 1, 1, 0, 0},
    {4002, 4, "6 < M <= 7", "6-7", "9-10", 6, 7, 9, 10},
    {3002, 3, "6 < M <= 7", "6-7", "7-8", 6, 7, 7, 8},
};

TEST(CreditBands, TheBandOfAnAverageForItsCourseYear) {
    const struct {
        double average;
        int iAcsId;
        int band; // 0: none
    } cases[] = {
        {6.00, 5, 5001},  // a whole average takes the band whose bounds both equal it
        {6.01, 5, 5002},  // min < average ≤ max
        {8.00, 5, 5003},  // no "8-8": 7 < 8 ≤ 8
        {10.00, 5, 5005}, // not the "1-1" decoy: ten is not one
        {6.999999999, 5, 5002},
        {7.004, 5, 5002}, // 7.00 in hundredths: whole, no "7-7", so 6 < 7 ≤ 7
        {0.99, 5, 0},     // below one: no band
        {0, 5, 0},
        {6.5, 4, 4002}, // a fourth year takes the fourth-year band, not the fifth-year one
        {6.5, 3, 3002},
        {6.5, 9, 3002}, // no band of its own course year: all bands, the last that matches
        {11.0, 5, 0},
    };
    for (const auto& c : cases) {
        const cr::Band* b = cr::BandOf(c.average, c.iAcsId, kBands);
        EXPECT_EQ(b ? b->iBndId : 0, c.band) << c.average << " course year " << c.iAcsId;
    }
}

TEST(CreditBands, NoMatchClearsTheBandFields) {
    TRecCre rec;
    rec.iAcsId = 5;
    const cr::Range r = cr::ApplyBand(rec, 8.456, kBands);
    EXPECT_EQ(rec.iBndId, 5004);
    EXPECT_EQ(rec.sBndCre, QStringLiteral("10-11"));
    EXPECT_DOUBLE_EQ(rec.fCreMediaVoti, 8.46);
    EXPECT_EQ(r.min, 10);
    EXPECT_EQ(r.max, 11);
    const cr::Range none = cr::ApplyBand(rec, 0.5, kBands);
    EXPECT_EQ(rec.iBndId, 0);
    EXPECT_TRUE(rec.sBndDesc.isEmpty() && rec.sBndCre.isEmpty() && rec.sBndMed.isEmpty());
    EXPECT_EQ(none.min, 0);
    EXPECT_EQ(none.max, 0);
}

TEST(CreditByAverage, MovesIntoTheBand) {
    const struct {
        int before, after;
        bool changed;
    } cases[] = {{0, 4, false}, {5, 4, true}, {4, 4, false}, {3, 4, true}, {9, 4, true}};
    for (const auto& c : cases) {
        TRecCre rec;
        rec.iCrePerMedia = c.before;
        EXPECT_EQ(cr::CreditByAverage(rec, {4, 5}), c.changed) << c.before;
        EXPECT_EQ(rec.iCrePerMedia, c.after) << c.before;
    }
}

// The yearly computation sets both points explicitly on every path and computes the awarded
// credit last; not admitted and suspended students get 0; a student without an outcome is left
// as he was.
TEST(CreditComputation, ByFinalStateActivitiesAndDebts) {
    const struct {
        const char* name;
        const char* state;
        bool activities;
        int debtState;
        cr::Outcome outcome;
        int perMedia, extra, suspended, awarded;
    } cases[] = {
        {"admitted, activities, no debt", "1", true, 0, cr::Outcome::Computed, 10, 1, 0, 11},
        {"admitted, activities, debts remedied", "1", true, 2, cr::Outcome::Computed, 10, 1, 0, 11},
        {"admitted, activities, an open debt", "1", true, 1, cr::Outcome::Computed, 10, 0, 1, 10},
        {"admitted, no activities", "1", false, 0, cr::Outcome::Computed, 10, 0, 0, 10},
        {"not admitted", "2", true, 0, cr::Outcome::Zeroed, 0, 0, 0, 0},
        {"suspended judgement", "11", true, 0, cr::Outcome::Zeroed, 0, 0, 0, 0},
        {"no outcome yet", "", true, 0, cr::Outcome::Untouched, 7, 1, 1, 9},
        {"unknown final state", "-1", true, 0, cr::Outcome::Untouched, 7, 1, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecCre rec; // stale values from an earlier computation
        rec.iAcsId = 5;
        rec.iCrePerMedia = 7;
        rec.iCreFrmSco = 1;
        rec.iCreSosp = 1;
        rec.iCreCredito = 9;
        EXPECT_EQ(cr::ComputeYear(rec, QString::fromUtf8(c.state), 8.5, kBands, c.activities, c.debtState), c.outcome);
        EXPECT_EQ(rec.iCrePerMedia, c.perMedia);
        EXPECT_EQ(rec.iCreFrmSco, c.extra);
        EXPECT_EQ(rec.iCreSosp, c.suspended);
        EXPECT_EQ(rec.iCreCredito, c.awarded);
    }
}

class CreditFilesTest : public ::testing::Test {
protected:
    CreditFilesTest() {
        EXPECT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/work/");
        EXPECT_TRUE(QDir().mkpath(folder));
    }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(CreditFilesTest, TheDebtStateOfAStudent) {
    fixture::writeTable(folder, QStringLiteral("ClsDeb.xml"),
                        {{{"iDebId", 1}, {"iSitId", 7}, {"iDesSufficiente", 1}},
                         {{"iDebId", 2}, {"iSitId", 7}, {"iDesSufficiente", 1}},
                         {{"iDebId", 3}, {"iSitId", 8}, {"iDesSufficiente", 1}},
                         {{"iDebId", 4}, {"iSitId", 8}, {"iDesSufficiente", 0}},
                         {{"iDebId", 5}, {"iSitId", 9}, {"iDesSufficiente", QVariant()}}});
    EXPECT_EQ(cr::DebtState(folder, 7), 2);
    EXPECT_EQ(cr::DebtState(folder, 8), 1);
    EXPECT_EQ(cr::DebtState(folder, 9), 1); // an outcome not yet known is not a remedy
    EXPECT_EQ(cr::DebtState(folder, 5), 0);
    EXPECT_EQ(cr::DebtState(dir.path() + QStringLiteral("/none/"), 7), 0);
}

// Stored credits 1, 2, 3 with activities linked to 2 — and a training link left to a credit 7
// that is no longer in the credits file: a new credit takes 8, never an id a link refers to.
TEST_F(CreditFilesTest, ANewCreditIdComesAfterEveryIdTheLinksUseToo) {
    EXPECT_EQ(cr::NextCreditId(folder), 1);
    fixture::writeTable(
        folder, QStringLiteral("ClsCre.xml"),
        {{{"iCreId", 1}, {"iSitId", 7}}, {{"iCreId", 3}, {"iSitId", 8}}, {{"iCreId", 2}, {"iSitId", 9}}});
    EXPECT_EQ(cr::NextCreditId(folder), 4);
    fixture::writeTable(folder, QStringLiteral("ClsCreSco.xml"), {{{"iCreScoId", 1}, {"iCreId", 2}, {"iScoId", 1}}});
    fixture::writeTable(folder, QStringLiteral("ClsCreFrm.xml"), {{{"iCreFrmId", 1}, {"iCreId", 7}, {"iFrmId", 1}}});
    EXPECT_EQ(cr::NextCreditId(folder), 8);
}

} // namespace

namespace {

// Student 7 (person 70) has rows for course years 3 and 4 and none for this year (5, school year
// 2024); student 8 (person 80) has a year-5 row exported without credit id and no year 3 at all.
class CreditSheetTest : public CreditFilesTest {
protected:
    CreditSheetTest() {
        a7.iSitId = 7;
        a7.iAnaId = 70;
        a8.iSitId = 8;
        a8.iAnaId = 80;
        fixture::writeTable(folder, QStringLiteral("ClsCre.xml"),
                            {credit(3, 63, 70, 3, 2022, 9, "2022-09-01"), credit(4, 64, 70, 4, 2023, 10, "2023-09-01"),
                             credit(0, 84, 80, 4, 2023, 9, "2023-09-01"), credit(0, 8, 80, 5, 2024, 11, "2024-09-01"),
                             credit(9, 95, 90, 5, 2024, 12, "2024-09-01")});
        fixture::writeTable(folder, QStringLiteral("ClsCreSco.xml"),
                            {{{"iCreScoId", 1}, {"iCreId", 4}, {"iScoId", 2}}});
    }
    static Row credit(int id, int sit, int person, int acs, int year, int credito, const char* start) {
        return {{"iCreId", id ? QVariant(id) : QVariant()},
                {"iSitId", sit},
                {"iAnaId", person},
                {"iAcsId", acs},
                {"iAnsId", year},
                {"iCreCredito", credito},
                {"iCrePerMedia", credito},
                {"dStart", QDate::fromString(QString::fromUtf8(start), Qt::ISODate)}};
    }
    // Columns 1–3: course years 3, 4 and this one.
    QHash<int, cr::CreditSheet::Year> years() const {
        return {{1, {3, false, 0, {}, {}}},
                {2, {4, false, 0, {}, {}}},
                {3, {5, true, 2024, QStringLiteral("2024/2025"), QStringLiteral("5B")}}};
    }
    std::vector<board::SheetCell> cells() const {
        std::vector<board::SheetCell> out;
        for (int c = 1; c <= 3; ++c) {
            out.push_back({c, 1, &a7, nullptr});
            out.push_back({c, 2, &a8, nullptr});
        }
        return out;
    }
    static auto dates() {
        return [](int iAnsId) { return std::pair{QVariant(QDate(iAnsId, 9, 1)), QVariant(QDate(iAnsId + 1, 8, 31))}; };
    }
    QString path() const { return folder + QStringLiteral("ClsCre.xml"); }
    // "id|sit|course year|credit|start" of every row, in file order.
    QStringList rows() const {
        dpk::Table t;
        t.open(path());
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(t.field(u"iCreId").asString(), t.field(u"iSitId").asString(), t.field(u"iAcsId").asString(),
                            t.field(u"iCreCredito").asString(), t.field(u"dStart").asDate().toString(Qt::ISODate));
        return out;
    }
    TRecAna a7, a8;
};

TEST_F(CreditSheetTest, EachYearTakesItsRowAndTheCurrentYearIsBuiltWhenMissing) {
    cr::CreditSheet sheet(folder);
    ASSERT_TRUE(sheet.Load(cells(), years()));
    EXPECT_EQ(sheet.Record(1, 1)->iCreCredito, 9);
    EXPECT_EQ(sheet.Record(2, 1)->schoolActivities, 1); // activities of credit 4
    EXPECT_EQ(sheet.Record(1, 2)->iSitId, 0);           // no year 3 for student 8: unusable
    const TRecCre& built = *sheet.Record(3, 1);
    EXPECT_EQ(built.iSitId, 7);
    EXPECT_EQ(built.iAnsId, 2024);
    EXPECT_EQ(built.sAnnoScol, QStringLiteral("2024/2025"));
    // New ids come after every id of the folder, one each, in the order of the cells.
    EXPECT_EQ(sheet.Record(2, 2)->iCreId, 10);
    EXPECT_EQ(built.iCreId, 11);
    EXPECT_EQ(sheet.Record(3, 2)->iCreId, 12);
}

// Saving edits this year's row found by situation (not duplicated though it has no id), adds
// the missing one with its year's dates, and leaves the untouched earlier years as they were.
TEST_F(CreditSheetTest, ASaveWritesChangedRowsOnlyAndNeverDuplicatesARowWithoutId) {
    cr::CreditSheet sheet(folder);
    ASSERT_TRUE(sheet.Load(cells(), years()));
    sheet.Record(3, 2)->iCreCredito = 12;
    sheet.Record(3, 1)->iCreCredito = 8;
    sheet.Save(dates());
    EXPECT_EQ(rows(), (QStringList{"3|63|3|9|2022-09-01", "4|64|4|10|2023-09-01", "10|84|4|9|2023-09-01",
                                   "12|8|5|12|2024-09-01", "9|95|5|12|2024-09-01", "11|7|5|8|2024-09-01"}));
}

TEST_F(CreditSheetTest, StoringIdsAddsMissingRowsAndIdsAndNoOtherValue) {
    cr::CreditSheet sheet(folder);
    ASSERT_TRUE(sheet.Load(cells(), years()));
    sheet.Record(3, 2)->iCreCredito = 99; // an edit not confirmed yet must not reach the file
    sheet.StoreIds(dates());
    EXPECT_EQ(rows(), (QStringList{"3|63|3|9|2022-09-01", "4|64|4|10|2023-09-01", "10|84|4|9|2023-09-01",
                                   "12|8|5|11|2024-09-01", "9|95|5|12|2024-09-01", "11|7|5|0|2024-09-01"}));
    // Nothing lacks any more: the file is not written again (a write would drop the extra line
    // end put at its end here).
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\n");
    }
    auto bytes = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    cr::CreditSheet again(folder);
    ASSERT_TRUE(again.Load(cells(), years()));
    again.StoreIds(dates());
    EXPECT_EQ(bytes(), before);
}

} // namespace

namespace {

TEST_F(CreditFilesTest, AnActivityListSavesItsLinksOnlyAndGivesEachNewLinkAnIdOfItsOwn) {
    fixture::writeTable(folder, QStringLiteral("Sco_Scol.xml"),
                        {{{"iScoId", 1}, {"sScoLDesc", "Olimpiadi"}},
                         {{"iScoId", 2}, {"sScoLDesc", "Giornalino"}},
                         {{"iScoId", 3}, {"sScoLDesc", "Orientamento"}}});
    fixture::writeTable(
        folder, QStringLiteral("ClsCreSco.xml"),
        {{{"iCreScoId", 7}, {"iCreId", 4}, {"iScoId", 2}}, {{"iCreScoId", 9}, {"iCreId", 5}, {"iScoId", 1}}});
    cr::ActivityList list(cr::ActivityList::School, folder);
    list.Show(4);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_FALSE(list.Items()[0].ticked);
    EXPECT_TRUE(list.Items()[1].ticked);
    EXPECT_EQ(list.Ticked(), 1);
    EXPECT_TRUE(list.SetTicked(0, true));
    EXPECT_TRUE(list.SetTicked(2, true));
    EXPECT_TRUE(list.SetTicked(1, false));
    EXPECT_TRUE(list.Modified());
    list.Save(QDate(2024, 9, 1), QDate(2025, 8, 31), 5);
    EXPECT_FALSE(list.Modified());
    dpk::Table t;
    t.open(folder + QStringLiteral("ClsCreSco.xml"));
    QStringList links;
    for (t.first(); !t.eof(); t.next())
        links << QStringLiteral("%1:%2/%3")
                     .arg(t.field(u"iCreScoId").asInt())
                     .arg(t.field(u"iCreId").asInt())
                     .arg(t.field(u"iScoId").asInt());
    EXPECT_EQ(links, (QStringList{"9:5/1", "10:4/1", "11:4/3"}));
    EXPECT_EQ(list.Ticked(), 2);

    cr::ActivityList none(cr::ActivityList::School, folder);
    none.Show(0);
    EXPECT_FALSE(none.SetTicked(0, true)); // no credit: nothing to tick
}

} // namespace

namespace {

TEST(CreditsSingleStudent, EachColumnShowsOneValueOfTheYearAndOnlyTheAmountsAreTyped) {
    namespace cr = board::credits;
    TRecCre rec;
    rec.sAnnoScol = QStringLiteral("2024/2025");
    rec.sClsSDesc = QStringLiteral("5B");
    rec.fCreMediaVoti = 7.456;
    rec.sBndMed = QStringLiteral("7-8");
    rec.sBndCre = QStringLiteral("9-10");
    rec.iCrePerMedia = 9;
    rec.iCreFrmSco = 1;
    rec.iCreSosp = 0;
    rec.iCreRecup = 2;
    rec.iCreCredito = 10;
    rec.sEncSDesc = QStringLiteral("ES");
    rec.bCreNota = {QStringLiteral(" ")};
    struct Case {
        int col;
        QString text;
        int* amount;
        std::optional<board::TipoSelettore> kind;
    };
    const Case cases[] = {
        {cr::colAnno, QStringLiteral("2024/2025"), nullptr, std::nullopt},
        {cr::colClasse, QStringLiteral("5B"), nullptr, std::nullopt},
        {cr::colMedia, QStringLiteral("7,46"), nullptr, std::nullopt},
        {cr::colBanda, QStringLiteral("7-8"), nullptr, std::nullopt},
        {cr::colMinMax, QStringLiteral("9-10"), nullptr, std::nullopt},
        {cr::colCrPerMedia, QStringLiteral("9"), &rec.iCrePerMedia, std::nullopt},
        {cr::colDebiti, QString(), nullptr, std::nullopt},
        {cr::colFrmSco, QStringLiteral("1"), &rec.iCreFrmSco, std::nullopt},
        {cr::colSosp, QString(), &rec.iCreSosp, std::nullopt}, // 0 shows nothing
        {cr::colRecup, QStringLiteral("2"), &rec.iCreRecup, std::nullopt},
        {cr::colCredito, QStringLiteral("10"), &rec.iCreCredito, std::nullopt},
        {cr::colEncomio, QStringLiteral("ES"), nullptr, board::selEncomio},
        {cr::colNota, QString(), nullptr, board::selNotaCredito}, // a blank note is none
    };
    ASSERT_EQ(std::size(cases), std::size_t(cr::kSingleStudentColumns));
    ASSERT_EQ(cr::SingleStudentHeadings().size(), cr::kSingleStudentColumns);
    for (const Case& c : cases) {
        EXPECT_EQ(cr::SingleStudentText(rec, c.col), c.text) << c.col;
        EXPECT_EQ(cr::SingleStudentAmount(rec, c.col), c.amount) << c.col;
        EXPECT_EQ(cr::SingleStudentKind(c.col), c.kind) << c.col;
    }
    rec.bCreNota = {QStringLiteral("Ottimo")};
    EXPECT_EQ(cr::SingleStudentText(rec, cr::colNota), QStringLiteral("Si"));
}

} // namespace
