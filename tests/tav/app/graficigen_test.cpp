// The charts window and the chart frame: the three charts, their messages, print and export.
#include "tavfixture.h"

#include "tav/app/fmTavGraficiGen.h"
#include "tav/app/frHlhCruChart.h"

#include "framework/forms/KrShell.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QTest>

using tavtest::TavRoot;

namespace {

// Answers the printer choice with a PDF file, or cancels.
class PdfChooser : public KrChooser {
public:
    // An empty file name stands for a cancelled printer dialog, and a non-empty one for a PDF to
    // write.
    explicit PdfChooser(QString file) : m_file(std::move(file)) {}
    // Returns false without touching the printer when m_file is empty, so PrintChart stops there.
    // Otherwise it switches the printer to PDF output into m_file and returns true.
    bool Printer(QWidget*, QPrinter& printer) override {
        if (m_file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        return true;
    }

private:
    // Target PDF path; empty means "cancel".
    QString m_file;
};

// The fixture swaps in a document opener that only records paths, so an export never launches a
// viewer. The destructor puts back the previous opener and drops any chooser a test installed, so
// neither outlives the test.
struct Grafici : WithKrApp, testing::Test {
    Grafici() {
        // The lambda captures this and appends each URL's local path to opened, reporting success.
        // The opener it replaces is kept so it can be restored later.
        previousOpener = KrSetDocumentOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    ~Grafici() override {
        // The installed lambda points at this fixture, so the previous opener must be back in
        // place before the fixture is gone.
        KrSetDocumentOpener(previousOpener);
        KrSetChooser(nullptr);
    }

    // Chooses the chart as the user does: the list's keys.
    static void choose(TfmTavGraficiGen& w, int index) {
        // The combo box needs focus for the key clicks to reach it. Each Down or Up press moves
        // one item, so the window reacts to keyboard events as it would for a user.
        w.cbGrafici->setFocus();
        while (w.cbGrafici->currentIndex() < index)
            QTest::keyClick(w.cbGrafici, Qt::Key_Down);
        while (w.cbGrafici->currentIndex() > index)
            QTest::keyClick(w.cbGrafici, Qt::Key_Up);
    }

    // Message texts in the order the responder recorded them, so a test can compare the whole
    // sequence at once.
    QStringList texts() const {
        QStringList t;
        for (const KrMessage& m : responder.messages)
            t << m.text;
        return t;
    }

    TavRoot root;
    ScriptedResponder responder;
    // Opener that was in place before the fixture, restored by the destructor.
    KrDocumentOpener previousOpener;
    // Local paths handed to the document opener, in call order.
    QStringList opened;
};

} // namespace

TEST_F(Grafici, TheThreeCharts) {
    // The two flags ask for the general file and the subjects file, so both are present here.
    SetTavDataFolder(root.dataFolder(QStringLiteral("classe"), true, true));
    TfmTavGraficiGen w;
    w.show();
    EXPECT_EQ(w.cbGrafici->placeholderText(), QStringLiteral("(elenco grafici disponibili)"));
    // The pointer is taken once and reused after each choice, so the frame keeps one QChart and
    // only replaces its series.
    QChart* chart = w.frGrafici->Chart();

    choose(w, 0);
    EXPECT_EQ(w.frGrafici->TitleLines(), QStringList({"Grafico del quadro generale", "Media Maschi e Femmine"}));
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart->series()[0]);
    ASSERT_TRUE(bars);
    // Two bar sets; the first holds the assigned-grade means, with boys at index 0 and girls at
    // index 1.
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Media Voti Assegnati"));
    // Boys 6,5 7 9 → 7,5; girls 8 5,5 → 6,75.
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(0), 7.5);
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(1), 6.75);
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(1), 6.5);

    choose(w, 1);
    ASSERT_EQ(chart->series().size(), 1);
    // The second entry is a pie of outcomes whose labels carry the counts: 4 + 1 makes the five
    // students.
    auto* pie = qobject_cast<QPieSeries*>(chart->series()[0]);
    ASSERT_TRUE(pie);
    QStringList slices;
    for (QPieSlice* s : pie->slices())
        slices << s->label();
    EXPECT_EQ(slices, QStringList({"AMMESSO: 4", "NON AMMESSO: 1"}));

    choose(w, 2);
    ASSERT_EQ(chart->series().size(), 1);
    bars = qobject_cast<QAbstractBarSeries*>(chart->series()[0]);
    ASSERT_TRUE(bars);
    QStringList subjects;
    for (QBarSet* s : bars->barSets())
        subjects << s->label();
    EXPECT_EQ(subjects, QStringList({"Latino", "Storia"})); // 8,5 and 7; religion, conduct and NC left out
    // The subjects chart hides its legend.
    EXPECT_FALSE(chart->legend()->isVisible());
    // None of the three choices produced a message.
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(Grafici, MissingFilesAndNoOutcome) {
    // Both flags false: the folder holds neither file.
    const QString folder = root.dataFolder(QStringLiteral("vuota"), false, false);
    SetTavDataFolder(folder);
    TfmTavGraficiGen w;
    w.show();
    // Showing the window reports the missing general file once.
    EXPECT_EQ(texts(), QStringList({"File non caricato correttamente. Controllare i parametri impostati."}));
    // Cleared so that each later check sees only the messages raised after it.
    responder.messages.clear();
    choose(w, 0);
    // The first entry with no file leaves the chart empty and says nothing, unlike the other two
    // entries.
    EXPECT_TRUE(w.frGrafici->Chart()->series().isEmpty());
    EXPECT_TRUE(texts().isEmpty());
    const QString missing = QStringLiteral(
        "Il file necessario per la visualizzazione del grafico non è stato trovato.\r\n\r\nControllare parametri e "
        "impostazioni.");
    choose(w, 1);
    choose(w, 2);
    // One message per choice, with no merging of repeats.
    EXPECT_EQ(texts(), QStringList({missing, missing}));

    QList<tavtest::Row> rows = tavtest::fiveStudents();
    for (tavtest::Row& r : rows)
        r["sEsito"] = QString();
    // The general file is written while the window is open. The next choice picks it up, so files
    // are read when a chart is chosen.
    tavtest::writeRows(folder + QStringLiteral("/generale.cds"), tav::generalFields(), rows);
    responder.messages.clear();
    choose(w, 1);
    // Every outcome blank: the pie refuses with its own message and stays empty.
    EXPECT_EQ(texts(), QStringList({"Nessun esito caricato. Impossibile continuare."}));
    EXPECT_TRUE(w.frGrafici->Chart()->series().isEmpty());
}

