/*
 * A chart frame shared by the chart windows. The base reads either data file of the current folder
 * into its public vectors through one helper. The chart class owns a chart view and two tool bar
 * actions that print or export whatever chart is shown. ExportChart names its files from the lines
 * kept by SetTitleLines, not from the chart's title text, so titles must be set through
 * SetTitleLines; ClearChart empties both.
 */
#include "tav/app/frHlhCruChart.h"

#include "tav/app/tavGlobals.h"
#include "tav/core/chartdata.h"

#include "framework/forms/KrChooser.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrShell.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"

#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"

#include <QAction>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

TfrHlhCruBase::TfrHlhCruBase(QWidget* parent) : TfrKrBase(parent) {}

namespace {

// Rows are cleared first, so a missing or unreadable file leaves them empty rather than stale. A
// missing file gives false silently; a file that cannot be read is reported as an error.
template <class Rows, class Read> bool loadRows(Rows& rows, const QString& name, Read read) {
    rows.clear();
    if (!tav::hasDataFile(TavDataFolder(), name))
        return false;
    try {
        rows = read(tav::dataFilePath(TavDataFolder(), name));
    } catch (const std::exception& e) {
        KrMsgDlg(QStringLiteral("Il file %1 non si può leggere.\r\r%2").arg(name, QString::fromUtf8(e.what())),
                 kmErrore);
        return false;
    }
    return true;
}

} // namespace

bool TfrHlhCruBase::LoadGeneral() { return loadRows(General, tav::generalFileName(), tav::readGeneral); }
bool TfrHlhCruBase::LoadSubjects() { return loadRows(Subjects, tav::subjectsFileName(), tav::readSubjects); }

TfrHlhCruChart::TfrHlhCruChart(QWidget* parent) : TfrHlhCruBase(parent), chChart(new QChartView(paMain)) {
    setObjectName(QStringLiteral("frHlhCruChart"));
    chChart->setObjectName(QStringLiteral("chChart"));
    chChart->setRenderHint(QPainter::Antialiasing);
    // Numbers with the Italian comma, on the axes and on the bars.
    chChart->chart()->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    chChart->chart()->setLocalizeNumbers(true);
    (new QVBoxLayout(paMain))->addWidget(chChart);
    actStampa = xoaCustom->addAction(QStringLiteral("Stampa grafico corrente"));
    actStampa->setObjectName(QStringLiteral("actStampa"));
    actEsporta = xoaCustom->addAction(QStringLiteral("Esporta grafico corrente"));
    actEsporta->setObjectName(QStringLiteral("actEsporta"));
    connect(actStampa, &QAction::triggered, this, [this] { PrintChart(); });
    connect(actEsporta, &QAction::triggered, this, [this] { ExportChart(); });
}

QChart* TfrHlhCruChart::Chart() const { return chChart->chart(); }

void TfrHlhCruChart::ClearChart() {
    QChart* chart = Chart();
    chart->removeAllSeries();
    // After removeAxis the chart no longer owns the axis, so each removed axis is deleted here.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // Clearing through SetTitleLines also empties m_titleLines, so a later export finds no name.
    SetTitleLines({});
}

void TfrHlhCruChart::SetTitleLines(const QStringList& lines) {
    m_titleLines = lines;
    // The chart title is rendered as rich text, so each line is escaped and the lines are joined
    // with a break tag; a line such as "A<B" then shows literally.
    QStringList escaped;
    for (const QString& line : lines)
        escaped << line.toHtmlEscaped();
    Chart()->setTitle(escaped.join(QStringLiteral("<br>")));
}

bool TfrHlhCruChart::PrintChart() {
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled printer dialog returns false without a message.
    if (!KrChoose().Printer(this, printer))
        return false;
    const KrWaitCursor wait;
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        printer.setPageOrientation(previous);
        KrMsgDlg(QStringLiteral("Impossibile stampare il grafico: la stampante non è disponibile."), kmErrore);
        return false;
    }
    // The page less a margin of 10 millimetres, the chart kept in its proportions.
    const double margin = 10.0 / 25.4 * printer.resolution();
    // The paint rectangle is moved to the origin because the painter's coordinates start at the
    // paintable area's top-left, then it is inset by the margin on every side.
    const QRectF page = QRectF(printer.pageLayout().paintRectPixels(printer.resolution()))
                            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft())
                            .adjusted(margin, margin, -margin, -margin);
    QSizeF size = QSizeF(chChart->size());
    // For example, an 800×600 view fitted into a 6000×4000 area becomes about 5333×4000 and is
    // then centred horizontally, about 333 pixels in, and kept at the top.
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.topLeft() + QPointF((page.width() - size.width()) / 2, 0), size);
    chChart->render(&painter, target, chChart->viewport()->rect());
    const bool ended = painter.end();
    printer.setPageOrientation(previous);
    // Either a failed end of painting or an error state of the printer counts as a failed print.
    if (!ended || printer.printerState() == QPrinter::Error) {
        KrMsgDlg(QStringLiteral("Stampa del grafico non riuscita."), kmErrore);
        return false;
    }
    // A print to a file names the file.
    const QString where = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    KrMsgDlg(QStringLiteral("Grafico stampato su %1").arg(where), kmInformazione);
    return true;
}

bool TfrHlhCruChart::ExportChart(QString* jpegPath) {
    // The name is built from the first title line and, when there is one, the second.
    const QString name =
        tav::chartExportName(m_titleLines.value(0), m_titleLines.size() > 1 ? m_titleLines.value(1) : QString());
    if (name.isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessun grafico selezionato. Impossibile esportare"), kmAvviso);
        return false;
    }
    // A folder setting made only of blanks counts as no folder.
    if (TavDataFolder().trimmed().isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessuna cartella dei dati impostata. Impossibile esportare"), kmAvviso);
        return false;
    }
    const QString folder =
        files::resolvePath(files::withTrailingSeparator(TavDataFolder()) + QStringLiteral("grafici"));
    // mkpath also succeeds when the folder already exists; the isDir check then confirms the path
    // is a directory.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        KrMsgDlg(QStringLiteral("Impossibile creare la cartella %1.").arg(folder), kmErrore);
        return false;
    }
    const QString base = QDir(folder).filePath(name);
    const QString bmp = base + QStringLiteral(".bmp");
    const QString jpg = base + QStringLiteral(".jpg");
    // Each image is encoded in memory and written in one atomic replacement: a failure
    // leaves an earlier export of the same chart as it was.
    auto save = [](const QImage& image, const QString& path, const char* format, QByteArray* encoded) {
        QBuffer buffer(encoded);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
            KrMsgDlg(QStringLiteral("Impossibile salvare l'immagine %1.").arg(path), kmErrore);
            return false;
        }
        try {
            files::writeFileAtomically(path, *encoded);
        } catch (const files::WriteError& e) {
            KrMsgDlg(QStringLiteral("Impossibile salvare l'immagine %1.\r\r%2").arg(path, QString::fromUtf8(e.what())),
                     kmErrore);
            return false;
        }
        return true;
    };
    QByteArray bitmap, jpeg;
    // The image is a grab of the view at its on-screen size.
    if (!save(chChart->grab().toImage(), bmp, "BMP", &bitmap))
        return false;
    // The JPEG file is the bitmap converted.
    if (!save(QImage::fromData(bitmap, "BMP"), jpg, "JPG", &jpeg))
        return false;
    // The path is reported only after both files have been written.
    if (jpegPath)
        *jpegPath = jpg;
    KrMsgDlg(QStringLiteral("Immagini salvate in ") + jpg, kmInformazione);
    KrOpenDocument(jpg);
    return true;
}
