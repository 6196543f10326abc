// The grade grid without pixels: Enter order, the colours it decides, help lines, headings and
// the side effects of its properties.
#include "boardgrid.h"

#include "framework/params/KrColor.h"
#include "platform/datapacket/daynumber.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <stdexcept>

#include <vector>

namespace {

// --- Enter order ---------------------------------------------------------------------------

struct NavCase {
    // Used by the instantiation below as the name suffix of each generated case.
    const char* name;
    // Passed to SetScorrOrizz: true walks along a row and wraps to the next row, false walks down
    // a column and wraps to the next column.
    bool horizontal;
    bool next; // CellaSuccessiva, else CellaPrecedente
    QPoint start;
    // Cells marked read-only before the move; the start itself may be among them.
    std::vector<QPoint> readOnly;
    QPoint expected;
    // When set, all nine data cells are made read-only on top of the readOnly list, so no editable
    // cell exists anywhere.
    bool allReadOnly = false;
};

// 3 × 3 data cells at columns 1–3 and rows 1–3.
const NavCase kNavCases[] = {
    {"RightWithinRow", true, true, {1, 1}, {}, {2, 1}},
    {"RightWrapsToNextRow", true, true, {3, 1}, {}, {1, 2}},
    {"RightWrapsFromLastCellToFirst", true, true, {3, 3}, {}, {1, 1}},
    {"DownWithinColumn", false, true, {1, 1}, {}, {1, 2}},
    {"DownWrapsToNextColumn", false, true, {1, 3}, {}, {2, 1}},
    {"DownWrapsFromLastCellToFirst", false, true, {3, 3}, {}, {1, 1}},
    {"LeftWithinRow", true, false, {2, 1}, {}, {1, 1}},
    {"LeftWrapsToPreviousRow", true, false, {1, 2}, {}, {3, 1}},
    {"LeftWrapsFromFirstCellToLast", true, false, {1, 1}, {}, {3, 3}},
    {"UpWrapsToPreviousColumn", false, false, {2, 1}, {}, {1, 3}},
    {"UpWrapsFromFirstCellToLast", false, false, {1, 1}, {}, {3, 3}},
    {"RightSkipsReadOnlyAcrossTheWrap", true, true, {1, 1}, {{2, 1}, {3, 1}, {1, 2}}, {2, 2}},
    {"LeftSkipsReadOnlyAcrossTheWrap", true, false, {1, 2}, {{3, 1}, {2, 1}}, {1, 1}},
    {"DownSkipsReadOnly", false, true, {1, 1}, {{1, 2}, {1, 3}}, {2, 1}},
    {"UpSkipsReadOnly", false, false, {2, 1}, {{1, 3}, {1, 2}}, {1, 1}},
    {"FromAReadOnlyCellToTheNextEditable", true, true, {2, 1}, {{2, 1}}, {3, 1}},
    {"OnlyOtherEditableCellIsFound",
     true,
     true,
     {1, 1},
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}},
     {3, 3}},
    {"OnlyOtherEditableCellIsFoundBackwards",
     true,
     false,
     {1, 1},
     {{2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}},
     {1, 1}},
    {"AllReadOnlyStaysPut", true, true, {2, 2}, {}, {2, 2}, true},
    {"AllReadOnlyStaysPutBackwards", false, false, {2, 2}, {}, {2, 2}, true},
    {"OnlyTheStartIsEditableStaysPut",
     true,
     true,
     {2, 2},
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}},
     {2, 2}},
};

// Each kNavCases entry runs as its own case, so one broken wrap or skip rule fails only the
// entries that need it.
class EnterOrder : public ::testing::TestWithParam<NavCase> {};

// Trace for RightSkipsReadOnlyAcrossTheWrap: from (1,1), (2,1) and (3,1) are read-only, the walk
// wraps to row 2, (1,2) is read-only too, so the cursor lands on (2,2).
TEST_P(EnterOrder, MovesToTheExpectedCell) {
    const NavCase& c = GetParam();
    BoardGrid b;
    b.classBoard(tdVoti, 3, 3);
    b.grid.SetScorrOrizz(c.horizontal);
    for (const QPoint& p : c.readOnly)
        b.setReadOnly(p.x(), p.y());
    if (c.allReadOnly)
        for (int col = 1; col <= 3; ++col)
            for (int row = 1; row <= 3; ++row)
                b.setReadOnly(col, row);
    // MoveTo must accept the start even when that cell is read-only, as in
    // FromAReadOnlyCellToTheNextEditable and the all-read-only cases.
    ASSERT_TRUE(b.grid.MoveTo(c.start.x(), c.start.y()));
    if (c.next)
        b.grid.CellaSuccessiva();
    else
        b.grid.CellaPrecedente();
    // current() gives the selection as (column, row), the same order as the table.
    EXPECT_EQ(b.current(), c.expected);
}

