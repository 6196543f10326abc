// The class board on the demo class: the edge-case students as the board shows them, the
// averages of the side summary against the averages of the saved grades, and — with
// MS_BOARD_SCREENSHOT set to a file name ending in ".png" — a picture of the board (and of
// its settings dialog beside it, "…-settings.png").
#include "classboard.h"
#include "demoboard.h"
#include "qtprinters.h"

#include "framework/forms/KrPageControl.h"
#include "framework/params/KrColor.h"
#include "framework/params/KrRootFolder.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunParVis.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using boardtest::DemoBoard;
using boardtest::DemoFolders;

TEST_F(DemoBoard, EveryPageOfTheSessionIsLoadedAndTheEdgeCasesShow) {
    for (int p = TfmdunCarCls::pgVot; p <= TfmdunCarCls::pgAiu; ++p)
        EXPECT_TRUE(board->PaginaVisibile(p)) << p;
    const int rel = columnOf("REL");
    const int mat = columnOf("MAT");
    const int other = rowOf(mkclass::kRegOtherStudyPlan);
    const int weak = rowOf(mkclass::kRegInsufficient);
    const int onlyTwo = rowOf(mkclass::kRegOnlyReligionConduct);
    ASSERT_GT(rel, 1);
    ASSERT_GT(mat, 0);
    ASSERT_GT(other, 1);
    ASSERT_GT(weak, 1);
    ASSERT_GT(onlyTwo, 1);

    // Without religion in the study plan the cell is a solid block that Enter passes over.
    EXPECT_TRUE(grades().IsReadOnlyCell(rel, other));
    EXPECT_EQ(grades().CellColors(rel, other).background, grades().FontColor());
    EXPECT_FALSE(grades().IsReadOnlyCell(rel, weak));
    ASSERT_TRUE(grades().MoveTo(rel - 1, other));
    grades().CellaSuccessiva();
    EXPECT_EQ(grades().Col(), rel + 1);

    // The weak student's mathematics: insufficient grades, coloured — with the debts colour,
    // painted over it, when the debts page holds the student's debt in the subject.
    const TRecAna* weakStudent = grades().ObjectAs<const TRecAna>(0, weak);
    const TRecDeb* debt =
        board->frdunCarClsDeb->Debito(weakStudent->iSitId, grades().ObjectAs<const TRecMat>(mat, 0)->iMatId);
    const bool inDebt = debt && !board::DebtSheet::IsEmpty(*debt);
    bool coloured = false;
    for (int c = mat;
         c < grades().ColCount() && grades().ObjectAs<const TRecMat>(c, 0)->sMatCodUser == QLatin1String("MAT"); ++c)
        if (const TRecVot* v = grades().ObjectAs<TRecVot>(c, weak); !v->bValSuff && !v->sValSDesc.isEmpty()) {
            EXPECT_EQ(grades().CellColors(c, weak).background,
                      KrColorToQColor(inDebt ? grades().Colori().Debiti : ColoreInsufficienze));
            coloured = true;
        }
    EXPECT_TRUE(coloured);

    // The side summary's averages are those of the saved grades, student by student.
    dpk::Table saved;
    saved.open(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    const TfrdunEsMeCr& side = *board->frdunCarClsVot->frdunEsMeCr1;
    for (int r = 2; r < grades().RowCount(); ++r) {
        const TRecAna* a = grades().ObjectAs<const TRecAna>(0, r);
        const classdata::AverageScope who{.iSitId = a->iSitId, .iPstId = a->iPstId, .iClsSesId = ds.ClsSesId};
        EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colMedia, r - 1),
                  classdata::AverageText(classdata::StudentAverage(who, saved, folder)))
            << a->sAnaCognome.toStdString();
    }
    // Only religion and conduct: no average, an empty cell rather than "0".
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colMedia, onlyTwo - 1), QString());
    EXPECT_FALSE(side.grDettaglio->Cells(TfrdunEsMeCr::colEsito, weak - 1).isEmpty());

    // The summary scrolls with the grid, row for row (in a window too low for every row).
    board->resize(900, 300);
    QCoreApplication::processEvents();
    grades().SetTopRow(6);
    EXPECT_EQ(side.grDettaglio->TopRow(), 5);
    side.grDettaglio->SetTopRow(3);
    EXPECT_EQ(grades().TopRow(), 4);
    grades().SetTopRow(2);
    board->resize(1280, 720);
    // The proposals page shows the same summary.
    ASSERT_TRUE(board->pcMain->SelectPage(TfmdunCarCls::pgVtp));
    const TvikStringGrid& copy = *board->frdunCarClsVtp->frdunEsMeCr1->grDettaglio;
    for (int r = 1; r < copy.RowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(copy.Cells(c, r), side.grDettaglio->Cells(c, r)) << r << "," << c;
    ASSERT_TRUE(board->pcMain->SelectPage(TfmdunCarCls::pgVot));

    ASSERT_TRUE(grades().MoveTo(mat, weak));
    EXPECT_TRUE(board->frdunCarClsVot->PanelHelp->text().startsWith(QStringLiteral(" Materia: ")));
    EXPECT_TRUE(board->frdunCarClsVot->laMedia->text().startsWith(QStringLiteral("Media: ")));

    if (const QByteArray file = qgetenv("MS_BOARD_SCREENSHOT"); !file.isEmpty()) {
        QTest::qWait(50);
        EXPECT_TRUE(board->grab().save(QString::fromLocal8Bit(file)));
        auto* settingsDialog = new TfmdunParVis(&grades(), *ds.dmdunParVis, true, false, board);
        settingsDialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsDialog));
        EXPECT_TRUE(settingsDialog->grab().save(
            QString::fromLocal8Bit(file).replace(QStringLiteral(".png"), QStringLiteral("-settings.png"))));
        settingsDialog->close();
    }
}

// The board takes the final year from the course year of the class: the demo's fifth year is
// one, its third and fourth are not.
struct CourseYearBoard : WithKrApp, DemoFolders {
    ScriptedResponder responder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    QPointer<TfmdunCarCls> board;

    static mkclass::Options optionsFor(int courseYear) {
        mkclass::Options options;
        options.courseYear = courseYear;
        return options;
    }
    explicit CourseYearBoard(int courseYear) : DemoFolders(optionsFor(courseYear)) {
        board = boardtest::openClassBoard(ds, act, folder, QSize(1280, 720));
    }
    ~CourseYearBoard() {
        delete board.data();
        KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini")));
    }
};

TEST(DemoBoardCourseYears, OnlyTheFifthYearIsTheFinalYear) {
    for (int year : {3, 4, 5}) {
        CourseYearBoard b(year);
        ASSERT_TRUE(b.board);
        EXPECT_TRUE(b.board->Caricato()) << year;
        EXPECT_EQ(b.ds.AcsId, year);
        EXPECT_EQ(b.ds.FinalYear, year == 5) << year;
        EXPECT_EQ(b.board->windowTitle(),
                  QStringLiteral("Anno: 2024/2025  Sessione: Scrutinio finale  Classe: %1B").arg(year));
    }
}

} // namespace
