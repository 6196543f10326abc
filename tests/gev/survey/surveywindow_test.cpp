// The survey window on the demo class (fourth and fifth year), driven through its widgets:
// the grid against what gevctl prints, the colours, the phase list, a rebuild after a grade
// fixed on the class board, a failed build, and the window kept still while it builds.
#include "demoboard.h"
#include "runtool.h"

#include "framework/dataforms/KrDBActions.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrToolBar.h"
#include "gev/board/frdunCarVot.h"
#include "gev/classdata/workfolder.h"
#include "gev/survey/fmzorRicognizione.h"
#include "gev/survey/frgevRicognizione.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using boardtest::DemoFolders;
using F = TfrgevRicognizione;

// Drives the survey window over the demo class folder and checks its grid, colours, phase list and
// findings against what the command-line tool prints for the same folder. The SurveyWindow fixture
// creates and shows the window in its constructor and deletes it in its destructor. Helpers read
// cell text and background brushes from the frame's grid by row and column. Tests start a build
// through clickSurvey, which presses the real tool-bar button, so whether the action is enabled
// decides whether a build happens. bytesOf reads a file's raw bytes so a test can prove a file on
// disk was left untouched, and returns a fixed marker when the file cannot be opened.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(manca)");
}

// The bases are built in the listed order, so the application and the demo folders exist before
// the constructor body opens the window on folder. The options let a derived fixture choose
// another course year.
struct SurveyWindow : ::testing::Test, WithKrApp, DemoFolders {
    explicit SurveyWindow(const mkclass::Options& options = {}) : DemoFolders(options) {
        window = new TfmzorRicognizione(nullptr, folder);
        window->resize(1200, 800);
        window->show();
        // frame belongs to window and is never deleted on its own. It dangles once window is
        // deleted, so a test that replaces the window must reassign both pointers.
        frame = window->frgevRicognizione;
    }
    // Deleting a null window is harmless, so a test may delete and recreate the window as long as
    // it leaves the pointer valid or null.
    ~SurveyWindow() override { delete window; }

