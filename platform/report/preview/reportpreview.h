#pragma once

#include "platform/report/document.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace rpt {

class PreviewChooser;
class PageView;

// Shows a laid-out document page by page: zoom, page navigation, find, print, export.
// Printing and exporting ask the user through the PreviewChooser; without one they are
// disabled.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setDocument(Document doc);
    const Document& document() const { return m_doc; }
    void setChooser(PreviewChooser* chooser);

    int pageCount() const { return int(m_doc.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    void goToPage(int page);
    double zoom() const { return m_zoom; } // 1 = paper size on a 96 dpi screen
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWidth();

    // Moves to the next box holding `text` after the one found last (wrapping around);
    // false when the document holds none.
    bool find(const QString& text);
    int foundBox() const { return m_foundBox; }

    // Prints the pages of the printer's page ranges (every page when it has none) on
    // `printer`, each with its own size and orientation; false (and the chooser told) on
    // failure.
    bool printTo(QPrinter& printer);
    // Gives `printer` the size and orientation of the document's first page, no margins,
    // and the document's pages to choose a range from. print() does it before asking.
    static void setUpPrinter(QPrinter& printer, const Document& doc);
    // Writes the document in the format the file name asks for.
    bool exportTo(const QString& fileName);

    // The box of `page` under `mm` (millimetres from the page's corner): the smallest one
    // holding the point, so a text wins over the frame or shading around it; -1 for none.
    int boxAt(int page, QPointF mm) const;

    // The page as the preview draws it, for tests and thumbnails.
    QImage renderPage(int page, double zoom) const;

    void print();  // asks for the printer, then prints
    void saveAs(); // asks for a file, then exports

signals:
    void pageChanged(int page);
    // A click on the page: the box under the mouse (see boxAt), -1 for none.
    void boxClicked(int page, int box);

private:
    void updateView();
    void report(const QString& message);

    Document m_doc;
    PreviewChooser* m_chooser = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    QString m_findText;
    int m_foundPage = -1;
    int m_foundBox = -1;

    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageSpin = nullptr;
    QLabel* m_pageCount = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_saveAction = nullptr;
};

} // namespace rpt
