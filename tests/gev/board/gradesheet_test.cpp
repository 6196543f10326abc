// The rules of the grades page on its sheet alone, without a grid or a window.
//
// The sheet has the grid's shape: column 0 and rows 0–1 are headings; column 1 is ITA written
// (component 1, whose scale has "4" "5" "6" "6½" "7" "A" "Buono"), column 2 MAT oral
// (component 2, a scale without levels). Row 2 is Rossi (iSitId 7), who takes both; row 3 is
// Verdi (iSitId 5), who does not take MAT. Stored: Rossi ITA written "6" (key 1), and a grade
// of Rossi in another session.
#include "fixture.h" // tests/gev/classdata: fixture::writeTable

#include "gev/board/gradesheet.h"
#include "gev/classdata/workfolder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fixture::Row;
using Sheet = board::GradeSheet;

constexpr int kIta = 1, kMat = 2, kRossi = 2, kVerdi = 3;

Row level(int id, const char* code, double value, bool sufficient) {
    return {{"iCmpScaId", 1},
            {"iCmpScaTass", 0},
            {"iValId", id},
            {"sValSDesc", QString::fromUtf8(code)},
            {"sValLDesc", "Livello"},
            {"iValDato", value},
            {"bValSuff", sufficient ? 1 : 0},
            {"bValInMed", 1}};
}

Row grade(int pk, int sit, int mat, int cmp, int id, const char* code, double value, int session = 100) {
    return {{"iPKId", pk},       {"iSitId", sit},     {"iClsId", 5},         {"iValId", id},
            {"sValSDesc", code}, {"sValLDesc", code}, {"bValSuff", 1},       {"bValInMed", 1},
            {"iValDato", value}, {"iCmpScaId", cmp},  {"iClsSesMatId", mat}, {"iClsSesId", session}};
}

class GradeSheetTest : public ::testing::Test {
protected:
    GradeSheetTest() {
        EXPECT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        fixture::writeTable(folder, QStringLiteral("LivVot_Tas.xml"),
                            {level(204, "4", 4, false), level(205, "5", 5, false), level(206, "6", 6, true),
                             level(265, "6½", 6.5, true), level(207, "7", 7, true), level(210, "A", 10, true),
                             level(280, "Buono", 8, true)});
        fixture::writeTable(folder, QStringLiteral("ClsVot.xml"),
                            {grade(1, 7, 11, 1, 206, "6", 6), grade(2, 7, 11, 1, 204, "4", 4, 99)});
        ita.id = 11;
        mat.id = 12;
        written.iCmpScaId = 1;
        oral.iCmpScaId = 2;
        rossi.iSitId = 7;
        verdi.iSitId = 5;
        QObject::connect(&sheet, &Sheet::CellChanged, &sheet, [this](int col, int row, bool copy) {
            changes << QStringLiteral("%1,%2,%3").arg(col).arg(row).arg(copy);
        });
    }

    // The sheet of `kind`, loaded; Verdi does not take MAT.
    void open(TdunTipoDati kind = tdVoti) {
        sheet.SetUp(kind, tcClasse, folder, 5, 100);
        sheet.LoadLevels();
        sheet.SetLayout(2, 1, {{}, {&ita, &written}, {&mat, &oral}}, {nullptr, nullptr, &rossi, &verdi});
        sheet.Load([](const TRecAna& a) { return a.iSitId == 5 ? QSet<int>{11} : QSet<int>{11, 12}; });
    }

    // The working copy's row of a key, as "iValId sValSDesc", or "-" when there is none.
    QString copyRow(qint64 key) {
        if (!sheet.Copia.locate(QStringLiteral("iPKId"), key))
            return QStringLiteral("-");
        return QStringLiteral("%1 %2")
            .arg(sheet.Copia.field(u"iValId").asInt())
            .arg(sheet.Copia.field(u"sValSDesc").asString());
    }
    // The same row in the copy's file on disk.
    QString copyFileRow(qint64 key) {
        dpk::Table t;
        t.open(classdata::workFilePath(folder, QStringLiteral("TmpClsVot.xml")));
        if (!t.locate(QStringLiteral("iPKId"), key))
            return QStringLiteral("-");
        return QStringLiteral("%1 %2").arg(t.field(u"iValId").asInt()).arg(t.field(u"sValSDesc").asString());
    }

    QTemporaryDir dir;
    QString folder;
    TRecMat ita, mat;
    TRecCmp written, oral;
    TRecAna rossi, verdi;
    Sheet sheet;
    QStringList changes;
};

