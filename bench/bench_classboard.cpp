// The class board ("Caricamento per classe") on the demo class and on a larger one: the whole
// load sequence of the window (class session, then every page), the saving of the grades page,
// and "Alunno successivo" on the single-student board. Beside them, in the same run, what any
// load or save must at least do: reading the five page files into tables, writing the grades
// file once, and selecting a student in the class data. Offscreen, in real time.
//
//   build/dev/bench/bench_classboard
//
// The larger class is the demo class of 35 students (the most mkclass writes) grown to 40:
// every subject of the session in the study plan with three grade components (written, oral,
// practical where it had fewer), every student taking every subject, and nine grade cells in
// ten that were empty given a grade and a proposal.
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

enum Shape { Demo, Large };

constexpr int kLargeStudents = 40;
constexpr int kGradeComponents = 3;
constexpr int kWrittenOralPractical[] = {1, 2, 3}; // iCmpScaId of "Scritto", "Orale", "Pratico"
const char* const kPageFiles[] = {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml"};

QString filePath(const QString& dir, const char* name) {
    return classdata::workFilePath(dir, QString::fromLatin1(name));
}

dpk::Table openFile(const QString& dir, const char* name) {
    dpk::Table t;
    t.open(filePath(dir, name));
    return t;
}

void saveFile(dpk::Table& t) {
    t.mergeChangeLog();
    t.saveToFile(t.fileName());
}

int intOf(const dpk::Table& t, const char16_t* field) { return int(t.field(QStringView(field)).asInt()); }

using Changes = std::vector<std::pair<const char*, QVariant>>;

// Appends to `to` the current row of `from` (fields matched by name), with `changes` on top.
void appendCopy(dpk::Table& to, const dpk::Table& from, const Changes& changes) {
    QVariantList values;
    for (const dpk::FieldDef& f : to.fields()) {
        const int i = from.fieldIndex(f.name);
        values << (i >= 0 ? from.field(i).variant() : QVariant());
    }
    to.append();
    for (int i = 0; i < int(values.size()); ++i)
        to.field(i).setVariant(values[i]);
    for (const auto& [name, value] : changes)
        to.field(QString::fromLatin1(name)).setVariant(value);
    to.post();
}

// A proposal level and the grade level it stands for.
struct LevelPair {
    QVariant proposalId, proposalShort, proposalLong, proposalValue;
    QVariant gradeId, gradeShort, gradeLong, gradeValue;
    QVariant sufficient, inAverage;
};

std::map<int, std::vector<LevelPair>> levelsByComponent(const QString& dir) {
    dpk::Table proposals = openFile(dir, "LivVtp.xml");
    const dpk::Table grades = openFile(dir, "LivVot_Tas.xml");
    std::map<int, std::vector<LevelPair>> out;
    for (proposals.first(); !proposals.eof(); proposals.next()) {
        auto v = [&](const char16_t* field) { return proposals.field(QStringView(field)).variant(); };
        const QVariant gradeValue = grades.lookup(QStringLiteral("iCmpScaId;iValId"),
                                                  {v(u"iCmpScaId"), v(u"iScaLivId")}, QStringLiteral("iValDato"));
        out[intOf(proposals, u"iCmpScaId")].push_back({v(u"iValId"), v(u"sValSDesc"), v(u"sValLDesc"), v(u"iValDato"),
                                                       v(u"iScaLivId"), v(u"sLivSDesc"), v(u"sLivLDesc"), gradeValue,
                                                       v(u"bValSuff"), v(u"bValInMed")});
    }
    return out;
}

void growToLargeClass(const QString& dir) {
    const int session = mkclass::classSessionId(mkclass::Session::Finale);
    auto inSession = [session](const dpk::Table& t) { return intOf(t, u"iClsSesId") == session; };

    // Students 36…40: copies of 9…13 with ids of their own.
    dpk::Table students = openFile(dir, "ClsAlu.xml");
    for (int reg = students.recordCount() + 1; reg <= kLargeStudents; ++reg) {
        students.locate(QStringLiteral("iSitPosReg"), reg - mkclass::kMaxStudents + 8);
        appendCopy(
            students, students,
            {{"iSitPosReg", reg}, {"iSitId", mkclass::studentSitId(reg)}, {"iAnaId", mkclass::studentAnaId(reg)}});
    }
    saveFile(students);

    // Every subject of the session in the study plan, with three grade components.
    dpk::Table subjects = openFile(dir, "ClsMat.xml");
    const char* const componentFields[] = {"iCmpScaId", "iScaId",    "iCmpScaTass", "iCmpScaInMedia",
                                           "sCmpLDesc", "sCmpSDesc", "sScaDesc",    "iCmpScaOrdine"};
    std::map<int, Changes> componentRow;          // iCmpScaId → its fields in a subject row
    std::map<int, std::set<int>> gradeComponents; // iClsSesMatId → its grade components
    std::map<int, dpk::Bookmark> gradeRow;        // iClsSesMatId → one of its grade rows
    for (subjects.first(); !subjects.eof(); subjects.next()) {
        Changes& fields = componentRow[intOf(subjects, u"iCmpScaId")];
        if (fields.empty())
            for (const char* f : componentFields)
                fields.emplace_back(f, subjects.field(QString::fromLatin1(f)).variant());
        if (!inSession(subjects))
            continue;
        if (subjects.field(u"iMatRmaPstOrdine").isNull()) { // after every subject of the plan
            subjects.edit();
            subjects.field(u"iMatRmaPstOrdine").setInt(99);
            subjects.post();
        }
        if (intOf(subjects, u"iCmpScaTass") == 0) {
            gradeComponents[intOf(subjects, u"iClsSesMatId")].insert(intOf(subjects, u"iCmpScaId"));
            gradeRow[intOf(subjects, u"iClsSesMatId")] = subjects.bookmark();
        }
    }
    for (auto& [subject, components] : gradeComponents)
        for (int cmp : kWrittenOralPractical)
            if (int(components.size()) < kGradeComponents && components.insert(cmp).second) {
                subjects.gotoBookmark(gradeRow[subject]);
                appendCopy(subjects, subjects, componentRow[cmp]);
            }
    saveFile(subjects);

    // Every student takes every subject of the session.
    dpk::Table plan = openFile(dir, "AluMat.xml");
    for (plan.first(); !plan.eof();) {
        if (inSession(plan))
            plan.remove(); // the next row becomes current
        else
            plan.next();
    }
    for (students.first(); !students.eof(); students.next())
        for (subjects.first(); !subjects.eof(); subjects.next())
            if (inSession(subjects))
                appendCopy(plan, subjects,
                           {{"iSitId", intOf(students, u"iSitId")},
                            {"iAnaId", intOf(students, u"iAnaId")},
                            {"iAnsId", mkclass::kAnsId}});
    saveFile(plan);

    // A grade and a proposal in nine empty grade cells in ten.
    dpk::Table grades = openFile(dir, "ClsVot.xml");
    dpk::Table proposals = openFile(dir, "ClsVtp.xml");
    std::set<std::tuple<int, int, int>> stored;
    int pk = 0;
    for (grades.first(); !grades.eof(); grades.next()) {
        stored.insert({intOf(grades, u"iSitId"), intOf(grades, u"iClsSesMatId"), intOf(grades, u"iCmpScaId")});
        pk = std::max(pk, intOf(grades, u"iPKId"));
    }
    const auto levels = levelsByComponent(dir);
    int cell = 0;
    for (plan.first(); !plan.eof(); plan.next()) {
        const int sit = intOf(plan, u"iSitId"), mat = intOf(plan, u"iClsSesMatId"), cmp = intOf(plan, u"iCmpScaId");
        if (!inSession(plan) || intOf(plan, u"iCmpScaTass") != 0 || stored.count({sit, mat, cmp}) || ++cell % 10 == 0)
            continue;
        const std::vector<LevelPair>& scale = levels.at(cmp);
        const LevelPair& l = scale[std::size_t(cell * 7) % scale.size()];
        ++pk;
        // The row of the cell in the grades or proposals file, with the given level.
        auto row = [&](Changes level) {
            level.insert(level.end(), {{"iSitId", sit},
                                       {"iPKId", pk},
                                       {"iClsSesMatId", mat},
                                       {"iCmpScaId", cmp},
                                       {"bValSuff", l.sufficient},
                                       {"bValInMed", l.inAverage}});
            return level;
        };
        grades.last();
        appendCopy(grades, grades,
                   row({{"iValId", l.gradeId},
                        {"sValSDesc", l.gradeShort},
                        {"sValLDesc", l.gradeLong},
                        {"iValDato", l.gradeValue}}));
        proposals.last();
        appendCopy(proposals, proposals,
                   row({{"iValId", l.proposalId},
                        {"sValSDesc", l.proposalShort},
                        {"sValLDesc", l.proposalLong},
                        {"iValDato", l.proposalValue}}));
    }
    saveFile(grades);
    saveFile(proposals);
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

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
