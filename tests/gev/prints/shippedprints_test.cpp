// Every template of the shipped catalogue renders over the demo class through gev's report
// data module: years 4 and 5, the first-term and the final meeting, with the minutes files
// written as the minutes window saves them. The class board and the report card are checked
// cell by cell and page by page.
#include "KrTestSupport.h"

#include "gev/prints/dmgevReport.h"
#include "tools/mkclass/democlass.h"

#include "platform/datapacket/table.h"
#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/templatereader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

// One instance's parameter: the course year and session passed to mkclass for the demo class, and
// the suffix that names the instance.
struct Meeting {
    int year;
    mkclass::Session session;
    const char* name;
};

// Every year is paired with both sessions. INSTANTIATE_TEST_SUITE_P makes each entry a separate
// run of the whole fixture, with its own temporary class folder.
const Meeting kMeetings[] = {{4, mkclass::Session::Intermedia, "anno4_intermedio"},
                             {4, mkclass::Session::Finale, "anno4_finale"},
                             {5, mkclass::Session::Intermedia, "anno5_intermedio"},
                             {5, mkclass::Session::Finale, "anno5_finale"}};

// The process's exit is waited on for at most 120000 ms. A timeout or a non-zero exit code records
// a non-fatal failure that quotes the tool and its stderr, but stdout is returned in every case.
// Keeping the channels separate stops stderr from mixing into the output that callers split into
// lines.
QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << tool.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// MS_PRINT_SOURCE_DIR is pasted next to a literal, so it must itself be a string literal. The
// result is the directory, a slash, then the name.
QString sourceFile(const QString& name) { return QStringLiteral(MS_PRINT_SOURCE_DIR "/") + name; }

// Every text of the document, one box a line.
QString allText(const rpt::Document& doc) {
    // Boxes are visited page by page in box order, and only Text boxes count. Because boxes are
    // separated by newlines, a contains() check on a phrase without a newline can only match
    // inside one box.
    QStringList out;
    for (const rpt::Page& p : doc.pages)
        for (const rpt::Box& b : p.boxes)
            if (b.kind == rpt::Box::Kind::Text)
                out << b.lines.join(QLatin1Char(' '));
    return out.join(QLatin1Char('\n'));
}

// Each instance builds a fresh demo class for its Meeting in a temporary directory that is removed
// with the fixture.
class ShippedPrints : public WithKrApp, public testing::TestWithParam<Meeting> {
protected:
    // The ASSERTs abort the test before anything is rendered if the temporary directory or the
    // class folder cannot be made. The gevctl "verbale" run has to come after writeDemoClass
    // because it works on the folder just written.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("classe"));
        ASSERT_TRUE(QDir().mkpath(folder));
        mkclass::Options options;
        options.courseYear = GetParam().year;
        options.session = GetParam().session;
        mkclass::writeDemoClass(folder, options);
        runTool(QStringLiteral(MS_GEVCTL_TOOL), {QStringLiteral("verbale"), folder});
    }

    // The template is read with TdmgevReport's function table, so calls to the report module's
    // functions resolve. The caller catches rpt::Error from here.
    std::unique_ptr<rpt::Template> load(const QString& file) {
        return rpt::loadTemplate(sourceFile(file), &TdmgevReport::TemplateFunctions());
    }
    // Renders a single template against this instance's class folder.
    rpt::Document render(const rpt::Template& t) { return report.Render({&t}, folder); }
    // Finale maps to 2 and every other session to 1. These are the values compared with the
    // index's iSfiId, where 0 is kept for every meeting.
    int meetingKind() const { return GetParam().session == mkclass::Session::Finale ? 2 : 1; }
    // Year 4 gives "4B" and year 5 gives "5B".
    QString className() const { return QStringLiteral("%1B").arg(GetParam().year); }

    QTemporaryDir dir;
    QString folder;
    TdmgevReport report;
};