TEST_F(GradeSheetTest, LoadsStoredValuesAndMarksTheSubjectsAStudentDoesNotTake) {
    open();
    ASSERT_NE(sheet.Record(kIta, kRossi), nullptr);
    EXPECT_EQ(sheet.Record(kIta, kRossi)->sValSDesc, QStringLiteral("6")); // session 100, not 99
    EXPECT_EQ(sheet.Record(kIta, kRossi)->iPKId, 1);
    EXPECT_FALSE(sheet.Record(kMat, kRossi)->readOnly);
    EXPECT_TRUE(sheet.Record(kMat, kVerdi)->readOnly);
    EXPECT_EQ(sheet.Record(0, kRossi), nullptr); // a heading column
    EXPECT_EQ(sheet.Record(kIta, 1), nullptr);   // a heading row
    EXPECT_EQ(sheet.Record(kIta, 4), nullptr);   // outside
}

TEST_F(GradeSheetTest, TypedTextsTakeTheLevelTheyStandForOrAreRefusedWithTheReason) {
    const struct {
        int col, row;
        const char* text;
        bool accepted;
        const char* shown; // the cell's value afterwards
        int iValId;
        const char* reason;
    } cases[] = {
        {kIta, kRossi, "7", true, "7", 207, ""},
        {kIta, kRossi, " 7 ", true, "7", 207, ""},
        {kIta, kRossi, "6½", true, "6½", 265, ""},
        {kIta, kRossi, "6,5", true, "6½", 265, ""},
        {kIta, kRossi, "6.5", true, "6½", 265, ""},
        {kIta, kRossi, "6 1/2", true, "6½", 265, ""},
        {kIta, kRossi, "a", true, "A", 210, ""},
        {kIta, kRossi, "BUONO", true, "Buono", 280, ""},
        {kIta, kRossi, "3", false, "6", 206, "Valore non ammesso: \"3\" (valori ammessi: 4 5 6 6½ 7 A Buono)"},
        {kIta, kRossi, " x ", false, "6", 206, "Valore non ammesso: \"x\" (valori ammessi: 4 5 6 6½ 7 A Buono)"},
        {kMat, kRossi, "7", false, "", 0, "Valore non ammesso: \"7\" (la scala non ha livelli)"},
        {kIta, kRossi, "   ", true, "6", 206, ""}, // a blank text is not checked
        {kMat, kVerdi, "zz", true, "", 0, ""},     // nor is a read-only cell
        {kIta, kVerdi, "4", true, "4", 204, ""},
    };
    for (const auto& c : cases) {
        open();
        SCOPED_TRACE(c.text);
        const Sheet::Outcome outcome = sheet.Accept(c.col, c.row, QString::fromUtf8(c.text));
        EXPECT_EQ(outcome.accepted, c.accepted);
        EXPECT_EQ(outcome.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(sheet.Record(c.col, c.row)->sValSDesc, QString::fromUtf8(c.shown));
        EXPECT_EQ(sheet.Record(c.col, c.row)->iValId, c.iValId);
    }
}

TEST_F(GradeSheetTest, ALevelBringsItsValueAndFlagsAndKeepsTheCellsKey) {
    open();
    ASSERT_TRUE(sheet.Accept(kIta, kRossi, QStringLiteral("6,5")).accepted);
    const TRecVot& r = *sheet.Record(kIta, kRossi);
    EXPECT_EQ(r.iValDato, 6.5);
    EXPECT_TRUE(r.bValSuff);
    EXPECT_TRUE(r.bValInMed);
    EXPECT_EQ(r.iPKId, 1);
    EXPECT_EQ(changes, QStringList{QStringLiteral("1,2,0")}); // no working copy yet
    sheet.Accept(kIta, kRossi, QStringLiteral("6½"));         // the same value: no change
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(GradeSheetTest, ClearingEmptiesTheValueAndAnEditBackToTheOldTextRestoresIt) {
    open();
    // step: what is done; then the cell's level and whether a change was reported
    const struct {
        const char* step;
        int iValId;
        bool reported;
    } steps[] = {
        {"edit 6 -> 7?", 206, false}, // a text that is not blank changes nothing yet
        {"edit -> blank", 0, true},   // a blank cell counts for nothing at once
        {"edit -> 6", 206, true},     // the text the cell had before: its value is back
        {"clear", 0, true},           // Backspace on an emptied cell
        {"clear again", 0, false},    // nothing left to clear
        {"clear read-only", 0, false},
    };
    for (const auto& s : steps) {
        const QString step = QString::fromUtf8(s.step);
        SCOPED_TRACE(s.step);
        bool reported = false;
        if (step == QLatin1String("edit 6 -> 7?"))
            reported = sheet.TextEdited(kIta, kRossi, QStringLiteral("7?"));
        else if (step == QLatin1String("edit -> blank"))
            reported = sheet.TextEdited(kIta, kRossi, QStringLiteral(" "));
        else if (step == QLatin1String("edit -> 6"))
            reported = sheet.TextEdited(kIta, kRossi, QStringLiteral("6"));
        else if (step == QLatin1String("clear") || step == QLatin1String("clear again"))
            reported = sheet.Clear(kIta, kRossi);
        else
            reported = sheet.Clear(kMat, kVerdi);
        EXPECT_EQ(sheet.Record(kIta, kRossi)->iValId, s.iValId);
        EXPECT_EQ(reported, s.reported);
    }
    const TRecVot& r = *sheet.Record(kIta, kRossi);
    EXPECT_EQ(r.sValSDesc, QString());
    EXPECT_EQ(r.iValDato, 0);
    EXPECT_FALSE(r.bValInMed);
    EXPECT_EQ(r.iPKId, 1); // the key stays for the save
}

TEST_F(GradeSheetTest, ASettledCellKeepsItsNewValueWhenTheOldTextIsTypedAgainLater) {
    open();
    sheet.TextEdited(kIta, kRossi, QStringLiteral(""));
    sheet.Settle(kIta, kRossi);
    EXPECT_FALSE(sheet.TextEdited(kIta, kRossi, QStringLiteral("6")));
    EXPECT_EQ(sheet.Record(kIta, kRossi)->iValId, 0);
}

TEST_F(GradeSheetTest, TheLogHoldsEachChangedGradeCellOnceWithItsLevelWhenLoaded) {
    const struct {
        TdunTipoDati kind;
        const char* typed[3]; // on Rossi ITA, then Verdi ITA, then Rossi ITA again
        QList<QPair<int, int>> logged;
    } cases[] = {
        {tdVoti, {"7", "5", "6"}, {{kRossi, kIta}, {kVerdi, kIta}}},
        {tdVoti, {"6", "", ""}, {}}, // the level it had
        {tdVotiProposti, {"7", "5", "6"}, {}},
    };
    for (const auto& c : cases) {
        if (c.kind == tdVotiProposti)
            fixture::writeTable(folder, QStringLiteral("LivVtp.xml"),
                                {level(206, "6", 6, true), level(207, "7", 7, true)});
        open(c.kind);
        sheet.Modifiche.clear();
        sheet.Accept(kIta, kRossi, QString::fromUtf8(c.typed[0]));
        sheet.Accept(kIta, kVerdi, QString::fromUtf8(c.typed[1]));
        sheet.Accept(kIta, kRossi, QString::fromUtf8(c.typed[2]));
        EXPECT_EQ(sheet.Modifiche.keys(), c.logged) << c.kind << c.typed[0];
    }
    open();
    sheet.Modifiche.clear();
    sheet.Accept(kIta, kRossi, QStringLiteral("7"));
    const TdunModifica m = sheet.Modifiche.value({kRossi, kIta});
    EXPECT_EQ(m.dsRiga, kRossi);
    EXPECT_EQ(m.dsColonna, kIta);
    EXPECT_EQ(m.dsModifica, 1);
    EXPECT_EQ(m.dsiValId, 206);
    EXPECT_EQ(m.dsiCmpScaId, 1);
}

TEST_F(GradeSheetTest, TheWorkingCopyFollowsEveryChangeAndIsWrittenAtOnce) {
    open();
    sheet.RenewWorkingCopy();
    ASSERT_TRUE(sheet.Copia.isActive());
    const qint64 verdiKey = Sheet::ProvisionalKey(kIta, kVerdi);
    // step, then the rows of Rossi's key 1 and of Verdi's new cell, and the change reports
    const struct {
        const char* step;
        const char* rossi;
        const char* verdi;
        const char* reported;
    } steps[] = {
        {"loaded", "206 6", "-", ""},
        {"Rossi 7", "207 7", "-", "1,2,1"},
        {"Verdi 5", "207 7", "205 5", "1,3,1"},
        {"Rossi blank", "-", "205 5", "1,2,1"},
        {"Rossi 6,5", "265 6½", "205 5", "1,2,1"}, // its row comes back, with the new level
        {"Verdi 5 again", "265 6½", "205 5", ""},
    };
    for (const auto& s : steps) {
        const QString step = QString::fromUtf8(s.step);
        SCOPED_TRACE(s.step);
        changes.clear();
        if (step == QLatin1String("Rossi 7"))
            sheet.Accept(kIta, kRossi, QStringLiteral("7"));
        else if (step == QLatin1String("Verdi 5") || step == QLatin1String("Verdi 5 again"))
            sheet.Accept(kIta, kVerdi, QStringLiteral("5"));
        else if (step == QLatin1String("Rossi blank"))
            sheet.TextEdited(kIta, kRossi, QString());
        else if (step == QLatin1String("Rossi 6,5"))
            sheet.Accept(kIta, kRossi, QStringLiteral("6,5"));
        EXPECT_EQ(copyRow(1), QString::fromUtf8(s.rossi));
        EXPECT_EQ(copyRow(verdiKey), QString::fromUtf8(s.verdi));
        EXPECT_EQ(copyFileRow(1), QString::fromUtf8(s.rossi));
        EXPECT_EQ(copyFileRow(verdiKey), QString::fromUtf8(s.verdi));
        EXPECT_EQ(changes.join(QLatin1Char(' ')), QString::fromUtf8(s.reported));
    }
    // The other session's row is in the copy as the saved file has it.
    EXPECT_EQ(copyRow(2), QStringLiteral("204 4"));
}

// A single student's page is set up again for every student: its copy is made again only when
// an edit changed it or the saved file was written since.
TEST_F(GradeSheetTest, TheCopyStaysFreshUntilAnEditOrASaveOfTheFile) {
    open();
    EXPECT_FALSE(sheet.CopyIsFresh());
    sheet.RenewWorkingCopy();
    EXPECT_TRUE(sheet.CopyIsFresh());
    open(); // the same data set up again keeps the copy
    EXPECT_TRUE(sheet.Copia.isActive());
    EXPECT_TRUE(sheet.CopyIsFresh());
    sheet.Accept(kIta, kRossi, QStringLiteral("7"));
    EXPECT_FALSE(sheet.CopyIsFresh());
    sheet.RenewWorkingCopy();
    EXPECT_TRUE(sheet.CopyIsFresh());
    // The saved file written by someone else (one more row).
    fixture::writeTable(
        folder, QStringLiteral("ClsVot.xml"),
        {grade(1, 7, 11, 1, 206, "6", 6), grade(2, 7, 11, 1, 204, "4", 4, 99), grade(3, 5, 11, 1, 207, "7", 7)});
    EXPECT_FALSE(sheet.CopyIsFresh());
    // Another kind is other data: no copy until one is made.
    sheet.SetUp(tdVotiProposti, tcClasse, folder, 5, 100);
    EXPECT_FALSE(sheet.Copia.isActive());
    EXPECT_FALSE(sheet.CopyIsFresh());
}

TEST_F(GradeSheetTest, TheUnsavedValuesOfTheCopyComeBackAsChanges) {
    open();
    sheet.RenewWorkingCopy();
    sheet.Accept(kIta, kVerdi, QStringLiteral("5"));
    sheet.TextEdited(kIta, kRossi, QString());

    Sheet again;
    again.SetUp(tdVoti, tcClasse, folder, 5, 100);
    const std::vector<Sheet::UnsavedValue> unsaved = again.UnsavedValues();
    ASSERT_EQ(unsaved.size(), 2u);
    EXPECT_EQ(unsaved[0].iSitId, 5);
    EXPECT_EQ(unsaved[0].valore.sValSDesc, QStringLiteral("5"));
    EXPECT_EQ(unsaved[1].iSitId, 7); // cleared: in the saved file, not in the copy
    EXPECT_EQ(unsaved[1].valore.iValId, 0);
    again.KeepWorkingCopy();
    again.LoadLevels();
    again.SetLayout(2, 1, {{}, {&ita, &written}, {&mat, &oral}}, {nullptr, nullptr, &rossi, &verdi});
    again.Load([](const TRecAna&) { return QSet<int>{11, 12}; });
    EXPECT_EQ(again.Recover(unsaved), 2);
    EXPECT_EQ(again.Record(kIta, kVerdi)->sValSDesc, QStringLiteral("5"));
    EXPECT_EQ(again.Record(kIta, kRossi)->iValId, 0);
    EXPECT_EQ(again.Modifiche.size(), 2);
}

TEST_F(GradeSheetTest, SavingWritesTheCellsAndOnlyThenGivesTheNewRowsTheirKeys) {
    open();
    sheet.Accept(kIta, kVerdi, QStringLiteral("7"));
    EXPECT_EQ(sheet.Record(kIta, kVerdi)->iPKId, 0);
    sheet.Save(QVariant(), QVariant(), QDate(2025, 6, 10));
    EXPECT_EQ(sheet.Record(kIta, kVerdi)->iPKId, 3); // after the highest stored key
    EXPECT_EQ(sheet.Record(kIta, kRossi)->iPKId, 1); // unchanged: its row stays
    dpk::Table t;
    t.open(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    ASSERT_TRUE(t.locate(QStringLiteral("iPKId"), 3));
    EXPECT_EQ(t.field(u"iSitId").asInt(), 5);
    EXPECT_EQ(t.field(u"sValSDesc").asString(), QStringLiteral("7"));
    EXPECT_EQ(t.field(u"dInsert").variant().toDate(), QDate(2025, 6, 10));
    EXPECT_TRUE(t.locate(QStringLiteral("iPKId"), 2)); // the other session's row
    EXPECT_EQ(t.recordCount(), 3);
}

} // namespace
