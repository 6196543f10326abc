/*
 * Shows a laid-out Document one page at a time in a scroll area: a toolbar drives page moves,
 * zoom, find, print and export, and every change of page, zoom or found box ends in updateView.
 * updateView re-renders the current page into an image and hands it to PageView. PageView paints
 * that image and turns left clicks back into millimetres for boxAt. The shared state is m_page,
 * m_zoom and the last find hit (m_foundPage, m_foundBox), which renderPage also reads to
 * highlight. Printing and exporting go through the PreviewChooser, so they are reachable only
 * after setChooser gives a non-null one.
 */
#include "platform/report/preview/reportpreview.h"

#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/painter.h"
#include "platform/report/preview/previewchooser.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {
// Pixels per inch that zoom 1 maps to; millimetres become pixels as mm / 25.4 * kScreenDpi * zoom.
constexpr double kScreenDpi = 96.0;
// setZoom clamps every zoom into [kMinZoom, kMaxZoom], so zoomIn from 3.5 gives 4.375, which is
// stored as 4.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
} // namespace

// Paints the current page at the preview's zoom, with the box found last highlighted.
class PageView : public QWidget {
public:
    // m_preview is both the Qt parent and the source of zoom, page and box lookups for clicks.
    explicit PageView(ReportPreview* preview) : QWidget(preview), m_preview(preview) {
        setObjectName(QStringLiteral("pageView"));
    }

    // The widget takes the image's size divided by its device pixel ratio, so the scroll area's
    // scroll bars follow the zoom.
    void setImage(QImage image) {
        m_image = std::move(image);
        setFixedSize(m_image.size() / m_image.devicePixelRatio());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_image);
    }

    // Only a left click on a non-empty document is handled here; other clicks go to QWidget's
    // default handling.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || m_preview->pageCount() == 0)
            return QWidget::mousePressEvent(event);
        // Dots per millimetre at the current zoom, the same factor renderPage uses. At zoom 1 it
        // is 96 / 25.4 ≈ 3.78, so a click at pixel (378, 189) becomes about (100 mm, 50 mm).
        const double dpm = kScreenDpi * m_preview->zoom() / 25.4;
        const int page = m_preview->currentPage();
        const QPointF mm = event->position() / dpm;
        // The signal is emitted even when no box is hit, with box -1.
        emit m_preview->boxClicked(page, m_preview->boxAt(page, mm));
    }

private:
    // Non-owning; the preview is the parent and outlives this widget.
    ReportPreview* m_preview;
    QImage m_image;
};

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportPreview"));
    // Every toolbar action is created before setChooser and updateView run at the end of the
    // constructor, because both use these members.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));

    // Adds a toolbar action wired to `slot`, names it for lookup by object name, and returns it so
    // print and save can be kept for enabling.
    auto add = [&](const QString& name, const QString& text, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        return a;
    };
    add(QStringLiteral("actFirst"), QStringLiteral("Prima"), [this] { goToPage(0); });
    // goToPage clamps, so Prior on the first page and Next on the last page do nothing.
    add(QStringLiteral("actPrior"), QStringLiteral("Precedente"), [this] { goToPage(m_page - 1); });
    m_pageSpin = new QSpinBox(bar);
    m_pageSpin->setObjectName(QStringLiteral("spPage"));
    m_pageSpin->setMinimum(1);
    bar->addWidget(m_pageSpin);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    // The spin box is 1-based while pages are 0-based. updateView blocks this signal while it sets
    // the value, so no second goToPage runs.
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) { goToPage(v - 1); });
    add(QStringLiteral("actNext"), QStringLiteral("Successiva"), [this] { goToPage(m_page + 1); });
    add(QStringLiteral("actLast"), QStringLiteral("Ultima"), [this] { goToPage(pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("actZoomOut"), QStringLiteral("Riduci"), [this] { zoomOut(); });
    m_zoomLabel = new QLabel(bar);
    bar->addWidget(m_zoomLabel);
    add(QStringLiteral("actZoomIn"), QStringLiteral("Ingrandisci"), [this] { zoomIn(); });
    add(QStringLiteral("actFitWidth"), QStringLiteral("Larghezza pagina"), [this] { fitWidth(); });
    bar->addSeparator();
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("edFind"));
    m_findEdit->setPlaceholderText(QStringLiteral("Trova"));
    m_findEdit->setMaximumWidth(160);
    bar->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(m_findEdit->text()); });
    add(QStringLiteral("actFind"), QStringLiteral("Trova"), [this] { find(m_findEdit->text()); });
    bar->addSeparator();
    m_printAction = add(QStringLiteral("actPrint"), QStringLiteral("Stampa"), [this] { print(); });
    m_saveAction = add(QStringLiteral("actSave"), QStringLiteral("Salva / Esporta"), [this] { saveAs(); });

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("saPages"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    // Starts with no chooser, which disables Print and Save until one is set.
    setChooser(nullptr);
    updateView();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setDocument(Document doc) {
    m_doc = std::move(doc);
    m_page = 0;
    // Clears the previous find hit so that no box of the new document is highlighted by a stale
    // index.
    m_foundPage = m_foundBox = -1;
    setWindowTitle(m_doc.title);
    updateView();
}

void ReportPreview::setChooser(PreviewChooser* chooser) {
    m_chooser = chooser;
    m_printAction->setEnabled(chooser != nullptr);
    m_saveAction->setEnabled(chooser != nullptr);
}

void ReportPreview::goToPage(int page) {
    // Clamps into [0, pageCount-1], or to 0 for an empty document. A page equal to the current one
    // emits no pageChanged and does not re-render.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    updateView();
    emit pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom) {
    // Every zoom change goes through this clamp and then re-renders the page.
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateView();
}

// Zoom steps are a factor of 1.25, so four zoomIn steps from 1 give about 2.44.
void ReportPreview::zoomIn() { setZoom(m_zoom * 1.25); }
void ReportPreview::zoomOut() { setZoom(m_zoom / 1.25); }

void ReportPreview::fitWidth() {
    if (m_doc.pages.empty())
        return;
    // Width of the current page in pixels at zoom 1. For A4, 210 / 25.4 * 96 ≈ 793.7.
    const double pagePx = m_doc.pages[size_t(m_page)].width / 25.4 * kScreenDpi;
    // Leaves 20 pixels of the viewport free. A 820-pixel viewport with an A4 page gives 800 /
    // 793.7 ≈ 1.008.
    setZoom((m_scroll->viewport()->width() - 20) / pagePx);
}

// Linear scan of the page's boxes. A strictly smaller area replaces the best, so among boxes of
// equal area the first in the list wins.
int ReportPreview::boxAt(int page, QPointF mm) const {
    if (page < 0 || page >= pageCount())
        return -1;
    const std::vector<Box>& boxes = m_doc.pages[size_t(page)].boxes;
    int best = -1;
    double bestArea = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        QRectF r = boxes[i].rect.normalized();
        // A line is a thin target: give it a millimetre on each side.
        if (boxes[i].kind == Box::Kind::Line)
            r.adjust(-1, -1, 1, 1);
        if (!r.contains(mm))
            continue;
        const double area = r.width() * r.height();
        if (best < 0 || area < bestArea) {
            best = int(i);
            bestArea = area;
        }
    }
    return best;
}