    TKrDBGrid* grid() const { return frame->grFrame; }
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    // An invalid QColor means the model gives no background for the cell, so comparing with
    // QColor() asserts that the cell has no colour at all.
    QColor background(int row, int column) const {
        const QVariant v = grid()->model()->index(row, column).data(Qt::BackgroundRole);
        return v.isValid() ? v.value<QBrush>().color() : QColor();
    }
    // Scans every row and compares the ColNr text with the decimal form of reg. A number that no
    // row holds returns -1 after all 22 rows have been checked.
    int rowOf(int reg) const {
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (cell(r, F::ColNr) == QString::number(reg))
                return r;
        return -1;
    }
    // "Ricognizione" clicked on the tool bar.
    void clickSurvey() const {
        // Clicking the widget rather than triggering the action means a disabled action ignores
        // the click, which the phase-outside-the-list test relies on.
        auto* button = qobject_cast<QToolButton*>(frame->xoaCustom->widgetForAction(frame->xacRicognizione));
        // A failed ASSERT in a void helper only returns from the helper, so the calling test goes
        // on and fails later on its own checks.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The grid as gevctl prints it: for each row the cells gevctl also prints, in its order.
    QStringList gridAsGevctl() const {
        QStringList lines;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) {
            QStringList cells;
            // These nine columns match, index for index, the nine fields that gevctl() keeps from
            // each tool line, so the two lists compare element by element.
            for (int c : {F::ColNr, F::ColNome, F::ColIns, F::ColNRec, F::ColCredito, F::ColAssenze, F::ColCondotta,
                          F::ColMedia, F::ColDiagnosi})
                cells << cell(r, c);
            lines << cells.join(QLatin1Char('\t'));
        }
        return lines;
    }
    QStringList gevctl(const QStringList& extra = {}) const {
        const ToolResult r =
            runTool(QStringLiteral(GEVCTL_PATH), QStringList{QStringLiteral("ricognizione"), folder} + extra);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QStringList lines;
        // Only the lines before the findings marker are grid rows. The marker and everything after
        // it belong to gevctlFindings.
        for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line == QStringLiteral("Altre segnalazioni:"))
                break;
            const QStringList f = line.split(QLatin1Char('\t'));
            // Tool fields 0, 1 and 7 to 13 correspond in order to ColNr, ColNome, ColIns, ColNRec,
            // ColCredito, ColAssenze, ColCondotta, ColMedia and ColDiagnosi.
            lines << QStringList{f[0], f[1], f[7], f[8], f[9], f[10], f[11], f[12], f[13]}.join(QLatin1Char('\t'));
        }
        return lines;
    }
    int gevctlFindings() const {
        const ToolResult r = runTool(QStringLiteral(GEVCTL_PATH), {QStringLiteral("ricognizione"), folder});
        // Without the marker the split gives a single part and the count is 0. With the marker
        // followed by "a\nb\n" the count is 2.
        const QStringList parts = r.out.split(QStringLiteral("Altre segnalazioni:\n"));
        return parts.size() < 2 ? 0 : int(parts[1].split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // The tests read its messages list to see which messages the window raised and what their
    // texts were.
    ScriptedResponder responder;
    TfmzorRicognizione* window = nullptr;
    TfrgevRicognizione* frame = nullptr;
};

struct FourthYear : SurveyWindow {
    FourthYear() : SurveyWindow(mkclass::Options{.courseYear = 4}) {}
};

TEST_F(SurveyWindow, OpensOnTheStoredSurveyAndBuildsWhatGevctlPrints) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ricognizione"));
    EXPECT_TRUE(frame->pcMain->tabBar()->isHidden());
    EXPECT_FALSE(frame->xacRefresh->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 0); // the demo's stored survey is empty
    ASSERT_EQ(frame->cboFase->count(), 2);
    EXPECT_EQ(frame->cboFase->currentIndex(), 1); // the session's phase: the summer's
    EXPECT_EQ(grid()->FixedCols(), 2);
    for (int c = 0; c < F::ColCount; ++c)
        EXPECT_FALSE(grid()->isColumnHidden(c)) << c; // the final meeting handles everything

    // The first build on the demo must raise no message and fill the grid with 22 rows.
    clickSurvey();
    EXPECT_TRUE(responder.messages.isEmpty());
    ASSERT_EQ(grid()->model()->rowCount(), 22);
    EXPECT_EQ(gridAsGevctl(), gevctl());
    dpk::Table stored;
    // The build also stores the survey in the work folder, and reloading that file gives the same
    // 22 records.
    stored.loadFromFile(classdata::workFilePath(folder, QStringLiteral("Ricog.xml")));
    EXPECT_EQ(stored.recordCount(), 22);

    // The colours: the admitted student with an insufficient grade, the one not admitted and
    // without grades, the credit the council put above the band.
    const int weak = rowOf(mkclass::kRegInsufficient), none = rowOf(mkclass::kRegOnlyReligionConduct);
    EXPECT_EQ(background(weak, F::ColVoti), QColor(Qt::red));
    EXPECT_EQ(cell(weak, F::ColDiagnosi), QString());
    EXPECT_EQ(background(none, F::ColVotiP), QColor(Qt::red));
    EXPECT_EQ(background(none, F::ColEsito), QColor(Qt::black));
    // Register 1 is the plain case: white grades, no outcome colour and an OK diagnosis.
    EXPECT_EQ(background(rowOf(1), F::ColVoti), QColor(Qt::white));
    EXPECT_EQ(background(rowOf(1), F::ColEsito), QColor());
    EXPECT_EQ(cell(rowOf(1), F::ColDiagnosi), QStringLiteral("OK"));
    int yellowCredits = 0;
    for (int r = 0; r < 22; ++r)
        yellowCredits += background(r, F::ColCredito) == QColor(Qt::yellow);
    EXPECT_EQ(yellowCredits, 1);

    // The further findings: the current student's, or all of them.
    grid()->setFocus();
    // Moving the cursor limits ShownFindings to that row's findings. shown is a reference, so the
    // count checked after the checkbox click reads the same table after it has been refilled.
    ASSERT_TRUE(frame->xdsMain->MoveTo(weak));
    const dpk::Table& shown = frame->ShownFindings();
    ASSERT_EQ(shown.recordCount(), 1);
    EXPECT_EQ(frame->grAltri->model()->index(0, 3).data().toString(),
              QStringLiteral("Ammesso con insufficienza in Matematica"));
    EXPECT_EQ(frame->grAltri->model()->index(0, 2).data().toString(), QStringLiteral("errore"));
    // The click lands 4 pixels from the left at mid-height, on the box itself, so the checkbox
    // toggles.
    QTest::mouseClick(frame->chkTutti, Qt::LeftButton, {}, QPoint(4, frame->chkTutti->height() / 2));
    // With the box ticked, every finding is listed, as many as the tool prints after its marker.
    EXPECT_EQ(shown.recordCount(), gevctlFindings());
    EXPECT_GT(shown.recordCount(), 20);
}

