// The class board ("Caricamento per classe") on the demo class and on a larger one: the whole
// load sequence of the window (class session, then every page), the saving of the grades page,
// and "Alunno successivo" on the single-student board. Beside them, in the same run, what any
// load or save must at least do: reading the five page files into tables, writing the grades
// file once, and selecting a student in the class data. Offscreen, in real time.
//
//   build/dev/bench/bench_classboard
//
// The larger class is the demo class grown to 40 students (largeclass.h).
#include "framework/forms/KrMessages.h"
#include "framework/params/KrRootFolder.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dunUSGGrid.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunCarSng.h"
#include "gev/board/frdunCarVot.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include "largeclass.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace benchclass;

enum Shape { Demo, Large };

const char* const kPageFiles[] = {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml"};

// The two classes, written once; the settings of the board under a root folder of our own.
struct Classes {
    QTemporaryDir tmp;
    QString dir[2];

    Classes() {
        QDir().mkpath(tmp.filePath(QStringLiteral("root")));
        QFile registry(tmp.filePath(QStringLiteral("registry.ini")));
        if (!registry.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the registry file");
        registry.write("[SOFTWARE\\CorvexLumbra]\r\nMainDir=" + tmp.filePath(QStringLiteral("root")).toUtf8() + "\r\n");
        registry.close();
        KrSetRegistryFile(registry.fileName());

        const std::pair<Shape, int> shapes[] = {{Demo, mkclass::Options{}.students}, {Large, mkclass::kMaxStudents}};
        for (const auto& [shape, students] : shapes) {
            dir[shape] = tmp.filePath(shape == Demo ? QStringLiteral("demo") : QStringLiteral("large"));
            QDir().mkpath(dir[shape]);
            mkclass::Options options;
            options.students = students;
            mkclass::writeDemoClass(dir[shape], options);
        }
        growToLargeClass(dir[Large]);
    }

    // A copy of a class that a benchmark may write into.
    QString scratchCopy(int shape, const char* name) const {
        const QString to = tmp.filePath(QString::fromLatin1(name) + QString::number(shape));
        copyFolder(dir[shape], to);
        return to;
    }
};

const Classes* g_classes = nullptr;

void describe(benchmark::State& state) { state.SetLabel(state.range(0) == Demo ? "demo class" : "larger class"); }

// The board with its data modules, loaded.
struct LoadedBoard {
    TdmdunDataSets ds;
    TdmdunActivations act;
    std::unique_ptr<TfmdunCarCls> board;

    explicit LoadedBoard(const QString& dir) {
        ds.BindFiles(dir);
        ds.LoadClassSession();
        act.SetWorkFolder(dir);
        board = std::make_unique<TfmdunCarCls>(ds, act);
        board->CaricaDati();
    }
};

// --- The window ----------------------------------------------------------------------------

void BM_BoardLoad(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->dir[state.range(0)];
    int students = 0, columns = 0;
    for (auto _ : state) {
        LoadedBoard b(dir);
        const TvikStringGrid& grid = *b.board->frdunCarClsVot->grGrid;
        students = grid.RowCount() - grid.nRowIntest();
        columns = grid.ColCount() - grid.nColIntest();
    }
    state.counters["students"] = students;
    state.counters["grade_columns"] = columns;
    state.counters["ClsVot_rows"] = openFile(dir, "ClsVot.xml").recordCount();
}
BENCHMARK(BM_BoardLoad)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoardSaveGrades(benchmark::State& state) {
    describe(state);
    LoadedBoard b(g_classes->scratchCopy(int(state.range(0)), "save"));
    for (auto _ : state)
        b.board->frdunCarClsVot->SalvaFile();
}
BENCHMARK(BM_BoardSaveGrades)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Alunno successivo" on the single-student board opened from the side bar: the leaving check
// (nothing changed), the student's lists and every page built and filled again. After the
// last student it starts again from the first.
void BM_StudentBoardNext(benchmark::State& state) {
    describe(state);
    TdmdunDataSets ds;
    TdmdunActivations act;
    const QString dir = g_classes->dir[state.range(0)];
    ds.BindFiles(dir);
    ds.LoadClassSession();
    act.SetWorkFolder(dir);
    auto first = [&ds] { return ds.Students.record(1)->iSitId; };
    ds.AnaId = ds.Students.record(1)->iAnaId;
    ds.PstId = ds.Students.record(1)->iPstId;
    ds.SelectStudent(first());
    TfmdunCarSng window(ds, act);
    window.Imposta();
    for (auto _ : state) {
        if (window.aNextSit->isEnabled())
            window.Sposta(+1);
        else
            window.MostraAlunno(first());
    }
    state.counters["students"] = ds.Students.count() - 1;
}
BENCHMARK(BM_StudentBoardNext)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- What any load or save must at least do --------------------------------------------------

// What a change of student must at least do besides reading the page files: the student's
// captions and lists.
void BM_SelectStudent(benchmark::State& state) {
    describe(state);
    TdmdunDataSets ds;
    ds.BindFiles(g_classes->dir[state.range(0)]);
    ds.LoadClassSession();
    int i = 0;
    for (auto _ : state) {
        i = i % (ds.Students.count() - 1) + 1;
        ds.AnaId = ds.Students.record(i)->iAnaId;
        ds.PstId = ds.Students.record(i)->iPstId;
        ds.SelectStudent(ds.Students.record(i)->iSitId);
    }
}
BENCHMARK(BM_SelectStudent)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPageFiles(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->dir[state.range(0)];
    for (auto _ : state)
        for (const char* name : kPageFiles) {
            dpk::Table t;
            t.loadFromFile(filePath(dir, name));
            benchmark::DoNotOptimize(t.recordCount());
        }
}
BENCHMARK(BM_ReadPageFiles)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGradesFile(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->scratchCopy(int(state.range(0)), "write");
    dpk::Table grades;
    grades.loadFromFile(filePath(dir, "ClsVot.xml"));
    const QString target = filePath(dir, "ClsVot.xml");
    for (auto _ : state)
        grades.saveToFile(target);
}
BENCHMARK(BM_WriteGradesFile)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers yes to loading the taxonomies; any other message is shown on stderr.
int answerYes(const KrMessage& m) {
    if (!m.text.startsWith(QStringLiteral("Caricare la scheda delle tassonomie")))
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(m.text));
    return mrYes;
}

// The offscreen platform warns at every window shown; the rest goes through.
QtMessageHandler g_previousHandler = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(quietOffscreen);
    benchmark::Initialize(&argc, argv);
    KrSetMessageResponder(answerYes);
    const Classes classes;
    g_classes = &classes;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