TEST_F(Grafici, ExportWritesBothImagesUnderGraficiAndOpensTheJpeg) {
    const QString folder = root.dataFolder(QStringLiteral("classe"), true, true);
    SetTavDataFolder(folder);
    TfmTavGraficiGen w;
    // A fixed size gives the chart real pixels for the exported images.
    w.resize(800, 600);
    w.show();
    // Exporting before any chart is chosen is refused.
    w.frGrafici->actEsporta->trigger();
    EXPECT_EQ(texts(), QStringList({"Nessun grafico selezionato. Impossibile esportare"}));
    responder.messages.clear();

    choose(w, 2);
    w.frGrafici->actEsporta->trigger();
    // The file name is the two title lines joined by "--", under a "grafici" folder in the data
    // folder. For the third chart that gives "Grafico del quadro generale--Materie - Media".
    const QString base = folder + QStringLiteral("/grafici/Grafico del quadro generale--Materie - Media");
    // The message names only the JPEG, although a BMP is written too.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Immagini salvate in ") + base + QStringLiteral(".jpg")}));
    EXPECT_FALSE(QImage(base + QStringLiteral(".bmp")).isNull());
    EXPECT_FALSE(QImage(base + QStringLiteral(".jpg")).isNull());
    // Only the JPEG is opened, and only once.
    EXPECT_EQ(opened, QStringList({base + QStringLiteral(".jpg")}));
}

TEST_F(Grafici, ExportThatCannotWriteSaysWhy) {
    const QString folder = root.dataFolder(QStringLiteral("classe"), true, true);
    SetTavDataFolder(folder);
    // A plain file named "grafici" stops the folder from being created.
    QFile blocker(folder + QStringLiteral("/grafici"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    TfmTavGraficiGen w;
    w.show();
    choose(w, 0);
    // ExportChart returns false with one message and opens nothing.
    EXPECT_FALSE(w.frGrafici->ExportChart());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Impossibile creare la cartella"))) << texts()[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());

    // A folder in place of the image file.
    QFile::remove(folder + QStringLiteral("/grafici"));
    // The folder now exists, but a directory sits at the BMP's path, so writing the BMP fails.
    QDir().mkpath(folder + QStringLiteral("/grafici/Grafico del quadro generale--Media Maschi e Femmine.bmp"));
    // An earlier export stays as it was.
    const QString earlier = folder + QStringLiteral("/grafici/Grafico del quadro generale--Media Maschi e Femmine.jpg");
    // A JPEG from an earlier export holds the bytes "prima"; a failed BMP must leave it untouched.
    QFile old(earlier);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("prima");
    old.close();
    responder.messages.clear();
    // ExportChart fails on the BMP and does not rewrite the JPEG.
    EXPECT_FALSE(w.frGrafici->ExportChart());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("prima"));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Impossibile salvare l'immagine"))) << texts()[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Grafici, PrintOnTheChosenPrinterInLandscape) {
    SetTavDataFolder(root.dataFolder(QStringLiteral("classe"), true, true));
    TfmTavGraficiGen w;
    w.resize(800, 600);
    w.show();
    choose(w, 0);
    // PDF path in the test's root directory, outside the data folder.
    const QString pdf = root.dir.filePath(QStringLiteral("grafico.pdf"));
    // A cancelled choice: PrintChart returns false, writes no file and shows no message.
    KrSetChooser(std::make_unique<PdfChooser>(QString()));
    EXPECT_FALSE(w.frGrafici->PrintChart());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(texts().isEmpty());

    // This time the chooser sends the print to the PDF.
    KrSetChooser(std::make_unique<PdfChooser>(pdf));
    EXPECT_TRUE(w.frGrafici->PrintChart());
    // Success is reported with the output file name.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Grafico stampato su ") + pdf}));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the PDF header.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A4 in landscape: 842 × 595 points.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 842.000000 595.000000]"));
}