TEST_P(ShippedPrints, EveryTemplateListedForTheMeetingRendersWithItsTitleAndTheClass) {
    dpk::Table index;
    index.loadFromFile(sourceFile(QStringLiteral("stampe.xml")));
    std::vector<QString> files;
    // For anno4_finale, rows with iSfiId 0 or 2 are kept and rows with 1 are dropped.
    for (index.first(); !index.eof(); index.next()) {
        const int kind = index.field(QStringLiteral("iSfiId")).asInt();
        if (kind == 0 || kind == meetingKind())
            files.push_back(index.field(QStringLiteral("sNomeFile")).asString());
    }
    // A floor on the count, so that an index read as empty or wrongly filtered cannot leave the
    // loop below with nothing to check.
    EXPECT_GE(files.size(), 15u);
    files.push_back(QStringLiteral("esempio.frf")); // the custom example
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // The try is inside the loop, so one template that fails to load or render becomes a
        // failure and the remaining files are still checked.
        try {
            auto t = load(file);
            const rpt::Document doc = render(*t);
            // An ASSERT here returns from the whole test body, so the files after an empty
            // document are not checked.
            ASSERT_GE(doc.pages.size(), 1u);
            const QString text = allText(doc);
            // Only the first 400 characters are printed, to keep the failure message readable.
            EXPECT_TRUE(text.contains(t->title)) << text.left(400).toStdString();
            // The custom example is held only to showing its own title, not the class name.
            if (file != QLatin1String("esempio.frf")) {
                EXPECT_TRUE(text.contains(QStringLiteral("Classe ") + className())) << text.left(400).toStdString();
            }
        } catch (const rpt::Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// The generator returns Meeting::name, so instances read like
// Demo/ShippedPrints.EveryTemplate…/anno5_finale.
INSTANTIATE_TEST_SUITE_P(Demo, ShippedPrints, testing::ValuesIn(kMeetings),
                         [](const testing::TestParamInfo<Meeting>& i) { return std::string(i.param.name); });

// The grades board of the final meeting of the fifth year.
class GradesBoard : public WithKrApp, public testing::Test {
protected:
    // Default Options are used and, unlike ShippedPrints, gevctl "verbale" is not run here.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("classe"));
        ASSERT_TRUE(QDir().mkpath(folder));
        mkclass::writeDemoClass(folder, mkclass::Options{});
    }
    std::unique_ptr<rpt::Template> load(const char* file) {
        return rpt::loadTemplate(sourceFile(QLatin1String(file)), &TdmgevReport::TemplateFunctions());
    }
    QTemporaryDir dir;
    QString folder;
    TdmgevReport report;
};

// Renders the board, checks the PDF orientation, then rebuilds every grade, absence and average
// cell from the class tables and gevctl's own averages. It finishes with the CSV export.
TEST_F(GradesBoard, EveryCellIsTheGradeOfItsStudentSubjectAndComponentAndTheAverageIsGevctls) {
    auto t = load("QuadroVoti.frf");
    const rpt::Document doc = report.Render({t.get()}, folder);
    ASSERT_FALSE(doc.pages.empty());

    // A landscape page, as the PDF says.
    const QString pdf = dir.filePath(QStringLiteral("quadro.pdf"));
    rpt::exportDocument(doc, rpt::ExportFormat::Pdf, pdf);
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo prints a line like "Page size: 841.89 x 595.28 pts". The first capture is the width
    // and the second the height.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A width greater than the height is what makes the page landscape.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());

    // The class files the board must show.
    dpk::Table alu, mat, vot, ass, ses;
    alu.loadFromFile(folder + QStringLiteral("/ClsAlu.xml"));
    mat.loadFromFile(folder + QStringLiteral("/ClsMat.xml"));
    vot.loadFromFile(folder + QStringLiteral("/ClsVot.xml"));
    ass.loadFromFile(folder + QStringLiteral("/ClsAss.xml"));
    ses.loadFromFile(folder + QStringLiteral("/ClsSes.xml"));
    // Read from the current row right after loading, it is used as the session filter for ClsMat
    // below.
    const int session = ses.field(QStringLiteral("iClsSesId")).asInt();
    // The key is "surname name", the order the board prints it in. A name wrapped over two lines
    // in its box is rejoined with a space to match.
    std::map<QString, int> sitByName;
    for (alu.first(); !alu.eof(); alu.next())
        sitByName[alu.field(QStringLiteral("sAnaCognome")).asString() + QLatin1Char(' ') +
                  alu.field(QStringLiteral("sAnaNome")).asString()] = alu.field(QStringLiteral("iSitId")).asInt();
    // Each call replaces the table's filter and leaves it active. It returns sValSDesc of the
    // first matching row, or an empty string when no row matches.
    auto textOf = [](dpk::Table& table, const QString& filter) {
        table.setFilter(filter);
        table.setFiltered(true);
        table.first();
        return table.eof() ? QString() : table.field(QStringLiteral("sValSDesc")).asString();
    };

    // gevctl "medie" prints tab-separated lines: field 0 is the register number and field 2 the
    // average text. f.value(2) gives an empty string for a line with fewer fields, and
    // SkipEmptyParts drops the trailing blank line.
    std::map<int, QString> averages; // register number → average text
    const QString medie = runTool(QStringLiteral(MS_GEVCTL_TOOL), {QStringLiteral("medie"), folder});
    for (const QString& line : medie.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        averages[f[0].toInt()] = f.value(2);
    }

    // Counts only the subject and component cells compared; averages are not counted.
    int checked = 0;
    std::map<int, int> rowsPerStudent;
    for (const rpt::Page& p : doc.pages) {
        // The columns of this page by their x: the subject over them (a group title, at the
        // top of the header) and the component below it; the average column by its title.
        double headerTop = 1e9;
        for (const rpt::Box& b : p.boxes)
            if (b.bandKind == rpt::BandKind::GridHeader)
                headerTop = std::min(headerTop, b.rect.top());
        std::vector<const rpt::Box*> groups, titles;
        double averageX = -1;
        // Boxes level with the header top and under 9.5 high are subject groups, and boxes lower
        // down are component titles. A top-level box 9.5 or taller falls in neither list. The 0.01
        // margin absorbs floating-point noise in the positions.
        for (const rpt::Box& b : p.boxes) {
            if (b.bandKind != rpt::BandKind::GridHeader || b.kind != rpt::Box::Kind::Text)
                continue;
            if (b.lines.join(QString()) == QLatin1String("Media"))
                averageX = b.rect.left();
            else if (b.rect.top() < headerTop + 0.01 && b.rect.height() < 9.5)
                groups.push_back(&b);
            else if (b.rect.top() > headerTop + 0.01)
                titles.push_back(&b);
        }
        // Cells are grouped by their row number in the grid band. std::map visits rows in
        // ascending order.
        std::map<int, std::vector<const rpt::Box*>> rows;
        for (const rpt::Box& b : p.boxes)
            if (b.bandKind == rpt::BandKind::GridRow)
                rows[b.row].push_back(&b);
        for (const auto& [serial, boxes] : rows) {
            // This relies on the first two boxes of a row being the register number and the
            // student's name, in that order.
            const int reg = boxes[0]->lines.join(QString()).toInt();
            const QString name = boxes[1]->lines.join(QLatin1Char(' '));
            // A printed name that is not in ClsAlu ends the test here.
            ASSERT_TRUE(sitByName.count(name)) << name.toStdString();
            const int sit = sitByName[name];
            // Repeated rows across pages only raise the count. The test later checks just how many
            // distinct register numbers were seen.
            ++rowsPerStudent[reg];
            for (const rpt::Box* cell : boxes) {
                const double x = cell->rect.left();
                const QString text = cell->lines.join(QString());
                // The average cell is the one whose left edge lies within 0.01 of the "Media"
                // header.
                if (std::abs(x - averageX) < 0.01) {
                    EXPECT_EQ(text, averages[reg]) << name.toStdString();
                    continue;
                }
                // The component title is a header box with the same left edge and narrower than
                // 10. If several match, the last one wins.
                const rpt::Box* title = nullptr;
                for (const rpt::Box* h : titles)
                    if (std::abs(h->rect.left() - x) < 0.01 && h->rect.width() < 10)
                        title = h;
                // The group covers the cell when left <= x < right, within the margin. A subject
                // spanning 100 to 130 owns cells at 100, 110 and 120, but not 130.
                const rpt::Box* group = nullptr;
                for (const rpt::Box* g : groups)
                    if (g->rect.left() <= x + 0.01 && x < g->rect.right() - 0.01)
                        group = g;
                // Register number, name and outcome cells have no title or no group above them, so
                // they are not compared.
                if (!title || !group)
                    continue; // the leading columns and the outcome
                const QString subject = group->lines.join(QLatin1Char(' '));
                const QString component = title->lines.join(QString());
                // The subject's session row and the component's id.
                mat.setFilter(QStringLiteral("iClsSesId = %1 AND iCmpScaTass = 0").arg(session));
                mat.setFiltered(true);
                int matSes = 0, cmp = -1;
                for (mat.first(); !mat.eof(); mat.next()) {
                    if (mat.field(QStringLiteral("sMatSDesc")).asString().remove(QLatin1Char(' ')) !=
                        QString(subject).remove(QLatin1Char(' ')))
                        continue;
                    matSes = mat.field(QStringLiteral("iClsSesMatId")).asInt();
                    if (mat.field(QStringLiteral("sCmpSDesc")).asString() == component)
                        cmp = mat.field(QStringLiteral("iCmpScaId")).asInt();
                }
                // Zero means no subject row matched the printed group title.
                ASSERT_NE(matSes, 0) << subject.toStdString();
                // Component "A" reads the absence table; any other component reads the grade table
                // by student, subject row and component. If no component matched, cmp stays -1 and
                // the expected text is empty.
                const QString expected =
                    component == QLatin1String("A")
                        ? textOf(ass, QStringLiteral("iSitId = %1 AND iClsSesMatId = %2").arg(sit).arg(matSes))
                        : textOf(vot, QStringLiteral("iSitId = %1 AND iClsSesMatId = %2 AND iCmpScaId = %3")
                                          .arg(sit)
                                          .arg(matSes)
                                          .arg(cmp));
                EXPECT_EQ(text, expected)
                    << name.toStdString() << " " << subject.toStdString() << " " << component.toStdString();
                ++checked;
            }
        }
    }
    // More than 440 compared cells, that is more than 20 per student for 22 students.
    EXPECT_GT(checked, 22 * 20);
    EXPECT_EQ(rowsPerStudent.size(), 22u);

    // The CSV export: one line per student, the one graded only in religion and conduct too.
    const QStringList csv = QString::fromUtf8(rpt::exportCsv(doc)).split(QStringLiteral("\r\n"));
    std::map<int, int> linesPerStudent;
    for (const QString& line : csv) {
        const QStringList f = line.split(QLatin1Char(';'));
        bool number = false;
        const int reg = f.value(0).toInt(&number);
        // A student line is one whose first field parses as an integer, that has more than two
        // fields, and whose second field is a known student's name.
        if (number && f.size() > 2 && sitByName.count(f[1]))
            ++linesPerStudent[reg];
    }
    EXPECT_EQ(linesPerStudent.size(), 22u);
    for (const auto& [reg, n] : linesPerStudent)
        EXPECT_EQ(n, 1) << reg;
    // The student graded only in religion and conduct must also get exactly one line.
    EXPECT_EQ(linesPerStudent.count(mkclass::kRegOnlyReligionConduct), 1u);
}

TEST_F(GradesBoard, TheReportCardNumbersItsPagesAfreshForEveryStudent) {
    auto t = load("Pagella.frf");
    const rpt::Document doc = report.Render({t.get()}, folder);
    std::vector<int> numbers;
    for (const rpt::Page& p : doc.pages)
        for (const rpt::Box& b : p.boxes) {
            // Only a box whose whole joined text is "Pagina N di M" counts; N is captured.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^Pagina (\\d+) di (\\d+)$")).match(b.lines.join(QString()));
            if (m.hasMatch())
                numbers.push_back(m.captured(1).toInt());
        }
    // With exactly one number per page, pushed in page order, numbers[i] belongs to page i.
    ASSERT_EQ(numbers.size(), doc.pages.size());
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 1), 22); // one first page per student
    // Every first page opens a student's card.
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // The page is wrapped in a one-page Document with an empty title so that allText can be
        // reused on it alone.
        const bool opens =
            allText(rpt::Document{QString(), {doc.pages[i]}}).contains(QStringLiteral("SCHEDA DI VALUTAZIONE"));
        // For every page, a page number of 1 and the card heading must appear together or not at
        // all.
        EXPECT_EQ(numbers[i] == 1, opens) << i;
    }
}

} // namespace