// The name lambda turns each param.name into the case suffix, so a failure reads as the table
// entry it came from.
INSTANTIATE_TEST_SUITE_P(Grid, EnterOrder, ::testing::ValuesIn(kNavCases),
                         [](const auto& p) { return std::string(p.param.name); });

// With two heading rows the data rows are 2–4. Moving forward from the last cell (3,4) must wrap
// to (1,2), the first data cell, and not to (1,1), which is a heading; moving back returns to
// (3,4).
TEST(EnterOrder, StartsAtTheHeadingCountsNotAtTheFixedCells) {
    BoardGrid b;
    b.classBoard(tdVoti, 3, 3, 2); // two heading rows
    ASSERT_TRUE(b.grid.MoveTo(3, 4));
    b.grid.CellaSuccessiva();
    EXPECT_EQ(b.current(), QPoint(1, 2));
    b.grid.CellaPrecedente();
    EXPECT_EQ(b.current(), QPoint(3, 4));
}

// On a 3×2 board with (2,1) read-only, the first forward move from the initial selection lands on
// (3,1). OnSelectCell is asked about (3,1) only, never about the skipped cell. When it refuses,
// the selection stays where it was.
TEST(EnterOrder, EachMoveIsValidatedOnceAndARefusalLeavesTheSelection) {
    BoardGrid b;
    b.classBoard(tdVoti, 3, 2);
    b.setReadOnly(2, 1);
    std::vector<QPoint> asked;
    bool refuse = false;
    b.grid.OnSelectCell = [&](int col, int row, bool& canSelect) {
        asked.emplace_back(col, row);
        canSelect = !refuse;
    };
    b.grid.CellaSuccessiva();
    EXPECT_EQ(asked, (std::vector<QPoint>{{3, 1}}));
    EXPECT_EQ(b.current(), QPoint(3, 1));
    refuse = true;
    b.grid.CellaSuccessiva();
    EXPECT_EQ(b.current(), QPoint(3, 1));
}

// On a single-student notes board the row's record sits at column 1, so marking (1,2) read-only
// makes all of row 2 read-only. From (3,1) the walk passes over row 2 and lands on (1,3).
TEST(EnterOrder, NotesOnTheSingleStudentBoardSkipRowsWhoseRecordIsReadOnly) {
    BoardGrid b;
    b.classBoard(tdNote, 3, 3);
    b.grid.SetTipoCar(tcAlunno); // the row's note sits at column 1
    b.setReadOnly(1, 2);
    ASSERT_TRUE(b.grid.MoveTo(3, 1));
    b.grid.CellaSuccessiva();
    EXPECT_EQ(b.current(), QPoint(1, 3));
}

// A credits board moves from the initial selection straight to (2,1).
TEST(EnterOrder, CreditsNeverSkip) {
    BoardGrid b;
    b.classBoard(tdCrediti, 2, 2);
    b.grid.CellaSuccessiva();
    EXPECT_EQ(b.current(), QPoint(2, 1));
}

// --- Colours -------------------------------------------------------------------------------

struct ColourFixture : ::testing::Test {
    BoardGrid b;
    // Read-only grade cells must use this colour for both fill and text.
    const QColor font{0, 0, 128};
    // The palette's base colour is the fill of any cell that no rule colours.
    const QColor base = b.grid.palette().color(QPalette::Base);

    ColourFixture() {
        // Two heading rows, so the data rows are 2–4.
        b.classBoard(tdVoti, 3, 3, 2);
        b.grid.SetFontColor(font);
        TdunColori colours;
        // A non-default Insufficienze value, so the fill can only match if SetColori was really
        // applied.
        colours.Insufficienze = 0x00FF80; // some green: not the default
        b.grid.SetColori(colours);
    }

    // Sets the fields that decide colouring: the short text and the sufficiency flag.
    void grade(int c, int r, const char* text, bool sufficient) {
        b.vot(c, r).sValSDesc = QString::fromUtf8(text);
        b.vot(c, r).bValSuff = sufficient;
    }
    // Reads the colours CellColors decides, with no painting.
    QColor fill(int c, int r) const { return b.grid.CellColors(c, r).background; }
};