// Out-of-range pages give a null QImage; updateView avoids calling this on an empty document.
QImage ReportPreview::renderPage(int page, double zoom) const {
    if (page < 0 || page >= pageCount())
        return {};
    const Page& p = m_doc.pages[size_t(page)];
    const double dpi = kScreenDpi * zoom;
    const double dpm = dpi / 25.4;
    // Image size is the page size in millimetres times dots per millimetre. A4 at zoom 1 gives
    // lround(793.7) × lround(1122.5) = 794 × 1123 pixels.
    QImage image(QSize(int(std::lround(p.width * dpm)), int(std::lround(p.height * dpm))),
                 QImage::Format_ARGB32_Premultiplied);
    // The same resolution is stored in dots per metre (96 / 0.0254 ≈ 3780 at zoom 1), so the image
    // carries its scale with it.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, p, dpm);
    // The bounds check keeps a found box index from indexing past this page's boxes.
    if (page == m_foundPage && m_foundBox >= 0 && size_t(m_foundBox) < p.boxes.size()) {
        const QRectF r = p.boxes[size_t(m_foundBox)].rect.normalized();
        // A translucent yellow fill over the found box, drawn after the page so it shows over its
        // contents.
        painter.fillRect(QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm), QColor(255, 220, 0, 110));
    }
    return image;
}

void ReportPreview::updateView() {
    // Stops setValue below from emitting valueChanged, which would call goToPage again from inside
    // this update.
    const QSignalBlocker block(m_pageSpin);
    // The maximum is at least 1 because the spin box minimum is 1, even with no pages.
    m_pageSpin->setMaximum(std::max(1, pageCount()));
    m_pageSpin->setValue(m_page + 1);
    m_pageCount->setText(QStringLiteral(" di %1 ").arg(pageCount()));
    m_zoomLabel->setText(QStringLiteral(" %1% ").arg(qRound(m_zoom * 100)));
    // With no pages a 1×1 image stands in, so PageView still gets a valid size.
    m_view->setImage(pageCount() ? renderPage(m_page, m_zoom)
                                 : QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied));
}

// Returns false and clears the highlight when nothing matches.
bool ReportPreview::find(const QString& text) {
    const std::vector<FindHit> hits = findText(m_doc, text);
    if (hits.empty()) {
        m_foundPage = m_foundBox = -1;
        updateView();
        return false;
    }
    size_t next = 0;
    // Repeating the same text (case-insensitive) moves to the first hit after the last one found,
    // by page and then box, in the order findText returns them. If no hit comes later, next stays
    // 0, so the search wraps to the first hit. New text always starts at the first hit.
    if (text.compare(m_findText, Qt::CaseInsensitive) == 0) {
        for (size_t i = 0; i < hits.size(); ++i) {
            if (hits[i].page > m_foundPage || (hits[i].page == m_foundPage && hits[i].box > m_foundBox)) {
                next = i;
                break;
            }
        }
    }
    m_findText = text;
    m_foundPage = hits[next].page;
    m_foundBox = hits[next].box;
    // m_page is set directly, not through goToPage, so the single updateView below serves both the
    // page change and the highlight.
    if (m_page != m_foundPage) {
        m_page = m_foundPage;
        emit pageChanged(m_page);
    }
    updateView();
    return true;
}

