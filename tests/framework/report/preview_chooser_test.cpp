// The preview's print and save answered by the framework's chooser and message functions,
// scripted as a user would answer them.
#include "../KrTestSupport.h"

#include "framework/report/KrPreviewChooser.h"
#include "platform/report/engine.h"
#include "platform/report/preview/reportpreview.h"
#include "platform/report/templatereader.h"
#include "qtprinters.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

// Stands in for the file and printer dialogs. SaveFile records the caption and filter and returns
// saveAnswer, where an empty optional means the user cancelled. Printer counts its calls; when
// printTo is set it sends the output to that PDF file, otherwise it reports a cancel.
class ScriptedChooser : public KrChooser {
public:
    std::optional<QString> SaveFile(QWidget*, const QString& caption, const QString&, const QString& filter) override {
        captions << caption;
        filters << filter;
        return saveAnswer;
    }
    bool Printer(QWidget*, QPrinter& printer) override {
        ++printerAsked;
        if (printTo.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }
    std::optional<QString> saveAnswer;
    QString printTo;
    QStringList captions;
    QStringList filters;
    int printerAsked = 0;
};

rpt::Document smallDocument() {
    auto t = rpt::parseTemplate(QByteArrayLiteral("<report version=\"1\" title=\"Prova\"><page size=\"A4\"/>"
                                                  "<band height=\"10\"><text width=\"180\" height=\"8\">Elenco delle "
                                                  "attività</text></band></report>"),
                                QStringLiteral("prova.frf"));
    rpt::DataBinding data;
    return rpt::render(*t, data);
}

// Five bytes are enough to tell the PDF, HTML and RTF outputs apart.
QByteArray head(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

class PreviewChooser : public ::testing::Test, public WithKrApp {
protected:
    // KrSetChooser takes ownership and returns the chooser it replaces, which TearDown restores
    // for later tests. The raw pointer stays valid until then because the framework holds the
    // object.
    void SetUp() override {
        auto owned = std::make_unique<ScriptedChooser>();
        chooser = owned.get();
        previous = KrSetChooser(std::move(owned));
        preview.setDocument(smallDocument());
        preview.setChooser(KrPreviewChooser());
    }
    void TearDown() override { KrSetChooser(std::move(previous)); }
    void trigger(const char* action) { preview.findChild<QAction*>(QLatin1String(action))->trigger(); }

    ScriptedChooser* chooser = nullptr;
    std::unique_ptr<KrChooser> previous;
    rpt::ReportPreview preview;
    ScriptedResponder responder;
    QTemporaryDir dir;
};

// The format follows the extension of the chosen path. The dialog is offered the five formats in
// this order.
TEST_F(PreviewChooser, SavesWhereTheUserChooses) {
    const struct {
        const char* name;
        const char* start;
    } cases[] = {{"stampa.pdf", "%PDF-"}, {"stampa.html", "<!DOC"}, {"stampa.rtf", "{\\rtf"}};
    for (const auto& c : cases) {
        chooser->saveAnswer = dir.filePath(QLatin1String(c.name));
        trigger("actSave");
        EXPECT_EQ(head(*chooser->saveAnswer), QByteArray(c.start)) << c.name;
    }
    EXPECT_EQ(chooser->captions.value(0), QStringLiteral("Salva la stampa"));
    EXPECT_EQ(chooser->filters.value(0), QStringLiteral("PDF (*.pdf);;HTML (*.html);;RTF (*.rtf);;CSV (*.csv);;"
                                                        "Testo (*.txt)"));
    EXPECT_TRUE(responder.messages.isEmpty());
}

// A cancelled dialog is asked once and leaves neither a file nor a message.
TEST_F(PreviewChooser, CancelledSaveWritesNothing) {
    chooser->saveAnswer.reset();
    trigger("actSave");
    EXPECT_EQ(chooser->captions.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(responder.messages.isEmpty());
}

// An unknown extension and a missing folder both reach the user as a single "Errore" message with
// only an OK button. The second message names the path. The unsupported file is not created.
TEST_F(PreviewChooser, FailuresReachTheUserAsErrors) {
    chooser->saveAnswer = dir.filePath(QStringLiteral("stampa.doc"));
    trigger("actSave");
    chooser->saveAnswer = dir.filePath(QStringLiteral("manca/stampa.pdf"));
    trigger("actSave");
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("Formato del file")))
        << qPrintable(responder.messages[0].text);
    EXPECT_TRUE(responder.messages[1].text.contains(QStringLiteral("manca/stampa.pdf")))
        << qPrintable(responder.messages[1].text);
    for (const KrMessage& m : responder.messages) {
        EXPECT_EQ(m.caption, QStringLiteral("Errore"));
        EXPECT_EQ(m.buttons, QList<int>{mrOk});
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("stampa.doc"))));
}

TEST_F(PreviewChooser, PrintsOnThePrinterTheUserSetsUp) {
    chooser->printTo = dir.filePath(QStringLiteral("stampante.pdf"));
    trigger("actPrint");
    EXPECT_EQ(chooser->printerAsked, 1);
    EXPECT_EQ(head(chooser->printTo), QByteArray("%PDF-"));

    // An empty printTo makes Printer return false. Nothing is printed, so the folder still holds
    // only the first PDF.
    chooser->printTo = QString(); // cancelled: nothing printed
    trigger("actPrint");
    EXPECT_EQ(chooser->printerAsked, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(responder.messages.isEmpty());
}

} // namespace
