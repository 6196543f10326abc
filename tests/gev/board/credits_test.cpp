// The credit rules as tables: bands of an average by course year, the credit by average inside
// its band, the points, the yearly computation by final state, the debt state and the next free
// credit id.
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/credits.h"

#include <QDir>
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