// Without a chooser the message is dropped; print and saveAs never run without one.
void ReportPreview::report(const QString& message) {
    if (m_chooser)
        m_chooser->showError(this, message);
}

namespace {

// The printer's layout for one laid-out page: its size in portrait terms and the orientation.
QPageLayout layoutFor(const Page& page) {
    // A page wider than it is tall is described to the printer as a portrait size turned
    // landscape. A 297×210 page becomes size 210×297 in Landscape.
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    // FuzzyMatch lets a size close to a standard paper be taken as that paper.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

// Zero margins and full-page mode make millimetre coordinates map directly onto the paper.
void ReportPreview::setUpPrinter(QPrinter& printer, const Document& doc) {
    printer.setFullPage(true);
    printer.setDocName(doc.title);
    if (!doc.pages.empty())
        printer.setPageLayout(layoutFor(doc.pages.front()));
    // Clears any earlier range so the dialog starts with all pages.
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
}

bool ReportPreview::printTo(QPrinter& printer) {
    // Set again here because the printer may have been configured elsewhere, not through
    // setUpPrinter.
    printer.setFullPage(true);
    printer.setDocName(m_doc.title);
    // With AllPages the printer's ranges are ignored. An empty QPageRanges then selects every page
    // in the loop below; otherwise 1-based page numbers are tested against the ranges.
    const QPageRanges ranges = printer.printRange() == QPrinter::AllPages ? QPageRanges() : printer.pageRanges();
    std::vector<int> pages;
    for (int i = 0; i < pageCount(); ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages.push_back(i);
    // A range that matches no page of the document fails before any painting starts.
    if (pages.empty()) {
        report(QStringLiteral("Nessuna pagina da stampare nell'intervallo scelto."));
        return false;
    }
    QPainter painter;
    for (size_t k = 0; k < pages.size(); ++k) {
        const Page& page = m_doc.pages[size_t(pages[k])];
        // The size and orientation of each page reach the printer before the page starts.
        const QPageLayout layout = layoutFor(page);
        // The layout is changed only when it differs from the current one. Before painter.begin it
        // shapes the first sheet; afterwards it applies to the sheet newPage starts.
        if (!printer.pageLayout().isEquivalentTo(layout))
            printer.setPageLayout(layout);
        if (k == 0) {
            // The painter starts only after the first page's layout is in place, so that page gets
            // its own size.
            if (!painter.begin(&printer)) {
                report(QStringLiteral("Impossibile avviare la stampa."));
                return false;
            }
        } else if (!printer.newPage()) {
            painter.end();
            report(QStringLiteral("La stampa si è interrotta alla pagina %1.").arg(pages[k] + 1));
            return false;
        }
        // Dots per millimetre from the printer's resolution. At 1200 dpi that is about 47.2.
        paintPage(painter, page, printer.resolution() / 25.4);
    }
    painter.end();
    return true;
}

bool ReportPreview::exportTo(const QString& fileName) {
    ExportFormat format;
    // The format is chosen from the file name alone; an unrecognised name is reported, and no file
    // is written.
    if (!formatForFileName(fileName, &format)) {
        report(QStringLiteral("Formato del file \"%1\" non riconosciuto: usare .pdf, .html, .rtf, .csv o .txt.")
                   .arg(fileName));
        return false;
    }
    try {
        // Errors thrown by the exporter as rpt::Error are shown through the chooser, and the call
        // returns false.
        exportDocument(m_doc, format, fileName);
    } catch (const Error& e) {
        report(e.message());
        return false;
    }
    return true;
}

void ReportPreview::print() {
    if (!m_chooser)
        return;
    // High resolution gives paintPage a fine dots-per-millimetre factor.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_doc);
    // Printing runs only if the chooser reports that the user confirmed the printer.
    if (m_chooser->choosePrinter(this, printer))
        printTo(printer);
}

void ReportPreview::saveAs() {
    if (!m_chooser)
        return;
    const QString file = m_chooser->saveFileName(this, QStringLiteral("Salva la stampa"),
                                                 {QStringLiteral("PDF (*.pdf)"), QStringLiteral("HTML (*.html)"),
                                                  QStringLiteral("RTF (*.rtf)"), QStringLiteral("CSV (*.csv)"),
                                                  QStringLiteral("Testo (*.txt)")});
    // An empty name means the user cancelled; nothing is exported.
    if (!file.isEmpty())
        exportTo(file);
}

} // namespace rpt
