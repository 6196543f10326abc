// tav's data on the largest class mkclass writes: lup's extraction with the writing of both
// files, and what opening the general board computes (reading "generale.cds", the board and
// its print table). Beside them, in the same run, reading the grades file alone, which any
// extraction must at least do.
//
//   build/dev/bench/bench_tav
#include "tav/core/generalboard.h"
#include "tav/core/tavfiles.h"
#include "tools/lup/lupextract.h"
#include "tools/mkclass/democlass.h"

#include "platform/datapacket/table.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString& classFolder() {
    static QTemporaryDir dir;
    static const bool written = [] {
        mkclass::Options options;
        options.students = 35;
        mkclass::writeDemoClass(dir.path(), options);
        lup::TavData data = lup::extractTavData(dir.path());
        lup::writeTavData(dir.path(), data);
        return true;
    }();
    static const QString path = written ? dir.path() : QString();
    return path;
}

void BM_ReadGradesFile(benchmark::State& state) {
    for (auto _ : state) {
        dpk::Table t;
        t.loadFromFile(classFolder() + QStringLiteral("/ClsVot.xml"));
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_ReadGradesFile)->Unit(benchmark::kMillisecond);

void BM_LupExtractAndWrite(benchmark::State& state) {
    for (auto _ : state) {
        lup::TavData data = lup::extractTavData(classFolder());
        lup::writeTavData(classFolder(), data);
    }
}
BENCHMARK(BM_LupExtractAndWrite)->Unit(benchmark::kMillisecond);

void BM_OpenGeneralBoard(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<tav::GeneralRow> rows =
            tav::readGeneral(tav::dataFilePath(classFolder(), tav::generalFileName()));
        const tav::GeneralBoard board = tav::buildGeneralBoard(rows, tav::ScoreBasis::Assigned);
        dpk::Table print = tav::boardTable(board);
        benchmark::DoNotOptimize(print.recordCount());
    }
}
BENCHMARK(BM_OpenGeneralBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
