// The survey ("Ricognizione") on the demo class and on the larger one of 40 students: the
// build alone, and the build with the writing of its two files. Beside them, in the same run,
// what any build must at least do: reading its source files into tables.
//
//   build/dev/bench/bench_survey
#include "gev/classdata/workfolder.h"
#include "gev/survey/survey.h"
#include "platform/datapacket/table.h"
#include "tools/mkclass/democlass.h"

#include "largeclass.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

enum Shape { Demo, Large };

// Every file a build of the demo class reads.
const char* const kSources[] = {"ClsSes.xml", "ClsAlu.xml", "ClsMat.xml",    "AluMat.xml",
                                "ClsVtp.xml", "ClsVot.xml", "ClsFin.xml",    "Esi_Esito.xml",
                                "Rec.xml",    "ClsCre.xml", "Bnd_Bande.xml", "ClsAss.xml",
                                "ClsDeb.xml", "ClsGdz.xml", "MatRmaPst.xml", "CmpSca.xml"};

struct Classes {
    QTemporaryDir tmp;
    QString dir[2];
    Classes() {
        dir[Demo] = tmp.filePath(QStringLiteral("demo"));
        dir[Large] = tmp.filePath(QStringLiteral("large"));
        QDir().mkpath(dir[Demo]);
        QDir().mkpath(dir[Large]);
        mkclass::writeDemoClass(dir[Demo], mkclass::Options{});
        benchclass::writeLargeClass(dir[Large]);
    }
};

const Classes* g_classes = nullptr;

void describe(benchmark::State& state) { state.SetLabel(state.range(0) == Demo ? "demo class" : "larger class"); }

const int kSummer = mkclass::kPhaseSummer;

void BM_SurveyBuild(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->dir[state.range(0)];
    int students = 0, findings = 0;
    for (auto _ : state) {
        const survey::Result r = survey::Build(dir, kSummer);
        students = r.survey.recordCount();
        findings = r.findings.recordCount();
    }
    state.counters["students"] = students;
    state.counters["findings"] = findings;
}
BENCHMARK(BM_SurveyBuild)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurveyBuildAndStore(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->dir[state.range(0)];
    for (auto _ : state)
        survey::Store(dir, survey::Build(dir, kSummer));
}
BENCHMARK(BM_SurveyBuildAndStore)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- What any build must at least do ----------------------------------------------------------

void BM_ReadSurveySources(benchmark::State& state) {
    describe(state);
    const QString dir = g_classes->dir[state.range(0)];
    for (auto _ : state)
        for (const char* name : kSources) {
            dpk::Table t;
            t.loadFromFile(classdata::workFilePath(dir, QString::fromLatin1(name)));
            benchmark::DoNotOptimize(t.recordCount());
        }
}
BENCHMARK(BM_ReadSurveySources)->Arg(Demo)->Arg(Large)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Classes classes;
    g_classes = &classes;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