// Both fill and text take the font colour, so the grade shows as a solid block. The unmarked
// neighbour (2,2) keeps the base fill.
TEST_F(ColourFixture, ReadOnlyGradeCellsAreSolidBlocksInTheFontColour) {
    grade(1, 2, "7", true);
    b.setReadOnly(1, 2);
    EXPECT_EQ(fill(1, 2), font);
    EXPECT_EQ(b.grid.CellColors(1, 2).text, font); // the text cannot be read
    EXPECT_EQ(fill(2, 2), base);
}

// An insufficient grade is filled only while EvInsuff is on. Blank text and sufficient grades stay
// on base. A read-only mark then replaces the insufficiency colour with the font colour.
TEST_F(ColourFixture, InsufficientGradesAreColouredOnlyWithEvInsuff) {
    grade(1, 2, "4", false);
    grade(2, 2, "  ", false); // blank: never coloured
    grade(3, 2, "8", true);
    EXPECT_EQ(fill(1, 2), base);
    b.grid.SetEvInsuff(true);
    EXPECT_EQ(fill(1, 2), KrColorToQColor(0x00FF80));
    EXPECT_EQ(fill(2, 2), base);
    EXPECT_EQ(fill(3, 2), base);
    b.setReadOnly(1, 2); // read-only wins
    EXPECT_EQ(fill(1, 2), font);
}

// With the current cell at (2,3), the heading (1,0) off its column keeps FixedColor and has no
// frame. The headings of column 2 (rows 0 and 1) and of row 3 (column 0) get a different fill. The
// streamed coordinates name the failing cell.
TEST_F(ColourFixture, HeadingCellsKeepTheirColoursAndShadeTheCurrentRowAndColumn) {
    b.grid.SetEvInsuff(true);
    b.grid.SetEvRowCol(true);
    ASSERT_TRUE(b.grid.MoveTo(2, 3));
    const board::CellLook heading = b.grid.CellColors(1, 0);
    EXPECT_EQ(heading.background, b.grid.FixedColor());
    EXPECT_FALSE(heading.frame.isValid());
    for (QPoint shaded : {QPoint(2, 0), QPoint(2, 1), QPoint(0, 3)})
        EXPECT_NE(b.grid.CellColors(shaded.x(), shaded.y()).background, b.grid.FixedColor())
            << shaded.x() << shaded.y();
}

// The blue frame covers data cells that share the selected cell's column (2,2) or row (3,3). It
// skips other cells (3,4) and the heading column (0,3).
TEST_F(ColourFixture, EvRowColFramesTheRowAndColumnOfTheAcceptedSelectionInBlue) {
    b.grid.SetEvRowCol(true);
    ASSERT_TRUE(b.grid.MoveTo(2, 3));
    const QColor blue(0, 0, 255);
    EXPECT_EQ(b.grid.CellColors(2, 2).frame, blue); // same column
    EXPECT_EQ(b.grid.CellColors(3, 3).frame, blue); // same row
    EXPECT_FALSE(b.grid.CellColors(3, 4).frame.isValid());
    EXPECT_FALSE(b.grid.CellColors(0, 3).frame.isValid()); // heading column

    // A refusing handler makes MoveTo return false. The frames still follow (2,3), and turning
    // EvRowCol off removes them.
    b.grid.OnSelectCell = [](int, int, bool& canSelect) { canSelect = false; };
    EXPECT_FALSE(b.grid.MoveTo(3, 4));
    EXPECT_FALSE(b.grid.CellColors(3, 4).frame.isValid()); // a refused move changes nothing
    b.grid.SetEvRowCol(false);
    EXPECT_FALSE(b.grid.CellColors(2, 2).frame.isValid());
}

