#pragma once

#include "platform/report/model.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace rpt {

// One positioned thing on a laid-out page. Millimetres from the page's top left corner.
struct Box {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect;  // Line: from topLeft to bottomRight
    QString band; // name of the band it comes from
    BandKind bandKind = BandKind::Child;
    int row = -1;          // serial of the band instance, shared by the pieces of a split band
    bool repeated = false; // a header printed again at the top of a following page
    QStringList lines;     // Text: already broken to the box's width
    QList<bool> wrapped;   // Text, justified: line i was broken inside its paragraph
    TextStyle style;
    double lineHeight = 0; // Text
    QColor fill;           // invalid for none
    bool border = false;
    QColor stroke = Qt::black;
    double strokeWidth = 0.2;
    QImage image;
    int line = 0; // the template line of the item it comes from (0 when none)
};

// Inner space of a text box, millimetres.
constexpr double kTextPadX = 0.5;
constexpr double kTextPadY = 0.3;

struct Page {
    double width = 210;
    double height = 297;
    std::vector<Box> boxes;
};

// The result of a report: pages of positioned boxes that every back end reads.
struct Document {
    QString title;
    std::vector<Page> pages;
};

// One line per box: page, band, y, height, kind and text ("|" between lines), for tests and
// for `rpt --dump`.
QString dumpDocument(const Document& doc);

// Every text box whose text contains `needle` (case ignored), in page order.
struct FindHit {
    int page = 0;
    int box = 0;
};
std::vector<FindHit> findText(const Document& doc, const QString& needle);

} // namespace rpt