TEST_F(FourthYear, SuspendedJudgementsAndAnotherPhase) {
    clickSurvey();
    ASSERT_EQ(grid()->model()->rowCount(), 22);
    EXPECT_EQ(gridAsGevctl(), gevctl());
    // A suspended student without the summer's remedial work in one subject.
    const int weak = rowOf(mkclass::kRegInsufficient);
    EXPECT_EQ(background(weak, F::ColEsito), QColor(Qt::yellow));
    EXPECT_EQ(background(weak, F::ColVoti), QColor(Qt::yellow));
    EXPECT_EQ(cell(weak, F::ColNRec), QStringLiteral("1"));

    // The first term's phase: another count, once rebuilt.
    frame->cboFase->setCurrentIndex(0);
    EXPECT_EQ(cell(weak, F::ColNRec), QStringLiteral("1")); // nothing until "Ricognizione"
    clickSurvey();
    // The rebuilt grid must equal the tool's output for the first-term phase and differ from the
    // default run, which proves that the chosen phase reached the build.
    EXPECT_EQ(gridAsGevctl(), gevctl({QStringLiteral("--fase"), QString::number(mkclass::kPhaseFirstTerm)}));
    EXPECT_NE(gridAsGevctl(), gevctl());
}

TEST_F(SurveyWindow, ASessionPhaseOutsideTheListWaitsForAChoice) {
    // The old window goes first, and a new one is created after the session file is rewritten, so
    // the new window reads the changed phase.
    delete window;
    dpk::Table s;
    const QString path = classdata::workFilePath(folder, QStringLiteral("ClsSes.xml"));
    s.open(path);
    s.first();
    s.edit();
    // Stores a phase id that none of the list's entries holds, so the list opens with no
    // selection.
    s.field(u"iAnsFreDwgId").setInt(999);
    s.post();
    s.saveToFile(path);
    window = new TfmzorRicognizione(nullptr, folder);
    window->show();
    frame = window->frgevRicognizione;
    EXPECT_EQ(frame->cboFase->currentIndex(), -1);
    EXPECT_FALSE(frame->xacRicognizione->isEnabled());
    // With the action disabled the click builds nothing and the grid stays empty.
    clickSurvey();
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    frame->cboFase->setCurrentIndex(0);
    EXPECT_TRUE(frame->xacRicognizione->isEnabled());
    clickSurvey();
    EXPECT_EQ(grid()->model()->rowCount(), 22);
}