// The same rule is checked for notes and debts. On the class layout only the marked cell (1,1)
// takes the font colour. After SetTipoCar(tcAlunno), (3,1) takes it too, because each row follows
// its column-1 record, while row 2 stays unmarked.
TEST(Colours, NotesAndDebtsColourTheRowsRecordReadOnly) {
    for (int kind : {int(tdNote), int(tdDebiti)}) {
        BoardGrid b;
        b.classBoard(kind, 3, 2);
        b.grid.SetFontColor(Qt::darkRed);
        b.setReadOnly(1, 1);
        EXPECT_EQ(b.grid.CellColors(1, 1).background, QColor(Qt::darkRed)) << kind;
        EXPECT_NE(b.grid.CellColors(2, 1).background, QColor(Qt::darkRed)) << kind;
        b.grid.SetTipoCar(tcAlunno); // the whole row follows column 1
        EXPECT_EQ(b.grid.CellColors(3, 1).background, QColor(Qt::darkRed)) << kind;
        EXPECT_NE(b.grid.CellColors(3, 2).background, QColor(Qt::darkRed)) << kind;
    }
}

// --- Help lines ----------------------------------------------------------------------------

struct HelpCase {
    // Becomes the suffix of the instantiated case name.
    const char* name;
    int kind;
    int layout;
    // Fills or clears records on the prepared board before the line is read.
    std::function<void(BoardGrid&)> setup;
    // An empty QString means no help line is composed.
    QString expected;
};

// Turns a calendar date into the day number that the record date fields hold. The expected lines
// show such dates in day/month/year form.
double day(int y, int m, int d) { return double(dpk::dateToDayNumber(QDate(y, m, d))); }

// Class-board help lines read the cell (1, 2) on grids with two heading rows for grades.
const std::vector<HelpCase>& helpCases() {
    // Built once on first call and returned by reference, so ValuesIn always reads the same
    // vector.
    static const std::vector<HelpCase> cases = {
        {"GradeWithLevel", tdVoti, tcClasse,
         [](BoardGrid& b) {
             // The expected line ends with the grade's long description after "Voto :".
             b.vot(1, 2).iValId = 5;
             b.vot(1, 2).sValLDesc = QStringLiteral("sei");
         },
         QStringLiteral(" Materia: Materia 1 - Componente: Componente 1 - Scala: Scala 1 - Voto : sei")},
        {"EmptyTaxonomy", tdTassonomie, tcClasse, [](BoardGrid&) {},
         QStringLiteral(" Materia: Materia 1 - Componente: Componente 1 - Scala: Scala 1")},
        {"Absences", tdAssenze, tcClasse, [](BoardGrid& b) { b.vot(1, 2).iValId = 3; },
         QStringLiteral(" Materia: Materia 1")},
        {"NoteWithDateAndTeacher", tdNote, tcClasse,
         [](BoardGrid& b) {
             // With a date and a non-zero iAnaId both the date and the teacher name appear. The
             // next case sets only the name, and its line has neither.
             auto* n = b.grid.ObjectAs<TRecNot>(1, 2);
             n->dNotData = day(2025, 3, 7);
             n->iAnaId = 9;
             n->sDocNome = QStringLiteral("Neri Paola");
         },
         QStringLiteral(" Materia: Materia 1 Data: 07/03/2025 Docente: Neri Paola")},
        {"NoteWithTeacherNameButNoId", tdNote, tcClasse,
         [](BoardGrid& b) { b.grid.ObjectAs<TRecNot>(1, 2)->sDocNome = QStringLiteral("Neri Paola"); },
         QStringLiteral(" Materia: Materia 1")},
        {"DebtWithSomeFields", tdDebiti, tcClasse,
         [](BoardGrid& b) {
             // The blank outcome text ("  ") is left out, while type, check date and assigned
             // teacher appear in that order.
             auto* d = b.grid.ObjectAs<TRecDeb>(1, 2);
             d->sDtdLDesc = QStringLiteral("Studio individuale");
             d->sDedLDesc = QStringLiteral("  ");
             d->dDebVer = day(2025, 9, 1);
             d->sDocAttr = QStringLiteral("Bruni Ada");
         },
         QStringLiteral(" Materia: Materia 1 Tipo: Studio individuale Data ver: 01/09/2025 Doc attr: Bruni Ada")},
        {"DebtOnTheSingleStudentBoardReadsColumnOne", tdDebiti, tcAlunno,
         [](BoardGrid& b) {
             // On the single-student layout the record is still read at (1,2), but the subject
             // comes from the row's column-0 object. Pointing it at subjects[1] is what makes the
             // line say Materia 2.
             b.grid.ObjectAs<TRecDeb>(1, 2)->sDedLDesc = QStringLiteral("Superato");
             b.grid.SetObjects(0, 2, &std::as_const(b.subjects[1]));
         },
         QStringLiteral(" Materia: Materia 2 Esito: Superato")},
        {"CreditsWithBand", tdCrediti, tcClasse,
         [](BoardGrid& b) {
             // Band fields are joined with double spaces. The average 6.125 prints as "6,12" by
             // the half-to-even rounding checked at the end of this file. CreditsWithoutBand shows
             // that without these fields the line is empty.
             auto* c = b.grid.ObjectAs<TRecCre>(1, 2);
             c->iBndId = 3001;
             c->sBndDesc = QStringLiteral("M = 6");
             c->sBndMed = QStringLiteral("6-6");
             c->sBndCre = QStringLiteral("7-8");
             c->fCreMediaVoti = 6.125; // 612.5 hundredths: the even neighbour 612
         },
         QStringLiteral(
             " Banda credito: M = 6  Media voti compresa tra: 6-6  Credito minimo-massimo: 7-8  Media dei voti: 6,12")},
        {"CreditsWithoutBand", tdCrediti, tcClasse, [](BoardGrid&) {}, QString()},
        {"MissingSubject", tdVoti, tcClasse, [](BoardGrid& b) { b.grid.SetObjects(1, 0, {}); }, QString()},
        {"MissingComponent", tdVoti, tcClasse, [](BoardGrid& b) { b.grid.SetObjects(1, 1, {}); }, QString()},
        {"MissingCellRecord", tdAiuti, tcClasse, [](BoardGrid& b) { b.grid.SetObjects(1, 2, {}); }, QString()},
    };
    // Clearing the subject (row 0), the component (row 1) or the cell's own record with
    // SetObjects(..., {}) each empties the line in the last three cases.
    return cases;
}

