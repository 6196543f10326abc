// A 40-student class board: students × 15 subjects × 3 components, one page of grade
// details per student, then the students × subjects cross table; laid out, then laid out
// and written to PDF. The PDF's size is reported as a counter.
#include "platform/datapacket/table.h"
#include "platform/report/engine.h"
#include "platform/report/painter.h"
#include "platform/report/templatereader.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lays out one section per student, each starting on a new page. Inside it, that student's ClsVot
// rows are selected by matching iSitId, under a header that repeats across pages and with an
// average footer. Grades below 6 get a fill colour. A final new page holds the students × subjects
// cross table. Inside attributes, "&lt;" is the XML escape for "<".
const char* kTemplate = R"(<report title="Tabellone">
  <page size="A4" left="15" right="15" top="12" bottom="12"/>
  <dataset name="ClsAlu"/><dataset name="ClsVot"/>
  <page-header height="8"><text width="120" height="5" size="8">Tabellone della classe</text>
    <text x="120" width="60" height="5" size="8" align="right">[DATE] [TIME]</text></page-header>
  <page-footer height="6"><text width="180" height="5" size="8" align="center">Pagina [PAGE] di [TOTALPAGES]</text></page-footer>
  <data dataset="ClsAlu">
    <band height="8" start-new-page="true"><text width="180" height="7" size="12" bold="true">[ClsAlu.iSitPosReg]. [ClsAlu.sAnaCognome] [ClsAlu.sAnaNome]</text></band>
    <data dataset="ClsVot" where="ClsVot.iSitId = ClsAlu.iSitId">
      <header height="6" repeat="true"><text width="80" height="5" bold="true">Materia</text><text x="80" width="50" height="5" bold="true">Componente</text><text x="130" width="20" height="5" bold="true" align="right">Voto</text></header>
      <band height="5"><text width="80" height="5">[ClsVot.sMat]</text><text x="80" width="50" height="5">[ClsVot.sCmp]</text>
        <text x="130" width="20" height="5" align="right" fill="[IF(ClsVot.iValDato &lt; 6, '#f4cccc', '')]">[ClsVot.sValSDesc]</text></band>
      <footer height="6"><text x="80" width="50" height="5" italic="true">Media</text><text x="130" width="20" height="5" align="right">[FORMATNUM(AVG(ClsVot.iValDato), 2)]</text></footer>
    </data>
  </data>
  <band height="10" start-new-page="true"><text width="180" height="8" size="12" bold="true">Quadro</text></band>
  <crosstab dataset="ClsVot" row="ClsVot.iSitId" row-title="ClsVot.sAlunno" column="ClsVot.iMatId" column-title="ClsVot.sMat"
            value="ClsVot.sValSDesc" row-header-width="40" column-width="14" row-height="5"/>
</report>)";

// The fixture owns both tables. The data binding holds wrappers that point at them. Members are
// destroyed in reverse order, so `data`, and the wrappers with it, go before the tables.
struct Fixture {
    std::unique_ptr<dpk::Table> alunni, voti;
    std::unique_ptr<rpt::Template> tmpl;
    rpt::DataBinding data;

