/*
 * Draws the program's icons with QPainter each time they are asked for; nothing is kept between
 * calls. GevResourceIcon picks a glyph function by upper-cased name, and GevLastImages draws a
 * fixed list at 32 px. Every glyph function calls tile with a base colour and a lambda. tile
 * paints the rounded, shaded background, scales the painter to a 32-unit box and runs the lambda.
 * The lambdas build their shapes from the helpers sheet, stroke, seal, pen, person and cycle, so
 * all glyph coordinates are in that 32-unit box.
 */
#include "gev/app/gevResources.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using Glyph = std::function<void(QPainter&)>;

// kSheet fills paper-like shapes: sheets, the pages of the main icon, the printed sheet and the
// white people. kLine is the pen of a sheet's ruled lines.
const QColor kSheet(0xfd, 0xfd, 0xf8);
const QColor kLine(0x78, 0x90, 0x9c);

// A tile of size×size pixels with a soft vertical gradient and the glyph on top; the glyph
// draws in a 32×32 box, scaled to the size.
QPixmap tile(int size, const QColor& base, const Glyph& glyph) {
    // Premultiplied ARGB keeps the corners outside the rounded frame transparent. The fill is
    // needed because a new QImage's pixels are not initialised.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale lets every glyph use 32-unit coordinates at any pixel size. For example, size 64
    // gives a factor of 2, so the frame at 1.5..30.5 lands on 3..61 px.
    p.scale(size / 32.0, size / 32.0);
    // The shade runs from the top of the box, base lightened to 130%, to the base colour at the
    // bottom.
    QLinearGradient shade(0, 0, 0, 32);
    shade.setColorAt(0, base.lighter(130));
    shade.setColorAt(1, base);
    p.setPen(QPen(base.darker(160), 1));
    p.setBrush(shade);
    // The frame is inset by 1.5 so its 1-unit pen stays inside the box and is not clipped.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    // The glyph starts with the frame's pen and gradient brush still set, so each glyph sets its
    // own pen and brush before drawing.
    glyph(p);
    // The painter must end before the image is converted, so that every stroke is in the pixmap.
    p.end();
    return QPixmap::fromImage(image);
}

// Clears the brush as well as setting the pen, so the calls after it draw outlines only. A glyph
// that fills something later must set a brush again.
void stroke(QPainter& p, const QColor& c, double width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// A sheet with a folded corner and `lines` ruled lines.
void sheet(QPainter& p, const QRectF& r, int lines) {
    // The outline cuts the top-right corner on a 5-unit diagonal, which gives the folded corner.
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 5, r.top());
    page.lineTo(r.right(), r.top() + 5);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(0x54, 0x6e, 0x7a), 1));
    p.setBrush(kSheet);
    p.drawPath(page);
    stroke(p, kLine, 1.2);
    // Lines start 6 below the top and are 3.6 apart, and stop once they pass 3 above the bottom.
    // For verbale's QRectF(7,5,18,22) the limit is 24, so y = 11, 14.6, 18.2 and 21.8 are drawn
    // and 25.4 breaks: 5 requested lines give 4.
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + 6 + i * 3.6;
        if (y > r.bottom() - 3)
            break;
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

// A filled disc of radius 4.5 with a white tick made of two segments around its centre.
void seal(QPainter& p, QPointF at, const QColor& c) {
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawEllipse(at, 4.5, 4.5);
    stroke(p, Qt::white, 1.4);
    p.drawLine(at + QPointF(-2, 0), at + QPointF(-0.5, 1.8));
    p.drawLine(at + QPointF(-0.5, 1.8), at + QPointF(2.3, -1.8));
}

// A slanted quadrilateral running from the tip 13 units right and 11 up. It is filled, with a dark
// outline.
void pen(QPainter& p, QPointF tip) {
    QPainterPath body;
    body.moveTo(tip);
    body.lineTo(tip + QPointF(3, -1));
    body.lineTo(tip + QPointF(13, -11));
    body.lineTo(tip + QPointF(11, -13));
    body.lineTo(tip + QPointF(1, -3));
    body.closeSubpath();
    p.setPen(QPen(QColor(0x4e, 0x34, 0x2e), 1));
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawPath(body);
}

// A head 12 units above the feet and a dome-shaped body 11 wide and 8 high made of two quadratic
// curves. It is filled with no outline.
void person(QPainter& p, QPointF feet, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(feet + QPointF(0, -12), 3.3, 3.3);
    QPainterPath body;
    body.moveTo(feet + QPointF(-5.5, 0));
    body.quadTo(feet + QPointF(-5.5, -8), feet + QPointF(0, -8));
    body.quadTo(feet + QPointF(5.5, -8), feet + QPointF(5.5, 0));
    body.closeSubpath();
    p.drawPath(body);
}