// Each helpCases() entry runs as its own case.
class HelpLines : public ::testing::TestWithParam<HelpCase> {};

// The line is checked twice: directly through HelpLine, and as the panel text after selecting the
// cell. The panel starts with "vecchia riga", so an empty expected line proves the panel is
// cleared and not just left alone.
TEST_P(HelpLines, ComposedForTheCellAboutToBeSelected) {
    const HelpCase& c = GetParam();
    BoardGrid b;
    // Two columns and two data rows below two heading rows, so (1,2) is the first data cell.
    b.classBoard(c.kind, 2, 2, 2);
    b.grid.SetTipoCar(c.layout);
    QLabel panel;
    panel.setText(QStringLiteral("vecchia riga"));
    b.grid.SetPanelHlp(&panel);
    c.setup(b);
    EXPECT_EQ(b.grid.HelpLine(1, 2), c.expected);
    // Moving away to (2,3) first makes the return to (1,2) a real selection change, so the panel
    // is rewritten for it.
    ASSERT_TRUE(b.grid.MoveTo(2, 3));
    ASSERT_TRUE(b.grid.MoveTo(1, 2));
    EXPECT_EQ(panel.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Grid, HelpLines, ::testing::ValuesIn(helpCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The line for the target cell is already in the panel when OnSelectCell runs. If the handler
// refuses, the panel goes back to the line of the cell that stays selected.
TEST(HelpLines, ARefusedMoveKeepsTheLineOfTheSelectedCell) {
    BoardGrid b;
    b.classBoard(tdAssenze, 2, 2);
    QLabel panel;
    b.grid.SetPanelHlp(&panel);
    ASSERT_TRUE(b.grid.MoveTo(2, 1));
    EXPECT_EQ(panel.text(), QStringLiteral(" Materia: Materia 2"));
    b.grid.OnSelectCell = [&](int, int, bool& canSelect) {
        EXPECT_EQ(panel.text(), QStringLiteral(" Materia: Materia 1")); // composed before the event
        canSelect = false;
    };
    EXPECT_FALSE(b.grid.MoveTo(1, 1));
    EXPECT_EQ(panel.text(), QStringLiteral(" Materia: Materia 2"));
}

// Judgement and final-outcome boards never write to the help panel, so its earlier text "resta"
// survives a move.
TEST(HelpLines, JudgementsAndOutcomesLeaveThePanelAlone) {
    for (int kind : {int(tdGiudizio), int(tdEsitoFinale)}) {
        BoardGrid b;
        b.classBoard(kind, 2, 2);
        QLabel panel(QStringLiteral("resta"));
        b.grid.SetPanelHlp(&panel);
        ASSERT_TRUE(b.grid.MoveTo(2, 2));
        EXPECT_EQ(panel.text(), QStringLiteral("resta")) << kind;
    }
}

// --- Headings and sizes --------------------------------------------------------------------

TEST(Headings, SubjectAndComponentTextsFollowDescrRow1AndDescrRow2) {
    BoardGrid b;
    b.classBoard(tdVoti, 2, 1, 2);
    // DescrRow1 picks the subject heading text and DescrRow2 the component text. Each row of the
    // table is the pair of settings and the texts they produce across both columns.
    const struct {
        int row1, row2;
        QStringList subjects, components;
    } cases[] = {
        {0, 0, {"U1", "U2"}, {"C1", "C2"}},
        {1, 1, {"S1", "S2"}, {"Componente 1", "Componente 2"}},
        {2, 0, {"Materia 1", "Materia 2"}, {"C1", "C2"}},
    };
    // All three settings are applied in turn to one board, so a change must also replace what an
    // earlier setting wrote.
    for (const auto& c : cases) {
        b.grid.SetDescrRow1(c.row1);
        b.grid.SetDescrRow2(c.row2);
        EXPECT_EQ((QStringList{b.grid.Cells(1, 0), b.grid.Cells(2, 0)}), c.subjects);
        EXPECT_EQ((QStringList{b.grid.Cells(1, 1), b.grid.Cells(2, 1)}), c.components);
    }
}

// Headings come from the objects set on column 0 and row 0. Column 2 has no component object, so
// its heading keeps its earlier text "U2".
TEST(Headings, SingleStudentBoardsHaveSubjectsDownColumnZeroAndComponentsInRowZero) {
    BoardGrid b;
    b.classBoard(tdVoti, 2, 2);
    b.grid.SetTipoCar(tcAlunno);
    b.grid.SetObjects(0, 1, &std::as_const(b.subjects[0]));
    b.grid.SetObjects(0, 2, &std::as_const(b.subjects[1]));
    TRecCmp k{1, 2, QStringLiteral("O"), QStringLiteral("Orale"), QString(), true};
    b.grid.SetObjects(1, 0, &std::as_const(k));
    b.grid.SetDescrRow1(2);
    b.grid.SetDescrRow2(1);
    EXPECT_EQ(b.grid.Cells(0, 1), QStringLiteral("Materia 1"));
    EXPECT_EQ(b.grid.Cells(0, 2), QStringLiteral("Materia 2"));
    EXPECT_EQ(b.grid.Cells(1, 0), QStringLiteral("Orale"));
    EXPECT_EQ(b.grid.Cells(2, 0), QStringLiteral("U2")); // no record: left as it is
}

// Walks every kind from tdAssenze to tdEsitoFinale by enum value. The component heading never
// changes, and the subject heading changes for every kind except credits, judgement and final
// outcome.
TEST(Headings, KindsWithoutSubjectOrComponentHeadingsAreLeftAlone) {
    for (int kind = tdAssenze; kind <= tdEsitoFinale; ++kind) {
        BoardGrid b;
        b.classBoard(kind, 1, 1, 2);
        b.grid.SetDescrRow2(1);
        EXPECT_EQ(b.grid.Cells(1, 1), QStringLiteral("C1")) << kind;
        b.grid.SetDescrRow1(2);
        const bool subjectApplies = kind != tdCrediti && kind != tdGiudizio && kind != tdEsitoFinale;
        EXPECT_EQ(b.grid.Cells(1, 0), subjectApplies ? QStringLiteral("Materia 1") : QStringLiteral("U1")) << kind;
    }
}

// Column 0 takes nNomeDim and columns 1–3 take nColDim. Every row, including both heading rows
// (0–3), takes nRowDim.
TEST(Sizes, ColumnAndRowSettersSizeEveryColumnFromOneAndEveryRow) {
    BoardGrid b;
    b.classBoard(tdVoti, 3, 2, 2);
    b.grid.SetnNomeDim(150);
    b.grid.SetnColDim(33);
    b.grid.SetnRowDim(21);
    EXPECT_EQ(b.grid.ColWidths(0), 150);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(b.grid.ColWidths(c), 33);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(b.grid.RowHeights(r), 21);
    // Column 4 exists only after the setter ran, yet it still gets 33.
    b.grid.SetColCount(5); // a column added later follows the setting
    EXPECT_EQ(b.grid.ColWidths(4), 33);
}

// On a judgement board SetnColDim neither resizes the column, which keeps its 300, nor stores the
// value: nColDim still reads the default 18.
TEST(Sizes, JudgementBoardsIgnoreTheColumnWidth) {
    BoardGrid b;
    b.classBoard(tdGiudizio, 1, 2);
    b.grid.SetColWidths(1, 300);
    b.grid.SetnColDim(40);
    EXPECT_EQ(b.grid.ColWidths(1), 300);
    EXPECT_EQ(b.grid.nColDim(), 18);
}

// The values a freshly built TvikStringGrid reports before any setter or board setup.
TEST(Defaults, AsCreated) {
    WithKrApp app;
    TvikStringGrid g;
    EXPECT_EQ(g.nRowIntest(), 1);
    EXPECT_EQ(g.nColIntest(), 1);
    EXPECT_TRUE(g.ScorrOrizz());
    EXPECT_EQ(g.PanelHlp(), nullptr);
    EXPECT_EQ(g.DescrRow1(), 0);
    EXPECT_EQ(g.DescrRow2(), 0);
    EXPECT_EQ(g.nColDim(), 18);
    EXPECT_EQ(g.nRowDim(), 18);
    EXPECT_EQ(g.nNomeDim(), 150);
    EXPECT_EQ(g.TipoCar(), 0);
    EXPECT_EQ(g.TipoDati(), 0);
    EXPECT_FALSE(g.EvRowCol());
    EXPECT_FALSE(g.EvInsuff());
    EXPECT_FALSE(g.Modificato());
    EXPECT_TRUE(g.Editing());
}

// A 10-pixel font keeps the font-driven growth checked further down out of the way, so the sizes
// seen are the defaults.
TEST(Defaults, TheCellsHaveTheReportedSizesBeforeAnySetterRuns) {
    WithKrApp app;
    TvikStringGrid g;
    QFont small = g.font();
    small.setPixelSize(10); // fits the default row height
    g.setFont(small);
    g.SetColCount(3);
    g.SetRowCount(2);
    EXPECT_EQ(g.ColWidths(0), 150);
    EXPECT_EQ(g.ColWidths(1), 18);
    EXPECT_EQ(g.ColWidths(2), 18);
    EXPECT_EQ(g.RowHeights(0), 18);
    EXPECT_EQ(g.RowHeights(1), 18);
    // Shrinking to zero columns and growing back re-creates column 0, and the new column 0 takes
    // the current name width (90).
    g.SetnNomeDim(90);
    g.SetColCount(0);
    g.SetColCount(2); // a new first column takes the name width
    EXPECT_EQ(g.ColWidths(0), 90);
    EXPECT_EQ(g.ColWidths(1), 18);
}

// A 30-pixel font needs QFontMetrics height plus 2, which is more than 18. Every row, and any row
// added later, is shown at that height, while nRowDim keeps 18. Going back to 10 pixels restores
// 18.
TEST(Sizes, AFontTallerThanTheRowsGrowsThemAndASmallerOneGivesTheHeightBack) {
    BoardGrid b;
    b.classBoard(tdVoti, 2, 2, 2);
    QFont font = b.grid.font();
    font.setPixelSize(10);
    b.grid.setFont(font);
    b.grid.SetnRowDim(18);
    ASSERT_EQ(b.grid.RowHeights(3), 18);
    font.setPixelSize(30);
    b.grid.setFont(font);
    const int needed = QFontMetrics(font).height() + 2;
    ASSERT_GT(needed, 18);
    EXPECT_EQ(b.grid.ShownRowHeight(), needed);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(b.grid.RowHeights(r), needed) << r;
    EXPECT_EQ(b.grid.nRowDim(), 18); // the setting stays as it was set
    b.grid.SetRowCount(5);           // a row added later is as tall
    EXPECT_EQ(b.grid.RowHeights(4), needed);
    font.setPixelSize(10);
    b.grid.setFont(font);
    EXPECT_EQ(b.grid.RowHeights(3), 18);
}

// --- Tool tips -----------------------------------------------------------------------------

TEST(HeadingTips, NameTheWholeSubjectComponentAndStudent) {
    // With two heading rows, row 2 is the first student, so naming students[0] shows up in the tip
    // of row 2.
    BoardGrid b;
    b.classBoard(tdVoti, 2, 2, 2);
    b.students[0].sAnaNome = QStringLiteral("Anna");
    EXPECT_EQ(b.grid.HeadingTip(2, 0), QStringLiteral("Materia: Materia 2\nComponente: Componente 2"));
    EXPECT_EQ(b.grid.HeadingTip(2, 1), QStringLiteral("Materia: Materia 2\nComponente: Componente 2"));
    EXPECT_EQ(b.grid.HeadingTip(0, 2), QStringLiteral("Alunno 2 Anna"));
    // The corner (0,0) and the data cell (1,2) have no tip.
    EXPECT_EQ(b.grid.HeadingTip(0, 0), QString()); // the corner
    EXPECT_EQ(b.grid.HeadingTip(1, 2), QString()); // a data cell

    // A board with one heading row has no component row, so the subject tip stands alone.
    BoardGrid hours; // one heading row: no component
    hours.classBoard(tdAssenze, 1, 1);
    EXPECT_EQ(hours.grid.HeadingTip(1, 0), QStringLiteral("Materia: Materia 1"));

    // Here the tips come from the objects on column 0 (subject) and row 0 (component).
    BoardGrid single; // single-student board: subjects down column 0, components in row 0
    single.classBoard(tdVoti, 1, 1);
    single.grid.SetTipoCar(tcAlunno);
    single.grid.SetObjects(0, 1, &std::as_const(single.subjects[0]));
    TRecCmp k{1, 2, QStringLiteral("O"), QStringLiteral("Orale"), QString(), true};
    single.grid.SetObjects(1, 0, &std::as_const(k));
    EXPECT_EQ(single.grid.HeadingTip(0, 1), QStringLiteral("Materia: Materia 1"));
    EXPECT_EQ(single.grid.HeadingTip(1, 0), QStringLiteral("Componente: Orale"));
}

// --- Objects -------------------------------------------------------------------------------

TEST(GridObject, ReadsBackOnlyAsItsOwnTypeAndConstness) {
    // as<T> returns the pointer only for the stored type. A mutable record may be read as const,
    // but a const record is never returned as mutable, and any other type gives nullptr.
    TRecVot v;
    const TRecMat m{};
    board::GridObject a(&v);
    board::GridObject b(&m);
    EXPECT_EQ(a.as<TRecVot>(), &v);
    EXPECT_EQ(a.as<const TRecVot>(), &v);
    EXPECT_EQ(a.as<TRecNot>(), nullptr);
    EXPECT_EQ(b.as<const TRecMat>(), &m);
    EXPECT_EQ(b.as<TRecMat>(), nullptr); // a heading record is not handed out for change
    EXPECT_TRUE(board::GridObject().isNull());
}

// expect<T> turns a type or constness mismatch into std::logic_error, while an empty object still
// gives nullptr. ObjectAs throws the same way for a cell, and ObjectIf returns nullptr instead.
TEST(GridObject, AskedAsAnotherTypeItIsAnErrorNotANull) {
    TRecVot v;
    const TRecMat m{};
    EXPECT_EQ(board::GridObject(&v).expect<TRecVot>(), &v);
    EXPECT_EQ(board::GridObject().expect<TRecVot>(), nullptr); // no object: nothing
    EXPECT_THROW(board::GridObject(&v).expect<TRecNot>(), std::logic_error);
    EXPECT_THROW(board::GridObject(&m).expect<TRecMat>(), std::logic_error); // a const record asked for change

    BoardGrid b;
    b.classBoard(tdVoti, 2, 2, 2);
    EXPECT_NE(b.grid.ObjectAs<TRecVot>(1, 2), nullptr);
    EXPECT_THROW(b.grid.ObjectAs<TRecNot>(1, 2), std::logic_error);
    EXPECT_THROW(b.grid.ObjectAs<const TRecCmp>(1, 2), std::logic_error);
    EXPECT_EQ(b.grid.ObjectIf<TRecNot>(1, 2), nullptr); // a cell whose type may vary
}

// Values are kept to two decimals with halves going to the even neighbour: 712.5 hundredths
// becomes 712 ("7,12") and 713.5 becomes 714 ("7,14"). Trailing zeros are dropped ("6,5", "8"),
// and a comma is the decimal separator.
TEST(Rounding, TwoDecimalsHalvesToEvenAndItalianText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{7.125, "7,12"}, {7.135, "7,14"}, {6.5, "6,5"}, {8.0, "8"}, {0.004, "0"}, {10.999, "11"}};
    for (const auto& c : cases)
        EXPECT_EQ(twoDecimalsText(c.value), QString::fromUtf8(c.text)) << c.value;
}

} // namespace
