// Editing cells of the class board: every way of emptying a cell, undoing an edit, the ways of
// typing a level, what a refusal says, the limits of absences and aids, the side summary.
#include "classboard.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// Grades page: columns 1 ITA S, 2 ITA O, 3 MAT O, 4 REL O; rows 2 Rossi, 3 Bianchi, 4 Verdi.
constexpr int kItaS = 1, kItaO = 2, kMat = 3;
// Grid rows of the grades page. Row 1 of the side summary lines up with grid row 2, so summary(b,
// 1) reads Rossi and summary(b, 2) reads Bianchi.
constexpr int kRossi = 2, kBianchi = 3;

// Reads the average column of the grades page's side summary. `row` counts the summary's own rows,
// which are one less than the grid row of the same student.
QString summary(const ClassBoard& b, int row) {
    return b.page(P::pgVot).frdunEsMeCr1->grDettaglio->Cells(TfrdunEsMeCr::colMedia, row);
}

// The working copy's row of a stored key, as "iValDato dInsert", or "" when there is none.
QString copyRow(const ClassBoard& b, int key) {
    // The working copy is opened from disk on each call. The result therefore shows what the board
    // has already written to TmpClsVot.xml, not what it holds in memory.
    dpk::Table copy;
    copy.open(b.folder.file("TmpClsVot.xml"));
    if (!copy.locate(QStringLiteral("iPKId"), key))
        return QString();
    // A whole value prints without decimals, so a level of 8 gives "8" followed by a space and the
    // ISO date-time of insertion.
    return QStringLiteral("%1 %2")
        .arg(copy.field(u"iValDato").asFloat())
        .arg(copy.field(u"dInsert").asDateTime().toString(Qt::ISODate));
}

// Rossi's stored mathematics grade "8" carries a date of insertion.
void datedGrades(ClassBoardFolder& f) {
    // Key 3 is the stored row behind the cell the tests select as Rossi's mathematics. Its dInsert
    // lets copyRow tell a kept row apart from a new one.
    Row mat = ClassBoardFolder::value(3, 7, 12, 2, 208, "8", 8);
    mat.insert("dInsert", QDateTime(QDate(2025, 6, 9), QTime(18, 30)));
    // These five rows become the whole grades file before the board loads it.
    f.write("ClsVot.xml",
            {ClassBoardFolder::value(1, 7, 11, 1, 206, "6", 6), ClassBoardFolder::value(2, 7, 11, 2, 207, "7", 7), mat,
             ClassBoardFolder::value(4, 123, 11, 1, 205, "5", 5, false),
             ClassBoardFolder::value(5, 5, 11, 1, 209, "9", 9)});
}

} // namespace

// --- Emptying a cell -----------------------------------------------------------------------

struct Emptying {
    const char* name;
    std::function<void(const ClassBoard&)> empty; // on Rossi's mathematics "8", selected
};

// Each parameter is one key sequence meant to empty Rossi's selected mathematics "8". The test
// checks the same outcome for all of them.
class EmptyingACell : public ::testing::TestWithParam<Emptying> {};

TEST_P(EmptyingACell, TakesTheGradeOutOfTheRecordTheCopyTheAverageAndTheHelpLine) {
    ClassBoard b(false, datedGrades);
    TvikStringGrid& g = b.grid(P::pgVot);
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    // 7,17 equals (19/3 + 8) / 2, the mean of Italian's 6,33 and mathematics' 8 before the edit.
    ASSERT_EQ(summary(b, 1), QStringLiteral("7,17"));
    GetParam().empty(b);
    EXPECT_EQ(g.Cells(kMat, kRossi).trimmed(), QString());

    // `rec` is read through a reference after the edit. All the level fields are cleared, but the
    // key stays.
    const TRecVot& rec = *g.ObjectAs<TRecVot>(kMat, kRossi);
    EXPECT_EQ(rec.iValId, 0);
    EXPECT_EQ(rec.sValSDesc, QString());
    EXPECT_EQ(rec.iValDato, 0);
    EXPECT_FALSE(rec.bValInMed);
    EXPECT_EQ(rec.iPKId, 3);                          // still the stored row's cell
    EXPECT_EQ(summary(b, 1), QStringLiteral("6,33")); // Italian only: (6·2 + 7) / 3
    EXPECT_EQ(b.page(P::pgVot).laMedia->text(), QStringLiteral("Media: 6,33  "));
    // An empty result shows the row has already left the working copy on disk, before any save.
    EXPECT_EQ(copyRow(b, 3), QString());
    // The help line drops its " Voto :" part; the undo test shows the full form " - Voto : Livello
    // 8".
    EXPECT_FALSE(b.page(P::pgVot).PanelHelp->text().contains(QStringLiteral("Voto :")));

    // Left blank, it stays so; saving drops its row as the copy did.
    b.key(P::pgVot, Qt::Key_Return);
    // Return on a blank cell is accepted, not refused, and moves the cursor one column right.
    EXPECT_EQ(b.current(P::pgVot), QPoint(kMat + 1, kRossi));
    EXPECT_EQ(summary(b, 1), QStringLiteral("6,33"));
    // The scripted Yes answers the save's confirmation question.
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgVot).SalvaGriglia());
    // "7/12/2=8" is how the stored listing shows Rossi's mathematics row. Its absence means the
    // save removed the row.
    EXPECT_FALSE(b.folder.stored("ClsVot.xml").contains(QStringLiteral("7/12/2=8")));
}