void cycle(QPainter& p, QPointF centre, double radius, const QColor& c) {
    stroke(p, c, 2);
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 30 * 16, 280 * 16);
    const QPointF end = centre + QPointF(radius * 0.87, -radius * 0.5);
    p.drawLine(end, end + QPointF(-3.5, -0.5));
    p.drawLine(end, end + QPointF(0.5, 3.5));
}

QPixmap verbale(int size) {
    return tile(size, QColor(0x37, 0x47, 0x4f), [](QPainter& p) {
        sheet(p, QRectF(7, 5, 18, 22), 5);
        pen(p, QPointF(12, 26));
    });
}

QPixmap verbaleFinale(int size) {
    return tile(size, QColor(0x8e, 0x24, 0xaa), [](QPainter& p) {
        sheet(p, QRectF(7, 5, 18, 22), 4);
        seal(p, QPointF(20, 22), QColor(0xc6, 0x28, 0x28));
    });
}

QPixmap verbaleIntermedio(int size) {
    return tile(size, QColor(0x00, 0x79, 0x6b), [](QPainter& p) {
        sheet(p, QRectF(7, 5, 18, 22), 4);
        seal(p, QPointF(20, 22), QColor(0x1e, 0x88, 0xe5));
    });
}

QPixmap sceltaClasse(int size) {
    return tile(size, QColor(0xef, 0x6c, 0x00), [](QPainter& p) {
        QPainterPath folder;
        folder.moveTo(5, 9);
        folder.lineTo(12, 9);
        folder.lineTo(14, 11);
        folder.lineTo(27, 11);
        folder.lineTo(27, 25);
        folder.lineTo(5, 25);
        folder.closeSubpath();
        p.setPen(QPen(QColor(0x8d, 0x4a, 0x00), 1));
        p.setBrush(QColor(0xff, 0xe0, 0xb2));
        p.drawPath(folder);
        person(p, QPointF(12, 24), QColor(0x5d, 0x40, 0x37));
        person(p, QPointF(20, 24), QColor(0x5d, 0x40, 0x37));
    });
}

QPixmap statistiche(int size) {
    return tile(size, QColor(0x28, 0x35, 0x93), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        // Four bars 4 wide and 5 apart from x = 7, standing on the baseline at y = 25. The heights
        // are subtracted from it.
        const double heights[] = {8, 14, 11, 18};
        const QColor colours[] = {QColor(0x81, 0xd4, 0xfa), QColor(0xff, 0xd5, 0x4f), QColor(0xa5, 0xd6, 0xa7),
                                  QColor(0xef, 0x9a, 0x9a)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.drawRect(QRectF(7 + i * 5, 25 - heights[i], 4, heights[i]));
        }
        stroke(p, Qt::white, 1.4);
        p.drawLine(QPointF(6, 25.5), QPointF(26.5, 25.5));
    });
}

QPixmap stampe(int size) {
    return tile(size, QColor(0x45, 0x5a, 0x64), [](QPainter& p) {
        sheet(p, QRectF(10, 4, 12, 10), 2);
        p.setPen(QPen(QColor(0x26, 0x32, 0x38), 1));
        p.setBrush(QColor(0xcf, 0xd8, 0xdc));
        p.drawRoundedRect(QRectF(5, 13, 22, 10), 2, 2);
        p.setBrush(kSheet);
        p.drawRect(QRectF(9, 20, 14, 8));
        p.setBrush(QColor(0x66, 0xbb, 0x6a));
        p.drawEllipse(QPointF(23.5, 16.5), 1.3, 1.3);
    });
}

QPixmap mainIcon(int size) {
    return tile(size, QColor(0x15, 0x65, 0xc0), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSheet);
        QPainterPath left, right;
        left.moveTo(16, 9);
        left.quadTo(11, 7, 6, 8.5);
        left.lineTo(6, 24);
        left.quadTo(11, 22.5, 16, 24.5);
        left.closeSubpath();
        right.moveTo(16, 9);
        right.quadTo(21, 7, 26, 8.5);
        right.lineTo(26, 24);
        right.quadTo(21, 22.5, 16, 24.5);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        stroke(p, QColor(0xff, 0xb3, 0x00), 1.8);
        p.drawLine(QPointF(18.5, 17), QPointF(20.5, 19.5));
        p.drawLine(QPointF(20.5, 19.5), QPointF(24, 13));
    });
}

