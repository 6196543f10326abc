// The data-packet table against a raw pugixml parse of the same bytes, in one run.
//
//   build/dev/bench/bench_datapacket
//
// The packet (about 200,000 rows of 15 mixed fields, written by the benchmark itself) is
// loaded by the table and parsed by pugixml alone; the counters give the table's memory
// after loading and the peak while loading, both against the file's size, and the rows a
// two-field filter goes through per second.
#include "platform/datapacket/table.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Sets the size of the generated packet. The filter and sort benchmarks count this many items per
// iteration, and the reference loop sizes its arrays from it.
constexpr int kRows = 200'000;

// Builds a table of `rows` records over 15 fields of mixed types, using a fixed-seed generator so
// every run produces the same bytes. Field 0 gives 40 consecutive rows the same value: row 85 gets
// 100000 + 85 / 40 = 100002. Field 1 numbers the rows from 1. The change log is merged once, after
// the last post, not once per record.
dpk::Table makeGrades(int rows) {
    using namespace dpk;
    FieldDef memo = memoField(QStringLiteral("bNota"));
    Table t({intField(QStringLiteral("iSitId")), intField(QStringLiteral("iPKId")), intField(QStringLiteral("iValId")),
             stringField(QStringLiteral("sValSDesc"), 50), stringField(QStringLiteral("sValLDesc"), 100),
             boolField(QStringLiteral("bValSuff")), floatField(QStringLiteral("iValDato")),
             intField(QStringLiteral("iClsId")), intField(QStringLiteral("iClsSesMatId")),
             intField(QStringLiteral("iCmpScaId")), floatField(QStringLiteral("fMedia")),
             dateTimeField(QStringLiteral("dInsert")), dateField(QStringLiteral("dStart")),
             stringField(QStringLiteral("sDocNome"), 121), memo});
    static const char* shortDesc[] = {"4", "5", "5½", "6-", "6", "6½", "7-", "7", "7½", "8", "9", "10"};
    static const char* longDesc[] = {"quattro",    "cinque", "cinque e mezzo", "sei meno", "sei",  "sei e mezzo",
                                     "sette meno", "sette",  "sette e mezzo",  "otto",     "nove", "dieci"};
    static const char* teachers[] = {"Bianchi Maria Grazia", "Colombo Stefano", "De Luca Anna", "Ferrari Giovanni",
                                     "Martini Elisabetta"};
    std::mt19937 rng(42);
    for (int i = 0; i < rows; ++i) {
        // One draw of `level` picks the same entry from both description arrays and sets the
        // related fields. For example, level 5 gives iValId 205, bValSuff true (5 >= 4) and
        // iValDato 4 + 5 × 0.5 = 6.5.
        const int level = int(rng() % 12);
        t.append();
        t.field(0).setInt(100000 + i / 40);
        t.field(1).setInt(i + 1);
        t.field(2).setInt(200 + level);
        t.field(3).setString(QString::fromUtf8(shortDesc[level]));
        t.field(4).setString(QString::fromUtf8(longDesc[level]));
        t.field(5).setBool(level >= 4);
        t.field(6).setFloat(4 + level * 0.5);
        t.field(7).setInt(500 + int(rng() % 8));
        t.field(8).setInt(9000 + int(rng() % 15));
        t.field(9).setInt(int(rng() % 6));
        t.field(10).setFloat(double(rng() % 1000) / 100.0);
        t.field(11).setDateTime(QDateTime(QDate(2024, 6, 1 + int(rng() % 20)),
                                          QTime(8 + int(rng() % 10), int(rng() % 60), int(rng() % 60))));
        t.field(12).setDate(QDate(2023, 9, 1));
        t.field(13).setString(QString::fromUtf8(teachers[rng() % 5]));
        // Only about one row in ten gets memo text, and that text contains a CR LF pair. The memo
        // field is left unset on the other rows.
        if (rng() % 10 == 0)
            t.field(14).setString(QStringLiteral("Recupero in itinere\r\ncon verifica scritta"));
        t.post();
    }
    t.mergeChangeLog();
    return t;
}

// The packet is built and serialized on the first call only. The function-local static keeps the
// bytes for the rest of the run, so generating them never falls inside a timed loop.
const QByteArray& packetXml() {
    static const QByteArray bytes = makeGrades(kRows).saveToBytes(dpk::FileForm::Xml);
    return bytes;
}

// The binary form is made by loading the XML bytes into a table and saving that table as binary.
// Both forms therefore carry the records as read back from XML.
const QByteArray& packetBinary() {
    static const QByteArray bytes = [] {
        dpk::Table t;
        t.loadFromBytes(packetXml());
        return t.saveToBytes(dpk::FileForm::Binary);
    }();
    return bytes;
}