// Each test takes its suffix from the parameter's name, e.g. EmptyingACell/Backspace.
INSTANTIATE_TEST_SUITE_P(
    ClassBoard, EmptyingACell,
    ::testing::Values(Emptying{"Backspace", [](const ClassBoard& b) { b.key(P::pgVot, Qt::Key_Backspace); }},
                      Emptying{"Space", [](const ClassBoard& b) { b.type(P::pgVot, QStringLiteral(" ")); }},
                      Emptying{"F2ThenDelete",
                               [](const ClassBoard& b) {
                                   b.key(P::pgVot, Qt::Key_F2); // the text is selected
                                   // Delete on the fully selected editor text leaves the cell
                                   // empty.
                                   b.key(P::pgVot, Qt::Key_Delete);
                               }},
                      Emptying{"SelectAndDelete",
                               [](const ClassBoard& b) {
                                   b.key(P::pgVot, Qt::Key_F2);
                                   // End puts the caret after the text, so the Shift+Home that
                                   // follows selects all of it.
                                   b.key(P::pgVot, Qt::Key_End);
                                   // The Shift+Home is sent with QTest to the page's key target so
                                   // that it carries the Shift modifier.
                                   QTest::keyClick(b.target(P::pgVot), Qt::Key_Home, Qt::ShiftModifier);
                                   b.key(P::pgVot, Qt::Key_Delete);
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ClassBoardEmptying, AnEmptiedAbsenceNoLongerCounts) {
    ClassBoard b;
    b.show(P::pgAss);
    ASSERT_TRUE(b.select(P::pgAss, 1, 1)); // Rossi, Italian: 3 hours
    ASSERT_EQ(b.page(P::pgAss).laMedia->text(), QStringLiteral("Totale assenze: 3  "));
    // A single space empties an hours cell just as it empties a grade.
    b.type(P::pgAss, QStringLiteral(" "));
    const TRecVot& rec = *b.grid(P::pgAss).ObjectAs<TRecVot>(1, 1);
    EXPECT_EQ(rec.iValId, 0);
    EXPECT_EQ(rec.sValSDesc, QString());
    // With no hours left, the total label is hidden instead of showing a total of 0.
    EXPECT_TRUE(b.page(P::pgAss).laMedia->isHidden());
}

// --- Undoing an edit -----------------------------------------------------------------------

TEST(ClassBoardUndo, EscapeAfterBackspaceBringsBackTheRecordTheCopyRowAndTheAverage) {
    ClassBoard b(false, datedGrades);
    TvikStringGrid& g = b.grid(P::pgVot);
    const QString before = copyRow(b, 3);
    // Before any edit, the copy holds the stored row with its original insertion date.
    ASSERT_EQ(before, QStringLiteral("8 2025-06-09T18:30:00"));
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.key(P::pgVot, Qt::Key_Backspace);
    ASSERT_EQ(summary(b, 1), QStringLiteral("6,33"));
    // Escape in the emptied cell undoes the Backspace. The checks below show that the record, the
    // average and the copy row all come back.
    b.key(P::pgVot, Qt::Key_Escape);

    EXPECT_FALSE(g.EditorMode());
    EXPECT_EQ(g.Cells(kMat, kRossi), QStringLiteral("8"));
    const TRecVot& rec = *g.ObjectAs<TRecVot>(kMat, kRossi);
    EXPECT_EQ(rec.iValId, 208);
    EXPECT_EQ(rec.sValSDesc, QStringLiteral("8"));
    EXPECT_EQ(rec.iValDato, 8);
    EXPECT_TRUE(rec.bValInMed);
    EXPECT_EQ(summary(b, 1), QStringLiteral("7,17"));
    EXPECT_EQ(b.page(P::pgVot).laMedia->text(), QStringLiteral("Media: 7,17  "));
    EXPECT_EQ(copyRow(b, 3), before); // the same row, its date of insertion kept
    // The help line again names the level of the cell.
    EXPECT_TRUE(b.page(P::pgVot).PanelHelp->text().endsWith(QStringLiteral(" - Voto : Livello 8")));
}

// Typing the same code after emptying the cell gives back level 208. The copy keeps the old row
// and its date instead of getting a new row.
TEST(ClassBoardUndo, TypingTheOldGradeAgainAfterEmptyingIsTheOldGrade) {
    ClassBoard b(false, datedGrades);
    const QString before = copyRow(b, 3);
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    b.key(P::pgVot, Qt::Key_Backspace);
    b.enter(P::pgVot, QStringLiteral("8"));
    EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(kMat, kRossi)->iValId, 208);
    EXPECT_EQ(summary(b, 1), QStringLiteral("7,17"));
    EXPECT_EQ(copyRow(b, 3), before);
}

TEST(ClassBoardUndo, EscapeAfterTypingOverAGradeKeepsTheGrade) {
    ClassBoard b;
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    // The "5" is only typed and never confirmed, so Escape drops it and the stored 8 stays.
    b.type(P::pgVot, QStringLiteral("5"));
    b.key(P::pgVot, Qt::Key_Escape);
    EXPECT_EQ(b.grid(P::pgVot).Cells(kMat, kRossi), QStringLiteral("8"));
    EXPECT_EQ(b.grid(P::pgVot).ObjectAs<TRecVot>(kMat, kRossi)->iValId, 208);
    EXPECT_EQ(summary(b, 1), QStringLiteral("7,17"));
}

// --- Ways of typing a level and refusals ---------------------------------------------------

// The grade scale of component 2 also has "6½", the taxonomy scale "BU" and "Bu".
void moreLevels(ClassBoardFolder& f) {
    // The default levels are extended with three things. Level 265 "6½" on scale 2 has iValDato
    // 6.5. Taxonomy levels BU and Bu differ only in case, and OT is unique.
    QList<Row> levels = ClassBoardFolder::gradeLevels();
    levels << Row{
        {"iCmpScaId", 2},  {"iCmpScaTass", 0}, {"iValId", 265}, {"sValSDesc", "6½"}, {"sValLDesc", "sei e mezzo"},
        {"iValDato", 6.5}, {"bValSuff", 1},    {"bValInMed", 1}};
    for (const auto& [id, code] : {std::pair{291, "BU"}, {292, "Bu"}, {293, "OT"}})
        levels << Row{{"iCmpScaId", 9},
                      {"iCmpScaTass", 1},
                      {"iValId", id},
                      {"sValSDesc", code},
                      {"sValLDesc", QStringLiteral("Tassonomia %1").arg(QString::fromUtf8(code))},
                      {"iValDato", 0},
                      {"bValSuff", 1},
                      {"bValInMed", 0}};
    // The whole levels file is rewritten with the extra rows before loading.
    f.write("LivVot_Tas.xml", levels);
}

struct TypedLevel {
    const char* name;
    int page;
    int col, row;
    const char* typed;
    const char* stored; // nullptr: refused
};

class TypingALevel : public ::testing::TestWithParam<TypedLevel> {};

// When the typed text matches exactly one level, the cell and the record take that level's own
// code, e.g. "a" becomes "A" and "6 1/2" becomes "6½". When it matches none or two, the cursor
// stays, the typed text stays in the cell, and the record keeps its old level.
TEST_P(TypingALevel, TakesTheScalesOwnCodeWhenItMatchesOneLevel) {
    const TypedLevel t = GetParam();
    ClassBoard b(true, moreLevels);
    b.show(t.page);
    ASSERT_TRUE(b.select(t.page, t.col, t.row));
    // `rec` refers to the cell's object, so after enter it shows whichever level the cell ended
    // with.
    const TRecVot& rec = *b.grid(t.page).ObjectAs<TRecVot>(t.col, t.row);
    const QString before = rec.sValSDesc;
    b.enter(t.page, QString::fromUtf8(t.typed));
    if (t.stored) {
        // An accepted value moves the cursor off the cell.
        EXPECT_NE(b.current(t.page), QPoint(t.col, t.row));
        EXPECT_EQ(b.grid(t.page).Cells(t.col, t.row), QString::fromUtf8(t.stored));
        EXPECT_EQ(rec.sValSDesc, QString::fromUtf8(t.stored));
    } else {
        EXPECT_EQ(b.current(t.page), QPoint(t.col, t.row));
        EXPECT_EQ(b.grid(t.page).Cells(t.col, t.row), QString::fromUtf8(t.typed));
        EXPECT_EQ(rec.sValSDesc, before);
    }
}

// "6,5", "6.5" and "6 1/2" on ITA O all find 6½, but ITA S has no half level. "ot" fits only OT,
// exact "Bu" is taken as typed, and "bu" fits both BU and Bu, so it is refused.
INSTANTIATE_TEST_SUITE_P(ClassBoard, TypingALevel,
                         ::testing::Values(TypedLevel{"HalfWithComma", P::pgVot, kItaO, kBianchi, "6,5", "6½"},
                                           TypedLevel{"HalfWithPoint", P::pgVot, kItaO, kBianchi, "6.5", "6½"},
                                           TypedLevel{"HalfAsAFraction", P::pgVot, kItaO, kBianchi, "6 1/2", "6½"},
                                           TypedLevel{"NoHalfInTheWrittenScale", P::pgVot, kItaS, 4, "6,5", nullptr},
                                           TypedLevel{"LowerCaseLetter", P::pgVot, kItaO, kBianchi, "a", "A"},
                                           TypedLevel{"UniqueInEitherCase", P::pgTas, 1, 3, "ot", "OT"},
                                           TypedLevel{"ExactCode", P::pgTas, 1, 3, "Bu", "Bu"},
                                           TypedLevel{"AmbiguousInEitherCase", P::pgTas, 1, 3, "bu", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Refusal {
    const char* name;
    int page;
    int col, row;
    const char* typed;
    const char* reason; // ahead of the help line
};

class ARefusal : public ::testing::TestWithParam<Refusal> {};

// The reason is shown on the help line, both after Enter and after a click elsewhere, and Escape
// clears it.
TEST_P(ARefusal, SaysWhyOnTheHelpLineForAnEnterAndForAClickElsewhere) {
    const Refusal r = GetParam();
    ClassBoard b;
    b.show(r.page);
    QLabel& help = *b.page(r.page).PanelHelp;
    ASSERT_TRUE(b.select(r.page, r.col, r.row));
    const QString line = help.text();
    b.enter(r.page, QString::fromUtf8(r.typed));
    ASSERT_EQ(b.current(r.page), QPoint(r.col, r.row));
    // The refused help line is a space, the reason, " -" and then the line shown before the entry.
    const QString said = QLatin1Char(' ') + QString::fromUtf8(r.reason) + QStringLiteral(" -") + line;
    EXPECT_EQ(help.text(), said);
    // A click on the cell below, while the value stands refused, neither moves the cursor nor
    // clears the reason.
    QTest::mouseClick(b.grid(r.page).viewport(), Qt::LeftButton, {},
                      b.grid(r.page).CellRect(r.col, r.row + 1).center());
    EXPECT_EQ(b.current(r.page), QPoint(r.col, r.row));
    EXPECT_EQ(help.text(), said);
    // Given up, the cell's text is gone and so is the reason.
    b.key(r.page, Qt::Key_Escape);
    // After Escape the help line is exactly what it was before the entry.
    EXPECT_EQ(help.text(), line);
    EXPECT_EQ(b.current(r.page), QPoint(r.col, r.row));
}

// Grades and proposals each list their own allowed codes, and proposals include "7/8". With the
// default files, hours are whole numbers from 0 to 999999999 and aids have at most 4 characters.
INSTANTIATE_TEST_SUITE_P(
    ClassBoard, ARefusal,
    ::testing::Values(
        Refusal{"Grade", P::pgVot, kItaO, kRossi, "11", "Valore non ammesso: \"11\" (valori ammessi: 4 5 6 7 8 9 A)"},
        Refusal{"Proposal", P::pgVtp, kItaO, kRossi, "9", "Valore non ammesso: \"9\" (valori ammessi: 5 6 7 8 7/8)"},
        Refusal{"NegativeHours", P::pgAss, 2, 1, "-1",
                "Valore non ammesso: \"-1\" (sono ammessi i numeri interi da 0 a 999999999)"},
        Refusal{"LongAid", P::pgAiu, 1, 1, "ABCDE",
                "Valore non ammesso: \"ABCDE\" (sono ammessi al massimo 4 caratteri)"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Limits of the hours and aids ----------------------------------------------------------

// The absences and aids files keep values of three characters at most.
void narrowValues(ClassBoardFolder& f) {
    // A width belongs to a table's field definitions, so each table is rebuilt from the edited
    // definitions. The rows are copied in and the result is saved over the original file.
    for (const char* name : {"ClsAss.xml", "ClsAiu.xml"}) {
        dpk::Table t;
        t.open(f.file(name));
        std::vector<dpk::FieldDef> fields = t.fields();
        for (dpk::FieldDef& d : fields)
            if (d.name.compare(QLatin1String("sValSDesc"), Qt::CaseInsensitive) == 0)
                d.width = 3;
        dpk::Table narrow(fields);
        narrow.appendRowsFrom(t);
        narrow.mergeChangeLog();
        narrow.saveToFile(f.file(name));
    }
}

// The field width in the file sets the limit shown in the reason. With width 3, hours go up to 999
// and aids take 3 characters, against 999999999 and 4 in the default files.
TEST(ClassBoardLimits, ValuesLongerThanTheFileKeepsAreRefused) {
    ClassBoard b(false, narrowValues);
    b.show(P::pgAss);
    ASSERT_TRUE(b.select(P::pgAss, 2, 1));
    b.enter(P::pgAss, QStringLiteral("9999"));
    EXPECT_EQ(b.current(P::pgAss), QPoint(2, 1));
    EXPECT_TRUE(
        b.page(P::pgAss).PanelHelp->text().contains(QStringLiteral("(sono ammessi i numeri interi da 0 a 999)")));
    // Escape drops the refused text before a value that fits is entered.
    b.key(P::pgAss, Qt::Key_Escape);
    b.enter(P::pgAss, QStringLiteral("999"));
    EXPECT_EQ(b.current(P::pgAss), QPoint(3, 1));
    b.responder.answers = {mrYes};
    ASSERT_TRUE(b.page(P::pgAss).SalvaGriglia());
    // The 999 reaches the stored absences file.
    EXPECT_TRUE(b.folder.stored("ClsAss.xml").contains(QStringLiteral("7/12=999")));

    b.show(P::pgAiu);
    ASSERT_TRUE(b.select(P::pgAiu, 1, 1));
    b.enter(P::pgAiu, QStringLiteral("ABCD"));
    EXPECT_EQ(b.current(P::pgAiu), QPoint(1, 1));
    EXPECT_TRUE(b.page(P::pgAiu).PanelHelp->text().contains(QStringLiteral("(sono ammessi al massimo 3 caratteri)")));
}

TEST(ClassBoardLimits, AValueTooWideForItsCellIsNeverShownCut) {
    ClassBoard b;
    b.show(P::pgAss);
    TvikStringGrid& g = b.grid(P::pgAss);
    ASSERT_TRUE(b.select(P::pgAss, 2, 1));
    b.enter(P::pgAss, QStringLiteral("9999"));
    ASSERT_EQ(g.Cells(2, 1), QStringLiteral("9999"));
    // The column is narrowed after the value is entered, so the stored text is "9999" but only
    // about three digits fit.
    g.SetnColDim(g.fontMetrics().horizontalAdvance(QStringLiteral("999")) + 2); // room for three digits
    // Painted alone, the cell shows an ellipsis after what fits, not three whole digits.
    QImage cell(g.CellRect(2, 1).size(), QImage::Format_ARGB32);
    // One image of the cell is painted with "9999" and one with "999". If the grid simply clipped
    // at the edge, both would look the same, so a difference shows that something other than three
    // whole digits is drawn.
    QImage three(cell.size(), QImage::Format_ARGB32);
    auto paint = [&](QImage& image, const QString& text) {
        g.SetCells(2, 1, text);
        image.fill(Qt::white);
        // Only the cell's rectangle of the viewport is rendered onto a white background.
        g.viewport()->render(&image, QPoint(), QRegion(g.CellRect(2, 1)));
    };
    paint(cell, QStringLiteral("9999"));
    paint(three, QStringLiteral("999"));
    EXPECT_NE(cell, three);
    // The real text is restored before the tip is asked for.
    g.SetCells(2, 1, QStringLiteral("9999"));

    // Its tip shows it whole.
    const QPoint at = g.CellRect(2, 1).center();
    // A ToolTip help event at the cell's centre is sent straight to the viewport, as hovering
    // would send it.
    QHelpEvent tip(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
    QApplication::sendEvent(g.viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("9999"));
    // The tip is hidden again so it does not outlive the test.
    QToolTip::hideText();
}

// --- Side summary --------------------------------------------------------------------------

TEST(ClassBoardSummary, AClickOnARowSelectsItsStudentAndItsTipTellsTheWholeOutcome) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        // iSitId 123 is Bianchi's; the files tests store Bianchi's Italian oral grade as
        // "123/11/2=8".
        f.write("ClsFin.xml",
                {{{"iSitId", 123}, {"iPosFinId", 1}, {"sStaFinDettSDesc", "Ammesso alla classe successiva"}}});
    });
    TfrdunEsMeCr& side = *b.page(P::pgVot).frdunEsMeCr1;
    TvikStringGrid& rows = *side.grDettaglio;
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kRossi));
    // The click lands on summary row 2. The grid moves to grid row 3, Bianchi, and keeps column
    // kItaO.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.CellRect(TfrdunEsMeCr::colMedia, 2).center());
    // Work queued by the click runs before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.current(P::pgVot), QPoint(kItaO, kBianchi));
    EXPECT_EQ(rows.Row(), 2);
    EXPECT_EQ(b.page(P::pgVot).laNameCaption->text(), QStringLiteral("Bianchi Anna"));

    // The tip joins the name, the "Esito:" line and the "Media:" line with newlines. The header
    // row 0 has no tip.
    EXPECT_EQ(side.Suggerimento(2), QStringLiteral("Bianchi Anna\nEsito: Ammesso alla classe successiva\nMedia: 5"));
    EXPECT_EQ(side.Suggerimento(0), QString());
}

TEST(ClassBoardSummary, ItsRowsStayBesideTheGridsWhenTheFontGrowsThem) {
    ClassBoard b(false, [](ClassBoardFolder& f) {
        // The display settings are written before the board loads them: a row height of 18 and a
        // font size of 30, in section [0_0].
        QFile settings(f.dir.path() + QStringLiteral("/root/ETC/gevParVis.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[0_0]\r\nRow=18\r\nFont__Size=30\r\n");
    });
    const TvikStringGrid& g = b.grid(P::pgVot);
    const TvikStringGrid& side = *b.page(P::pgVot).frdunEsMeCr1->grDettaglio;
    ASSERT_EQ(g.nRowDim(), 18);
    ASSERT_GT(g.RowHeights(2), 18); // the font needs more
    EXPECT_EQ(side.RowHeights(1), g.RowHeights(2));
    // The summary has one header row spanning the grid's two header rows, so its height is their
    // sum.
    EXPECT_EQ(side.RowHeights(0), g.RowHeights(0) + g.RowHeights(1));
}

TEST(ClassBoardSummary, TheProposalsPageShowsTheGradesPagesSummaryAsItChanges) {
    ClassBoard b;
    const TvikStringGrid& grades = *b.page(P::pgVot).frdunEsMeCr1->grDettaglio;
    const TvikStringGrid& proposals = *b.page(P::pgVtp).frdunEsMeCr1->grDettaglio;
    ASSERT_EQ(summary(b, 1), QStringLiteral("7,17"));
    EXPECT_EQ(proposals.Cells(TfrdunEsMeCr::colMedia, 1), QStringLiteral("7,17"));
    // An edit of a grade reaches the proposals page's summary without a turn of the page.
    ASSERT_TRUE(b.select(P::pgVot, kMat, kRossi));
    // Entering 4 over Rossi's 8 lowers his average. The proposals page's summary must show the new
    // value at once and keep the same row count.
    b.enter(P::pgVot, QStringLiteral("4"));
    ASSERT_NE(summary(b, 1), QStringLiteral("7,17"));
    EXPECT_EQ(proposals.Cells(TfrdunEsMeCr::colMedia, 1), summary(b, 1));
    EXPECT_EQ(proposals.RowCount(), grades.RowCount());
}
