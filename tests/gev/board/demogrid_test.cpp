// The grades page of the demo class, filled from the class data module the way the grades
// frame fills it: students × subject components, cells outside a student's study plan
// read-only. With MS_BOARD_SCREENSHOT set to a file name ending in ".png", the grid and its
// help line are also saved there as a picture, and its settings dialog beside it
// ("…-settings.png").
#include "boardgrid.h"

#include "gev/board/dmdunParVis.h"
#include "gev/board/fmdunParVis.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include "framework/params/KrColor.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Fixture that writes the demo class into a temporary folder, binds and loads its class session,
// and fills the grid in the constructor, so every test starts from the loaded page; the calls must
// run in this order because fill() reads the data sets the session load fills.
struct DemoGrades : ::testing::Test, WithKrApp {
    QTemporaryDir dir;
    ScriptedResponder responder; // the taxonomy question: the default answer
    TdmdunDataSets ds;
    QWidget window;
    // The grid and the help label are children of window, so the window deletes them.
    TvikStringGrid* grid = new TvikStringGrid(&window);
    QLabel* help = new QLabel(&window);
    // The grid stores raw pointers into this deque; emplace_back on a deque keeps earlier elements
    // in place, where a vector could reallocate and leave those pointers dangling.
    std::deque<TRecVot> votes;

    DemoGrades() {
        mkclass::writeDemoClass(dir.path(), {});
        ds.BindFiles(dir.path());
        ds.LoadClassSession();
        fill();
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid, 1);
        layout->addWidget(help);
        help->setObjectName(QStringLiteral("PanelHelp"));
        grid->SetPanelHlp(help);
        window.resize(1100, 560);
    }

    // Column 0 holds the students and rows 0 and 1 hold the subject and component headings; with
    // five entries in the subject list the grid gets columns 0 to 4, and list entry c goes to grid
    // column c.
    void fill() {
        const auto& subjects = ds.ClassGradeSubjects;
        const auto& components = ds.ClassGradeComponents;
        const auto& students = ds.Students;
        grid->SetTipoCar(tcClasse);
        grid->SetTipoDati(tdVoti);
        grid->SetnRowIntest(2);
        grid->SetColCount(subjects.count());
        grid->SetRowCount(students.count() + 1);
        // Entry 0 of both lists is skipped because grid column 0 belongs to the student names.
        for (int c = 1; c < subjects.count(); ++c) {
            grid->SetObjects(c, 0, subjects.record(c));
            grid->SetCells(c, 0, subjects.text(c));
            grid->SetObjects(c, 1, components.record(c));
            grid->SetCells(c, 1, components.text(c));
        }
        dpk::Table stored;
        stored.open(classdata::workFilePath(ds.WorkFolder(), QStringLiteral("ClsVot.xml")));
        // The same list is handed to StudentStudyPlan for every student in turn.
        StudyPlanList plan;
        for (int i = 1; i < students.count(); ++i) {
            const TRecAna* a = students.record(i);
            // Two heading rows and students counted from 1 put student 1 on row 2.
            const int row = i + 1;
            grid->SetObjects(0, row, a);
            grid->SetCells(0, row, students.text(i));
            ds.StudentStudyPlan(a->iAnaId, ds.AnsId, false, plan, QString::number(a->iSitId));
            for (int c = 1; c < subjects.count(); ++c) {
                const TRecMat* m = subjects.record(c);
                const TRecCmp* k = components.record(c);
                // A subject is in the plan when some plan entry's first field equals its id as
                // text, so id 7 matches "7".
                const bool admissible = std::any_of(plan.begin(), plan.end(), [&](const auto& e) {
                    return e.first == QString::number(m->id);
                });
                // Each cell's record is created with its read-only flag set to the opposite of
                // admissible.
                TRecVot& v = votes.emplace_back(!admissible);
                // Stored grades are copied only for admissible cells and are found by situation,
                // subject and scale; when no row matches, the record keeps its constructed values.
                if (admissible && stored.locate(QStringLiteral("iSitId;iClsSesMatId;iCmpScaId"),
                                                {a->iSitId, m->id, k->iCmpScaId})) {
                    v.iPKId = int(stored.field(u"iPKId").asInt());
                    v.iValId = int(stored.field(u"iValId").asInt());
                    v.sValSDesc = stored.field(u"sValSDesc").asString();
                    v.sValLDesc = stored.field(u"sValLDesc").asString();
                    // The stored flags are integers, and only the value 1 counts as true.
                    v.bValSuff = stored.field(u"bValSuff").asInt() == 1;
                    v.bValInMed = stored.field(u"bValInMed").asInt() == 1;
                    v.iValDato = stored.field(u"iValDato").asFloat();
                }
                grid->SetObjects(c, row, &v);
                grid->SetCells(c, row, v.sValSDesc);
            }
        }
        // What the page's settings do on a grid with no settings file.
        TdmdunParVis& pv = *ds.dmdunParVis;
        // The section is selected first because the values read just below depend on it.
        pv.ImpostaSezione(tdVoti, tcClasse);
        grid->SetnNomeDim(pv.xpiFCol->AsInteger());
        grid->SetnColDim(pv.xpiCol->AsInteger() + 4);
        grid->SetnRowDim(pv.xpiRow->AsInteger());
        grid->SetDescrRow1(pv.xpiDesMat->AsInteger());
        grid->SetDescrRow2(0);
        grid->SetEvInsuff(true);
        grid->SetEvRowCol(true);
        grid->SetFixedRows(2);
        grid->SetFixedCols(1);
    }

    // Register numbers are compared as two-digit zero-padded text, so 3 matches "03"; the search
    // starts at row 2, and -1 means the student was not found.
    int rowOf(int reg) const {
        for (int r = 2; r < grid->RowCount(); ++r)
            if (grid->ObjectAs<const TRecAna>(0, r)->posReg == QStringLiteral("%1").arg(reg, 2, 10, QLatin1Char('0')))
                return r;
        return -1;
    }
    // Returns the first column of the subject, because one subject spans one column per component,
    // and -1 when no column matches.
    int columnOf(const char* userCode) const {
        for (int c = 1; c < grid->ColCount(); ++c)
            if (grid->ObjectAs<const TRecMat>(c, 0)->sMatCodUser == QLatin1String(userCode))
                return c;
        return -1;
    }
};