// Returns the heap bytes in use as glibc reports them. uordblks counts space allocated from the
// arenas, and hblkhd counts space held in mmap'd blocks.
std::size_t heapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Returns the number after the first /proc/self/status line that starts with `key`, or 0 if no
// line matches. For "VmRSS:   123456 kB" it returns 123456: std::stol skips the leading blanks and
// stops at the space before "kB".
long residentKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// The highest resident size while loading, less the resident size before, measured in a
// child process so that earlier work does not hide the peak.
double peakWhileLoadingBytes(const QByteArray& bytes) {
    // The pipe carries one double from the child to the parent. If the pipe cannot be created, -1
    // is returned and the caller divides it like any measurement.
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Touch the input so its pages are the child's own before measuring.
        volatile char sink = 0;
        // One byte is read every 4096 bytes, so each page of the input is resident before the
        // baseline is taken and is not charged to the load. The volatile sink keeps these reads
        // from being dropped.
        for (qsizetype i = 0; i < bytes.size(); i += 4096)
            sink = sink + bytes[i];
        const long before = residentKb("VmRSS:");
        {
            // The table is destroyed at the end of this block, before VmHWM is read. The
            // high-water mark still holds the peak reached during the load.
            dpk::Table t;
            t.loadFromBytes(bytes);
        }
        const long peak = residentKb("VmHWM:");
        // Converts kB to bytes. A peak of 300000 kB over a baseline of 100000 kB gives
        // 204,800,000.
        const double delta = double(peak - before) * 1024.0;
        // _exit ends the child without running the atexit handlers or static destructors it
        // inherited at fork.
        if (write(fds[1], &delta, sizeof delta) != sizeof delta)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double delta = -1;
    // A short read leaves the result at -1. This includes a child that exits before writing.
    if (read(fds[0], &delta, sizeof delta) != sizeof delta)
        delta = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return delta;
}

// Parses the same bytes with pugixml without building any table, as the reference for
// BM_TableLoadXml.
void BM_PugixmlParseOnly(benchmark::State& state) {
    const QByteArray& bytes = packetXml();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), std::size_t(bytes.size())));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_TableLoadXml(benchmark::State& state) {
    const QByteArray& bytes = packetXml();
    for (auto _ : state) {
        dpk::Table t;
        t.loadFromBytes(bytes);
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // These memory readings are taken after the timed loop. table_per_file is the heap growth
    // while one loaded table is alive, divided by the file size. For example, a 30 MB file and 60
    // MB of extra heap give 2.0.
    malloc_trim(0);
    const std::size_t before = heapInUse();
    {
        dpk::Table t;
        t.loadFromBytes(bytes);
        malloc_trim(0);
        const double table = double(heapInUse() - before);
        state.counters["table_per_file"] = table / double(bytes.size());
    }
    // A failed measurement (-1) shows up as a negative ratio.
    state.counters["peak_per_file"] = peakWhileLoadingBytes(bytes) / double(bytes.size());
}
BENCHMARK(BM_TableLoadXml)->Unit(benchmark::kMillisecond);

void BM_TableLoadBinary(benchmark::State& state) {
    const QByteArray& bytes = packetBinary();
    for (auto _ : state) {
        dpk::Table t;
        t.loadFromBytes(bytes);
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // file_MB here is the size of the binary form, to compare with the XML size reported by the
    // pugixml benchmark.
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_TableLoadBinary)->Unit(benchmark::kMillisecond);

void BM_TableSaveXml(benchmark::State& state) {
    dpk::Table t;
    t.loadFromBytes(packetXml());
    for (auto _ : state)
        benchmark::DoNotOptimize(t.saveToBytes(dpk::FileForm::Xml));
    // Throughput is counted in the size of the XML packet the table was loaded from.
    state.SetBytesProcessed(state.iterations() * packetXml().size());
}
BENCHMARK(BM_TableSaveXml)->Unit(benchmark::kMillisecond);

void BM_FilterTwoFieldAnd(benchmark::State& state) {
    dpk::Table t;
    t.loadFromBytes(packetXml());
    // The filter is set once. Each iteration switches it on, counts the visible rows and switches
    // it off again. iClsId is 503 in about 1 of 8 rows and iCmpScaId > 2 in 3 of 6, so about
    // 200,000 / 16 = 12,500 rows stay visible.
    t.setFilter(QStringLiteral("iClsId = 503 AND iCmpScaId > 2"));
    int visible = 0;
    for (auto _ : state) {
        t.setFiltered(true);
        visible = t.recordCount();
        t.setFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["visible"] = visible;
}
BENCHMARK(BM_FilterTwoFieldAnd)->Unit(benchmark::kMillisecond);

// The reference for the filter: the same two comparisons over plain arrays.
void BM_FilterReferenceLoop(benchmark::State& state) {
    std::vector<std::int64_t> cls(kRows), cmp(kRows);
    std::mt19937 rng(7);
    for (int i = 0; i < kRows; ++i) {
        cls[std::size_t(i)] = 500 + int(rng() % 8);
        cmp[std::size_t(i)] = int(rng() % 6);
    }
    for (auto _ : state) {
        // The output vector is reserved inside the loop, so every iteration pays for its result
        // buffer.
        std::vector<std::uint32_t> out;
        out.reserve(kRows);
        for (std::uint32_t i = 0; i < std::uint32_t(kRows); ++i)
            if (cls[i] == 503 && cmp[i] > 2)
                out.push_back(i);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilterReferenceLoop)->Unit(benchmark::kMillisecond);

void BM_SortTwoFields(benchmark::State& state) {
    dpk::Table t;
    t.loadFromBytes(packetXml());
    for (auto _ : state) {
        // Each iteration builds the two-field ordering and then clears it, so both steps are
        // timed. The field names are separated by a semicolon.
        t.setIndexFieldNames(QStringLiteral("iClsSesMatId;sValLDesc"));
        benchmark::DoNotOptimize(t.recordCount());
        t.setIndexFieldNames(QString());
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortTwoFields)->Unit(benchmark::kMillisecond);

} // namespace

// main comes from the benchmark library. No Qt application object is created, because only the
// table and pugixml run here.
BENCHMARK_MAIN();