    Fixture() {
        using dpk::FieldDef;
        using dpk::FieldType;
        // Builds one field definition. Width defaults to 0 and is given only for string fields.
        auto field = [](const char* name, FieldType type, int width = 0) {
            FieldDef d;
            d.name = QString::fromLatin1(name);
            d.type = type;
            d.width = width;
            return d;
        };
        alunni = std::make_unique<dpk::Table>(std::vector<FieldDef>{
            field("iSitId", FieldType::I4), field("iSitPosReg", FieldType::I4),
            field("sAnaCognome", FieldType::String, 50), field("sAnaNome", FieldType::String, 50)});
        voti = std::make_unique<dpk::Table>(std::vector<FieldDef>{
            field("iSitId", FieldType::I4), field("sAlunno", FieldType::String, 50), field("iMatId", FieldType::I4),
            field("sMat", FieldType::String, 100), field("sCmp", FieldType::String, 50),
            field("sValSDesc", FieldType::String, 50), field("iValDato", FieldType::I4)});
        const char* cmps[] = {"Scritto", "Orale", "Pratico"};
        // Produces 40 student rows and 40 × 15 × 3 = 1800 grade rows. Each grade is 3 + (s*7 + m*3
        // + c) % 8, so it ranges from 3 to 10. For example, s=1, m=2, c=0 gives 3 + 13 % 8 = 8.
        for (int s = 0; s < 40; ++s) {
            alunni->append();
            alunni->field(0).setInt(1000 + s);
            alunni->field(1).setInt(s + 1);
            alunni->field(2).setString(QStringLiteral("Cognome%1").arg(s + 1));
            alunni->field(3).setString(QStringLiteral("Nome%1").arg(s + 1));
            alunni->post();
            for (int m = 0; m < 15; ++m) {
                for (int c = 0; c < 3; ++c) {
                    const int grade = 3 + (s * 7 + m * 3 + c) % 8;
                    voti->append();
                    // Uses the same iSitId as the student row, which is what the template's where
                    // clause matches on.
                    voti->field(0).setInt(1000 + s);
                    voti->field(1).setString(QStringLiteral("Cognome%1").arg(s + 1));
                    voti->field(2).setInt(m + 1);
                    voti->field(3).setString(QStringLiteral("Materia numero %1").arg(m + 1));
                    voti->field(4).setString(QString::fromLatin1(cmps[c]));
                    voti->field(5).setString(QString::number(grade));
                    voti->field(6).setInt(grade);
                    voti->post();
                }
            }
        }
        data.addOwned(QStringLiteral("ClsAlu"), std::make_unique<rpt::TableDataSet>(alunni.get()));
        data.addOwned(QStringLiteral("ClsVot"), std::make_unique<rpt::TableDataSet>(voti.get()));
        // The template is parsed once here. Each benchmark then only lays it out.
        tmpl = rpt::parseTemplate(QByteArray(kTemplate), QStringLiteral("tabellone.frf"));
    }
};

// The function-local static builds the fixture on the first call. The layout and PDF benchmarks
// share it, and GridFixture reuses its student table.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ClassBoardLayout(benchmark::State& state) {
    Fixture& f = fixture();
    size_t pages = 0;
    for (auto _ : state) {
        rpt::Document doc = rpt::render(*f.tmpl, f.data);
        pages = doc.pages.size();
        benchmark::DoNotOptimize(doc);
    }
    // The page count reported is the one from the last iteration.
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_ClassBoardLayout)->Unit(benchmark::kMillisecond);

// Lays `tmpl` out and writes it to a PDF file on every iteration.
template <typename Data> void renderToPdf(benchmark::State& state, const rpt::Template& tmpl, Data& data) {
    // The temporary folder lives for the whole function, so the PDF still exists when its size is
    // read after the loop. Every iteration overwrites the same file, so pdf_kB is the last
    // iteration's output.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stampa.pdf"));
    size_t pages = 0;
    for (auto _ : state) {
        rpt::Document doc = rpt::render(tmpl, data);
        rpt::writePdf(doc, file);
        pages = doc.pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["pdf_kB"] = double(QFileInfo(file).size()) / 1024.0;
}

void BM_ClassBoardLayoutAndPdf(benchmark::State& state) {
    Fixture& f = fixture();
    renderToPdf(state, *f.tmpl, f.data);
}
BENCHMARK(BM_ClassBoardLayoutAndPdf)->Unit(benchmark::kMillisecond);

// Reference in the same run: reading the template alone.
void BM_TemplateParse(benchmark::State& state) {
    // Only parsing is timed here: no data is bound and nothing is laid out.
    const QByteArray xml(kTemplate);
    for (auto _ : state)
        benchmark::DoNotOptimize(rpt::parseTemplate(xml, QStringLiteral("tabellone.frf")));
}
BENCHMARK(BM_TemplateParse)->Unit(benchmark::kMicrosecond);

// The same board as a grid, as the class board prints it: the 40 students down, the 15
// subjects × 3 components across (A3 landscape, sliced over pages), to PDF.
const char* kGridTemplate = R"(<report title="Tabellone">
  <page size="A3" orientation="landscape" left="10" right="10" top="10" bottom="10"/>
  <dataset name="ClsAlu"/><dataset name="Voci"/>
  <page-footer height="6"><text width="400" height="5" size="8" align="center">Pagina [PAGE] di [TOTALPAGES]</text></page-footer>
  <grid rows="ClsAlu" columns="Voci" group="Voci.iMatId" group-title="Voci.sMat" row-height="5" header-height="5" group-height="8">
    <lead width="45" title="Alunno">[ClsAlu.sAnaCognome] [ClsAlu.sAnaNome]</lead>
    <column width="9" title="[Voci.sCmp]" align="center" fill="[IF(VOTO(ClsAlu.iSitId, Voci.iMatId, Voci.iCmp) &lt; 6, '#f4cccc', '')]"
            bold="VOTO(ClsAlu.iSitId, Voci.iMatId, Voci.iCmp) &lt; 5">[VOTO(ClsAlu.iSitId, Voci.iMatId, Voci.iCmp)]</column>
    <trail width="14" title="Esito">ammesso</trail>
  </grid>
</report>)";

