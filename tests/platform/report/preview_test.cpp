// The preview window driven as a user would, with the chooser answering as scripted.
#include "support.h"

#include "platform/report/preview/previewchooser.h"
#include "platform/report/preview/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace rpt;
using namespace rpt::test;

namespace {

// Widgets need a QApplication; one is created only when no application object exists yet, and it
// is never deleted, so it lasts for the whole test process.
void ensureWidgetsApp() {
    if (!QApplication::instance()) {
        // argc and argv are static because a Qt application keeps references to them for its
        // lifetime, so they must outlive this function.
        static int argc = 1;
        static char name[] = "preview_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Answers in place of the preview's dialogs: saveFileName records the offered filters and returns
// the scripted answer, an empty answer playing a cancelled dialog; choosePrinter always declines;
// showError collects messages so tests can count them.
class ScriptedChooser : public PreviewChooser {
public:
    QString saveFileName(QWidget*, const QString&, const QStringList& filters) override {
        offered = filters;
        return answer;
    }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
    void showError(QWidget*, const QString& message) override { errors << message; }
    QString answer;
    QStringList offered;
    QStringList errors;
};

// The example template over a small class: the students of the sample file, ten subjects
// with two components, grades for each.
Document exampleDocument() {
    auto alunni = std::make_unique<dpk::Table>();
    alunni->loadFromFile(QStringLiteral(MS_SOURCE_DIR "/data/esempi/ClsAlu.xml"));
    const char* subjects[] = {"Italiano", "Matematica", "Inglese", "Storia",    "Fisica",
                              "Scienze",  "Arte",       "Latino",  "Filosofia", "Sc. motorie"};
    QList<QVariantList> mat, vot;
    // Ten subjects with two components each give 20 rows with ids 700 to 709; the subject name
    // fills both descriptions, component 1 is "Scritto" and component 2 "Orale".
    for (int m = 0; m < 10; ++m)
        for (int c = 1; c <= 2; ++c)
            mat << QVariantList{700 + m, c, QString::fromLatin1(subjects[m]), QString::fromLatin1(subjects[m]),
                                c == 1 ? QStringLiteral("Scritto") : QStringLiteral("Orale")};
    int k = 0;
    // k counts the students, so each student gets one grade row per subject component, keyed by
    // the student's iSitId.
    for (alunni->first(); !alunni->eof(); alunni->next(), ++k)
        for (int m = 0; m < 10; ++m)
            for (int c = 1; c <= 2; ++c) {
                // Grades cycle through 4 to 10: for k 0, m 0, c 1 the grade is 4 + 1 % 7 = 5; for
                // k 1, m 2, c 2 it is 4 + (3 + 4 + 2) % 7 = 6.
                const int g = 4 + (k * 3 + m * 2 + c) % 7;
                vot << QVariantList{alunni->field(QStringLiteral("iSitId")).asInt(), 700 + m, c, QString::number(g), g};
            }
    auto clsMat = makeTable({QStringLiteral("iClsSesMatId:i4"), QStringLiteral("iCmpScaId:i4"),
                             QStringLiteral("sMatSDesc:string"), QStringLiteral("sMatLDesc:string"),
                             QStringLiteral("sCmpLDesc:string")},
                            mat);
    auto clsVot =
        makeTable({QStringLiteral("iSitId:i4"), QStringLiteral("iClsSesMatId:i4"), QStringLiteral("iCmpScaId:i4"),
                   QStringLiteral("sValSDesc:string"), QStringLiteral("iValDato:i4")},
                  vot);
    auto t = loadTemplate(QStringLiteral(MS_SOURCE_DIR "/tests/platform/report/data/esempio.frf"));
    DataBinding data;
    // The three tables are moved into the binding under the data set names the template uses, so
    // alunni, clsMat and clsVot are empty afterwards.
    data.addOwned(QStringLiteral("ClsAlu"), std::make_unique<TableDataSet>(std::move(alunni)));
    data.addOwned(QStringLiteral("ClsMat"), std::make_unique<TableDataSet>(std::move(clsMat)));
    data.addOwned(QStringLiteral("ClsVot"), std::make_unique<TableDataSet>(std::move(clsVot)));
    return render(*t, data, fixedTime());
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        ensureWidgetsApp();
        preview = std::make_unique<ReportPreview>();
        preview->resize(900, 700);
        preview->setDocument(exampleDocument());
        preview->show();
    }
    // Actions are found by object name, so these names must match the ones ReportPreview gives its
    // actions.
    QAction* action(const char* name) { return preview->findChild<QAction*>(QLatin1String(name)); }
    std::unique_ptr<ReportPreview> preview;
};

TEST_F(Preview, ShowsTheExampleAndNavigates) {
    ASSERT_GE(preview->pageCount(), 6);
    action("actNext")->trigger();
    EXPECT_EQ(preview->currentPage(), 1);
    action("actLast")->trigger();
    EXPECT_EQ(preview->currentPage(), preview->pageCount() - 1);
    action("actNext")->trigger(); // stays on the last page
    EXPECT_EQ(preview->currentPage(), preview->pageCount() - 1);
    auto* spin = preview->findChild<QSpinBox*>(QStringLiteral("spPage"));
    // The spin box counts from 1 while currentPage counts from 0: value 3 shows page 2, and going
    // to the first page puts the box back at 1.
    spin->setValue(3);
    EXPECT_EQ(preview->currentPage(), 2);
    action("actFirst")->trigger();
    EXPECT_EQ(spin->value(), 1);

    const double before = preview->zoom();
    action("actZoomIn")->trigger();
    EXPECT_GT(preview->zoom(), before);
    // renderPage takes its own scale, so the expected width is a constant regardless of the zoom
    // step just taken: 210 / 25.4 × 192 ≈ 1587.4, rounded to 1587 pixels.
    EXPECT_EQ(preview->renderPage(0, 2.0).width(), qRound(210 / 25.4 * 192));

    // The cover, the grades, the cross table, the shaded list are all there.
    const QString dump = dumpDocument(preview->document());
    EXPECT_TRUE(dump.contains(QStringLiteral("Classe di 10 alunni")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Media semplice dei voti\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("quadro.header")));
    EXPECT_TRUE(dump.contains(QStringLiteral("fill=#c0c0c0")));

    // Screenshots are taken only when MS_SCREENSHOT_DIR is set, so an ordinary run writes no
    // files.
    if (const QByteArray dir = qgetenv("MS_SCREENSHOT_DIR"); !dir.isEmpty()) {
        for (int p : {1, 6, 7}) {
            // Pages are 0-based here and the file names add 1, giving preview-2.png, preview-7.png
            // and preview-8.png; processEvents lets pending updates finish before grab() captures
            // the window.
            preview->goToPage(p);
            preview->setZoom(0.8);
            QApplication::processEvents();
            preview->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/preview-%1.png").arg(p + 1));
        }
    }
}

TEST_F(Preview, FindMovesToEachHitInTurn) {
    auto* edit = preview->findChild<QLineEdit*>(QStringLiteral("edFind"));
    edit->setText(QStringLiteral("barbieri"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the find field runs the search; the hit's text holds "Barbieri" for the lowercase
    // query, so the search is expected to ignore case.
    QApplication::sendEvent(edit, &press);
    const int firstPage = preview->currentPage();
    const int firstBox = preview->foundBox();
    ASSERT_GE(firstBox, 0);
    EXPECT_TRUE(preview->document().pages[size_t(firstPage)].boxes[size_t(firstBox)].lines.join(QString()).contains(
        QStringLiteral("Barbieri")));
    // Triggering actFind again moves past the current hit, to a later page or another box.
    action("actFind")->trigger();
    EXPECT_TRUE(preview->currentPage() > firstPage || preview->foundBox() != firstBox);
    // A query with no hit returns false and clears foundBox to -1, even after an earlier hit.
    EXPECT_FALSE(preview->find(QStringLiteral("nessuno si chiama così")));
    EXPECT_EQ(preview->foundBox(), -1);
}

TEST_F(Preview, ExportsThroughTheChooserAndReportsFailures) {
    EXPECT_FALSE(action("actSave")->isEnabled()); // no chooser, no dialogs
    ScriptedChooser chooser;
    preview->setChooser(&chooser);
    ASSERT_TRUE(action("actSave")->isEnabled());
    QTemporaryDir dir;
    // The extension of the chosen name is expected to decide the format: .csv writes a file
    // holding a student's name, while .doc below is refused with an error.
    chooser.answer = dir.filePath(QStringLiteral("stampa.csv"));
    action("actSave")->trigger();
    EXPECT_EQ(chooser.offered.size(), 5);
    QFile csv(chooser.answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("Amato Giulia")));
    EXPECT_TRUE(chooser.errors.isEmpty());

    chooser.answer = dir.filePath(QStringLiteral("stampa.doc"));
    action("actSave")->trigger();
    ASSERT_EQ(chooser.errors.size(), 1);
    EXPECT_TRUE(chooser.errors[0].startsWith(QStringLiteral("Formato del file")));
    chooser.answer = QString(); // cancelled: nothing happens
    action("actSave")->trigger();
    // The error count stays at 1, so a cancelled save reports nothing.
    EXPECT_EQ(chooser.errors.size(), 1);
}

// Prints through the printer path into a PDF file, as a user's printer setup would.
class PdfPrinterChooser : public ScriptedChooser {
public:
    // Runs where the print dialog would: it records the layout the preview already put on the
    // printer, sends output to a PDF file and, when range is set, limits printing to those pages;
    // returning true lets printing go ahead.
    bool choosePrinter(QWidget*, QPrinter& printer) override {
        offeredLayout = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        if (!range.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(range);
        }
        return true;
    }
    QString file;
    // Left empty, the printer keeps the page selection the preview gave it.
    QPageRanges range;
    QPageLayout offeredLayout;
};

// Returns pdfinfo's report for pages 1 to 9 of file, or an empty string when the tool is not on
// the PATH; it waits up to 30 seconds and reads standard output only.
QString pdfInfo(const QString& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PrinterPath, PageSizeOrientationAndRangeReachThePrinter) {
    ensureWidgetsApp();
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    // An A3 landscape board, then an A4 portrait page.
    auto board = parse(QStringLiteral(R"(<report title="Tabellone">
        <page size="A3" orientation="landscape"/>
        <band height="10"><text x="300" width="90" height="6" align="right">Angolo destro</text></band>
        <band height="10" new-page-after="true"/>
      </report>)"));
    auto letter = parse(
        QStringLiteral(R"(<report><band height="10"><text width="100" height="6">Lettera</text></band></report>)"));
    DataBinding data;
    // renderComposite gets raw pointers; board and letter keep ownership and outlive the call. The
    // test expects two pages: the landscape A3 board and the letter on its own page.
    Document doc = renderComposite({board.get(), letter.get()}, data, fixedTime());
    ASSERT_EQ(doc.pages.size(), 2u);

    QTemporaryDir dir;
    ReportPreview preview;
    preview.setDocument(doc);
    PdfPrinterChooser chooser;
    preview.setChooser(&chooser);
    chooser.file = dir.filePath(QStringLiteral("stampa.pdf"));
    preview.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    EXPECT_TRUE(chooser.errors.isEmpty());
    // The layout offered to the printer follows the first page, which is landscape.
    EXPECT_EQ(chooser.offeredLayout.orientation(), QPageLayout::Landscape);
    const QString all = pdfInfo(chooser.file);
    // These strings follow pdfinfo's spacing: A3 landscape is 1191 by 842 points, A4 portrait 595
    // by 842.
    EXPECT_TRUE(all.contains(QStringLiteral("Pages:           2"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Page    1 size:  1191 x 842 pts (A3)"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Page    2 size:  595 x 842 pts (A4)"))) << all.toStdString();

    // The right edge of the landscape page is printed, not clipped.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // When pdftotext is present, finding the right-aligned text, whose box ends at x 300 + 90 =
    // 390, on page 1 shows the right edge was printed.
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                            chooser.file, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Angolo destro")));
    }

    // Only the second page.
    chooser.file = dir.filePath(QStringLiteral("pagina2.pdf"));
    chooser.range = QPageRanges();
    // QPageRanges counts from 1, so page 2 is the letter; a one-page A4 PDF shows the printed page
    // keeps its own size.
    chooser.range.addPage(2);
    preview.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    const QString second = pdfInfo(chooser.file);
    EXPECT_TRUE(second.contains(QStringLiteral("Pages:           1"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Page    1 size:  595 x 842 pts (A4)"))) << second.toStdString();
}

} // namespace