// A failed build: the error is told, the last survey stays on screen and on disk.
TEST_F(SurveyWindow, AFailedBuildKeepsTheLastSurvey) {
    clickSurvey();
    const QString ricog = classdata::workFilePath(folder, QStringLiteral("Ricog.xml"));
    const QByteArray before = bytesOf(ricog);
    const QStringList shown = gridAsGevctl();
    // Without the grades work file the next build fails, and its message must name that file.
    QFile::remove(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    clickSurvey();
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("La ricognizione non è stata completata")));
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("ClsVot.xml"), Qt::CaseInsensitive))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(gridAsGevctl(), shown);
    // A failed build must not rewrite the stored survey, so its bytes match the ones read before.
    EXPECT_EQ(bytesOf(ricog), before);
    // The action is enabled again after the failure, so the user can retry.
    EXPECT_TRUE(frame->xacRicognizione->isEnabled());
}

// While the survey is built the action and the phase list are disabled and the window stays.
TEST_F(SurveyWindow, NoReentryWhileBuilding) {
    bool checked = false;
    // A zero-delay timer fires from the event processing that happens while the build runs, so the
    // lambda sees the frame mid-build. checked proves that the lambda ran at all.
    QTimer::singleShot(0, frame, [&] {
        checked = true;
        EXPECT_TRUE(frame->Building());
        EXPECT_FALSE(frame->xacRicognizione->isEnabled());
        EXPECT_FALSE(frame->cboFase->isEnabled());
        // A second build is refused with false while one is running, and close is refused so the
        // window cannot disappear under the build.
        EXPECT_FALSE(frame->Rebuild());
        EXPECT_FALSE(window->close());
    });
    clickSurvey();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(frame->Building());
    EXPECT_TRUE(frame->xacRicognizione->isEnabled());
    EXPECT_TRUE(frame->cboFase->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(grid()->model()->rowCount(), 22);
}

// A grade fixed and saved on the class board is seen by the next build.
TEST_F(SurveyWindow, RebuildSeesAGradeFixedOnTheBoard) {
    clickSurvey();
    const int weak = rowOf(mkclass::kRegInsufficient);
    ASSERT_EQ(background(weak, F::ColVoti), QColor(Qt::red));

    TdmdunDataSets ds;
    TdmdunActivations act;
    // QPointer turns into null if the board is destroyed elsewhere, instead of being left
    // dangling.
    QPointer<TfmdunCarCls> board = boardtest::openClassBoard(ds, act, folder, QSize(1280, 720));
    TvikStringGrid& g = *board->frdunCarClsVot->grGrid;
    int boardRow = -1;
    // The search starts at row 2 and keeps the last row whose posReg is "02".
    for (int r = 2; r < g.RowCount(); ++r)
        if (g.ObjectAs<const TRecAna>(0, r)->posReg == QStringLiteral("02"))
            boardRow = r;
    ASSERT_GT(boardRow, 0);
    int fixed = 0;
    for (int c = 1; c < g.ColCount(); ++c) {
        const TRecVot* v = g.ObjectAs<TRecVot>(c, boardRow);
        // Only editable grades that are not sufficient and have a description get a 7. Read-only,
        // already sufficient or empty cells are skipped.
        if (!v || v->readOnly || v->bValSuff || v->sValSDesc.isEmpty())
            continue;
        ASSERT_TRUE(g.MoveTo(c, boardRow));
        g.setFocus();
        QTest::keyClicks(&g, QStringLiteral("7"));
        // If typing opened an in-place editor, Return goes to that editor so the value is
        // committed; otherwise it goes to the grid.
        QWidget* target = g.EditorMode() ? static_cast<QWidget*>(g.InplaceEditor()) : &g;
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(g.ObjectAs<TRecVot>(c, boardRow)->bValSuff) << c;
        ++fixed;
    }
    ASSERT_GT(fixed, 0);
    // The survey build reads files, so the board's grades must be saved before the next click can
    // see them.
    board->frdunCarClsVot->SalvaFile();
    delete board.data();

    clickSurvey();
    EXPECT_EQ(background(rowOf(mkclass::kRegInsufficient), F::ColVoti), QColor(Qt::white));
    EXPECT_EQ(gridAsGevctl(), gevctl());
}

} // namespace