QPixmap giudizio(int size) {
    return tile(size, QColor(0x6d, 0x4c, 0x41), [](QPainter& p) {
        sheet(p, QRectF(6, 5, 17, 22), 5);
        pen(p, QPointF(15, 27));
    });
}

QPixmap voti(int size) {
    return tile(size, QColor(0x2e, 0x7d, 0x32), [](QPainter& p) {
        // The font size is set in pixels, so the painter's scale makes the digit grow with the
        // icon size.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("8"));
        stroke(p, QColor(0xff, 0xd5, 0x4f), 1.6);
        p.drawLine(QPointF(8, 25), QPointF(24, 25));
    });
}

QPixmap crediti(int size) {
    return tile(size, QColor(0xf9, 0xa8, 0x25), [](QPainter& p) {
        p.setPen(QPen(QColor(0x8d, 0x6e, 0x00), 1));
        p.setBrush(QColor(0xff, 0xf1, 0x76));
        // Three discs stacked upwards 5 apart, drawn from the bottom, so each upper one overlaps
        // the one below.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(8, 19 - i * 5, 16, 7));
    });
}

QPixmap debiti(int size) {
    return tile(size, QColor(0xc6, 0x28, 0x28), [](QPainter& p) {
        sheet(p, QRectF(8, 5, 16, 21), 4);
        stroke(p, QColor(0xc6, 0x28, 0x28), 2.2);
        p.drawLine(QPointF(11, 19), QPointF(21, 19));
    });
}

QPixmap recuperoAlunno(int size) {
    return tile(size, QColor(0x00, 0x89, 0x7b), [](QPainter& p) {
        person(p, QPointF(12, 26), kSheet);
        cycle(p, QPointF(21, 11), 5, Qt::white);
    });
}

QPixmap esitiRecupero(int size) {
    return tile(size, QColor(0x00, 0x69, 0x5c), [](QPainter& p) {
        sheet(p, QRectF(6, 5, 15, 20), 4);
        seal(p, QPointF(21, 21), QColor(0x43, 0xa0, 0x47));
    });
}

QPixmap recuperiClasse(int size) {
    return tile(size, QColor(0x00, 0x83, 0x8f), [](QPainter& p) {
        person(p, QPointF(9, 27), kSheet);
        person(p, QPointF(17, 27), kSheet);
        cycle(p, QPointF(22, 10), 5, Qt::white);
    });
}

QPixmap allegati(int size) {
    return tile(size, QColor(0x5e, 0x35, 0xb1), [](QPainter& p) {
        sheet(p, QRectF(11, 4, 15, 19), 4);
        // The second sheet is drawn after the first and covers its lower-left part, so it appears
        // in front.
        sheet(p, QRectF(6, 9, 15, 19), 4);
        stroke(p, QColor(0xb0, 0xbe, 0xc5), 1.8);
        // The top half of a 6×12 ellipse plus two legs of different length form the clip over the
        // front sheet.
        p.drawArc(QRectF(7, 5, 6, 12), 0, 180 * 16);
        p.drawLine(QPointF(7, 11), QPointF(7, 19));
        p.drawLine(QPointF(13, 11), QPointF(13, 17));
    });
}

} // namespace

// The name is upper-cased, so "verbale" and "VERBALE" both match. Any other name returns a null
// QPixmap, and each call draws the pixmap again.
QPixmap GevResourceIcon(const QString& name, int size) {
    const QString key = name.toUpper();
    if (key == QLatin1String("VERBALE"))
        return verbale(size);
    if (key == QLatin1String("VERBALE_FINALE"))
        return verbaleFinale(size);
    if (key == QLatin1String("VERBALE_INT"))
        return verbaleIntermedio(size);
    if (key == QLatin1String("SCELTA_CLASSE"))
        return sceltaClasse(size);
    if (key == QLatin1String("STATISTICHE"))
        return statistiche(size);
    if (key == QLatin1String("STAMPE"))
        return stampe(size);
    if (key == QLatin1String("MAINICON"))
        return mainIcon(size);
    return QPixmap();
}

// The order of the list is the order in which callers index it, so new images must be appended at
// the end.
QList<QPixmap> GevLastImages() {
    const int size = 32;
    return {giudizio(size),       voti(size),          crediti(size),        debiti(size),
            recuperoAlunno(size), esitiRecupero(size), recuperiClasse(size), allegati(size)};
}