TEST_F(DemoGrades, StudyPlanBlocksAndInsufficientGradesShow) {
    const int rel = columnOf("REL");
    const int mat = columnOf("MAT");
    const int other = rowOf(mkclass::kRegOtherStudyPlan);
    const int weak = rowOf(mkclass::kRegInsufficient);
    // rel must be above 1 because the test moves to rel - 1, which must still be a data column;
    // the student rows start at 2.
    ASSERT_GT(rel, 1);
    ASSERT_GT(mat, 0);
    ASSERT_GT(other, 1);
    ASSERT_GT(weak, 1);

    // Without religion in the study plan the cell is a solid block that Enter passes over.
    EXPECT_TRUE(grid->IsReadOnlyCell(rel, other));
    // A background equal to the font colour is what makes the cell look like a solid block.
    EXPECT_EQ(grid->CellColors(rel, other).background, grid->FontColor());
    EXPECT_FALSE(grid->IsReadOnlyCell(rel, weak));
    ASSERT_TRUE(grid->MoveTo(rel - 1, other));
    // Moving on from the column before REL lands on the column after it, because the read-only
    // cell is skipped.
    grid->CellaSuccessiva();
    EXPECT_EQ(grid->Col(), rel + 1);

    // The weak student's mathematics: at least one insufficient grade, coloured.
    bool coloured = false;
    // Walks the run of adjacent MAT columns that starts at the first one.
    for (int c = mat; c < grid->ColCount() && grid->ObjectAs<const TRecMat>(c, 0)->sMatCodUser == QLatin1String("MAT"); ++c)
        if (!grid->ObjectAs<TRecVot>(c, weak)->bValSuff) {
            EXPECT_EQ(grid->CellColors(c, weak).background, KrColorToQColor(ColoreInsufficienze));
            coloured = true;
        }
    EXPECT_TRUE(coloured);

    ASSERT_TRUE(grid->MoveTo(mat, weak));
    EXPECT_TRUE(help->text().startsWith(QStringLiteral(" Materia: ")));
    EXPECT_TRUE(help->text().contains(QStringLiteral(" - Voto : ")));

    // The pictures are taken only when the variable is set; otherwise the window is never shown.
    if (const QByteArray file = qgetenv("MS_BOARD_SCREENSHOT"); !file.isEmpty()) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(file)));
        auto* settings = new TfmdunParVis(grid, *ds.dmdunParVis, true, false, &window);
        settings->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
        // The settings picture uses the same file name with ".png" replaced by "-settings.png".
        EXPECT_TRUE(settings->grab().save(QString::fromLocal8Bit(file).replace(QStringLiteral(".png"), QStringLiteral("-settings.png"))));
        settings->close();
    }
}

} // namespace