// Builds a grid layout: the columns come from `voci` (15 subjects × 3 components = 45 rows), and
// each cell value comes from the VOTO function looking up a hash of grades.
struct GridFixture {
    std::unique_ptr<dpk::Table> voci;
    std::unique_ptr<rpt::Template> tmpl;
    rpt::DataBinding data;
    QHash<qint64, int> grades;

    GridFixture() {
        Fixture& f = fixture();
        using dpk::FieldDef;
        using dpk::FieldType;
        auto field = [](const char* name, FieldType type, int width = 0) {
            FieldDef d;
            d.name = QString::fromLatin1(name);
            d.type = type;
            d.width = width;
            return d;
        };
        voci = std::make_unique<dpk::Table>(
            std::vector<FieldDef>{field("iMatId", FieldType::I4), field("sMat", FieldType::String, 100),
                                  field("iCmp", FieldType::I4), field("sCmp", FieldType::String, 10)});
        const char* cmps[] = {"S", "O", "P"};
        for (int m = 0; m < 15; ++m)
            for (int c = 0; c < 3; ++c) {
                voci->append();
                voci->field(0).setInt(m + 1);
                voci->field(1).setString(QStringLiteral("Materia %1").arg(m + 1));
                voci->field(2).setInt(c);
                voci->field(3).setString(QString::fromLatin1(cmps[c]));
                voci->post();
            }
        // The hash key is (iSitId × 100 + subject) × 10 + component. For student 1000, subject 3
        // and component 2 this gives (100003) × 10 + 2 = 1000032. Keys stay distinct while
        // subjects stay below 100 and components below 10. The grade formula matches the one in
        // Fixture.
        for (int s = 0; s < 40; ++s)
            for (int m = 0; m < 15; ++m)
                for (int c = 0; c < 3; ++c)
                    grades.insert((qint64(1000 + s) * 100 + (m + 1)) * 10 + c, 3 + (s * 7 + m * 3 + c) % 8);
        // ClsAlu here wraps the same student table that Fixture owns, through a new wrapper that
        // belongs to this binding.
        data.addOwned(QStringLiteral("ClsAlu"), std::make_unique<rpt::TableDataSet>(f.alunni.get()));
        data.addOwned(QStringLiteral("Voci"), std::make_unique<rpt::TableDataSet>(voci.get()));
        // The lambda captures `this`, so it relies on the GridFixture staying at one address; the
        // static in BM_ClassBoardGridPdf provides that. A key with no grade returns an empty
        // Value.
        data.functions.add({QStringLiteral("VOTO"), QString(), QString(), 3, 3, [this](const QList<rpt::Value>& a) {
                                // Rebuilds the key with the same formula used when the hash was
                                // filled.
                                const qint64 key = (qint64(a[0].toNumber()) * 100 + qint64(a[1].toNumber())) * 10 +
                                                   qint64(a[2].toNumber());
                                const auto it = grades.constFind(key);
                                return it == grades.cend() ? rpt::Value() : rpt::Value(*it);
                            }});
        // The function table is passed to the parser so that the VOTO calls in the template's
        // expressions can be resolved.
        tmpl = rpt::parseTemplate(QByteArray(kGridTemplate), QStringLiteral("tabellone.frf"), &data.functions);
    }
};

void BM_ClassBoardGridPdf(benchmark::State& state) {
    // Built on the first run of this benchmark only. Building it also triggers the shared Fixture
    // if no earlier benchmark has.
    static GridFixture g;
    renderToPdf(state, *g.tmpl, g.data);
}
BENCHMARK(BM_ClassBoardGridPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the run needs no
    // display. The GUI application object exists before any layout or PDF output.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
