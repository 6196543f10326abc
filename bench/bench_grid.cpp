// The grade grid on a class of 40 students × 60 data columns (two heading rows, one heading
// column), in a 1200 × 700 window: a full repaint, and a sweep of the current cell over every
// data cell with the repaint each move causes. Beside it, in the same run, a plain
// QTableWidget of the same size doing the same. Offscreen.
#include "gev/board/dunUSGGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <deque>

namespace {

constexpr int kStudents = 40;
constexpr int kColumns = 60;
constexpr int kHeadingRows = 2;
const QSize kWindow(1200, 700);

QString gradeText(int c, int r) { return QString::number(3 + (c * 7 + r * 3) % 8); }

struct Grid {
    TvikStringGrid grid;
    std::deque<TRecVot> votes;
    std::deque<TRecMat> subjects;
    std::deque<TRecCmp> components;

    Grid() {
        grid.SetColCount(1 + kColumns);
        grid.SetRowCount(kHeadingRows + kStudents);
        grid.SetnRowIntest(kHeadingRows);
        grid.SetFixedCols(1);
        grid.SetFixedRows(kHeadingRows);
        for (int c = 1; c <= kColumns; ++c) {
            TRecMat& m = subjects.emplace_back();
            m.sMatCodUser = QStringLiteral("M%1").arg(c / 3);
            grid.SetObjects(c, 0, &m);
            grid.SetCells(c, 0, m.sMatCodUser);
            TRecCmp& k = components.emplace_back();
            k.sCmpSDesc = QStringLiteral("SOP").mid(c % 3, 1);
            grid.SetObjects(c, 1, &k);
            grid.SetCells(c, 1, k.sCmpSDesc);
        }
        for (int r = kHeadingRows; r < kHeadingRows + kStudents; ++r) {
            grid.SetCells(0, r, QStringLiteral("%1) Cognome%1 Nome").arg(r - 1));
            for (int c = 1; c <= kColumns; ++c) {
                TRecVot& v = votes.emplace_back((c + r) % 17 == 0);
                v.sValSDesc = gradeText(c, r);
                v.bValSuff = v.sValSDesc.toInt() >= 6;
                grid.SetObjects(c, r, &v);
                grid.SetCells(c, r, v.sValSDesc);
            }
        }
        grid.SetnNomeDim(200);
        grid.SetnColDim(20);
        grid.SetnRowDim(18);
        grid.SetEvInsuff(true);
        grid.SetEvRowCol(true);
        grid.resize(kWindow);
        grid.show();
        QApplication::processEvents();
    }
};

struct Table {
    QTableWidget table{kHeadingRows + kStudents, 1 + kColumns};

    Table() {
        table.horizontalHeader()->hide();
        table.verticalHeader()->hide();
        table.horizontalHeader()->setDefaultSectionSize(20);
        table.verticalHeader()->setDefaultSectionSize(18);
        table.setColumnWidth(0, 200);
        for (int r = kHeadingRows; r < kHeadingRows + kStudents; ++r) {
            table.setItem(r, 0, new QTableWidgetItem(QStringLiteral("%1) Cognome%1 Nome").arg(r - 1)));
            for (int c = 1; c <= kColumns; ++c)
                table.setItem(r, c, new QTableWidgetItem(gradeText(c, r)));
        }
        for (int c = 1; c <= kColumns; ++c) {
            table.setItem(0, c, new QTableWidgetItem(QStringLiteral("M%1").arg(c / 3)));
            table.setItem(1, c, new QTableWidgetItem(QStringLiteral("SOP").mid(c % 3, 1)));
        }
        table.resize(kWindow);
        table.show();
        QApplication::processEvents();
    }
};

void BM_GridRepaint(benchmark::State& state) {
    Grid g;
    QPixmap target(kWindow);
    for (auto _ : state)
        g.grid.render(&target);
}
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

void BM_TableWidgetRepaint(benchmark::State& state) {
    Table t;
    QPixmap target(kWindow);
    for (auto _ : state)
        t.table.render(&target);
}
BENCHMARK(BM_TableWidgetRepaint)->Unit(benchmark::kMillisecond);

// Enter on every data cell, each followed by the repaint it asks for; with the selected row
// and column framed (1) or not (0).
void BM_GridEnterSweep(benchmark::State& state) {
    Grid g;
    g.grid.SetEvRowCol(state.range(0) != 0);
    g.grid.setFocus();
    for (auto _ : state) {
        for (int i = 0; i < kStudents * kColumns; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(&g.grid, &press);
            QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * kStudents * kColumns);
}
BENCHMARK(BM_GridEnterSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same sweep as moves of the current cell, each followed by its repaint.
void BM_TableWidgetSweep(benchmark::State& state) {
    Table t;
    for (auto _ : state) {
        for (int r = kHeadingRows; r < kHeadingRows + kStudents; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                t.table.setCurrentCell(r, c);
                QApplication::processEvents();
            }
    }
    state.SetItemsProcessed(state.iterations() * kStudents * kColumns);
}
BENCHMARK(BM_TableWidgetSweep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
