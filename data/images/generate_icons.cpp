// Draws the images of the framework's image library (KrLCommon.rcc) and writes them, with
// the resource list that rcc reads, into the folder given as the only argument.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// These colours are shared by several images: kInk is the colour of text, and kPaper fills the
// light sheets of the glyphs and the pages of the mark.
const QColor kInk(0x1f, 0x2d, 0x3d);
const QColor kPaper(0xfb, 0xfb, 0xf7);

// A 32×32 command icon: a rounded tile in `tile` with the glyph drawn over it in a 32-unit box.
QImage icon(const QColor& tile, const Draw& glyph) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared to transparent. That keeps the
    // corners outside the rounded tile see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs over the full 32 px height, from a lighter shade of the tile at the top to
    // a darker one at the bottom. The outline takes an even darker shade of the same colour.
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, tile.lighter(125));
    g.setColorAt(1, tile.darker(110));
    p.setPen(QPen(tile.darker(150), 1));
    p.setBrush(g);
    // With a 1 px pen centred on x = 1.5, the outline covers exactly pixel column 1 and column 30
    // on the other side, so it stays crisp and leaves a 1 px margin.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    // The glyph inherits the tile's pen and gradient brush, so a glyph that fills shapes sets its
    // own brush first.
    glyph(p);
    return image;
}

// Round caps and joins keep the ends and corners of the short strokes soft at 32 px.
void pen(QPainter& p, const QColor& c, double w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); }

void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // The two head strokes go back 4.5 units from the tip at the shaft's angle ±0.6 rad. For the
    // shaft (16,6)→(16,20), a = π/2, and the strokes end near (13.5,16.3) and (18.5,16.3).
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double s = 4.5;
    p.drawLine(to, to - QPointF(s * std::cos(a - 0.6), s * std::sin(a - 0.6)));
    p.drawLine(to, to - QPointF(s * std::cos(a + 0.6), s * std::sin(a + 0.6)));
}

// Every offset is scaled from `at`, which lies 3 units right of the figure's axis. With scale 1 at
// (13,21), the head is centred at (10,12) and the body spans x 6.5–13.5 and y 16–23.
void person(QPainter& p, QPointF at, double scale, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at + QPointF(-3 * scale, -9 * scale), 3.2 * scale, 3.2 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-6.5 * scale, 2 * scale));
    // Two quadratic curves rise from the bottom-left to the shoulder top at x −3 and fall to the
    // bottom-right. closeSubpath then draws the flat base.
    body.quadTo(at + QPointF(-6.5 * scale, -5 * scale), at + QPointF(-3 * scale, -5 * scale));
    body.quadTo(at + QPointF(0.5 * scale, -5 * scale), at + QPointF(0.5 * scale, 2 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

void tray(QPainter& p) {
    // This is an open-topped box from y 19 down to 25 and from x 7 to 25. Import and export draw
    // it under arrows pointing in opposite directions.
    pen(p, Qt::white, 2.2);
    p.drawLine(QPointF(7, 19), QPointF(7, 25));
    p.drawLine(QPointF(7, 25), QPointF(25, 25));
    p.drawLine(QPointF(25, 25), QPointF(25, 19));
}

QImage carPerCls() {
    return icon(QColor(0x2e, 0x7d, 0x32), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        // The 20×18 sheet is split by lines at x 12 and 18 and at y 11.5, 16 and 20.5 into 3
        // columns by 4 rows.
        p.drawRect(QRectF(6, 7, 20, 18));
        pen(p, QColor(0x2e, 0x7d, 0x32), 1.2);
        for (double x : {12.0, 18.0})
            p.drawLine(QPointF(x, 7), QPointF(x, 25));
        for (double y : {11.5, 16.0, 20.5})
            p.drawLine(QPointF(6, y), QPointF(26, y));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        // One cell is filled: column 3 (x 18–26), row 3 (y 16–20.5). It is inset about 0.6 so the
        // grid lines around it stay visible.
        p.drawRect(QRectF(18.6, 16.6, 6.8, 3.3));
    });
}

QImage datiAnagrafici() {
    return icon(QColor(0x15, 0x65, 0xc0), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        // The card holds a figure on its left and three text lines from x 16 to 24 on its right.
        p.drawRoundedRect(QRectF(5, 8, 22, 16), 2, 2);
        person(p, QPointF(13, 21), 1.0, QColor(0x15, 0x65, 0xc0));
        pen(p, QColor(0x90, 0xa4, 0xae), 1.6);
        for (double y : {13.0, 17.0, 21.0})
            p.drawLine(QPointF(16, y), QPointF(24, y));
    });
}

QImage percorso() {
    return icon(QColor(0xef, 0x8f, 0x00), [](QPainter& p) {
        QPainterPath folder;
        // The outline climbs from the tab at (13,10) to (15,12) and then runs along the back of
        // the folder.
        folder.moveTo(6, 10);
        folder.lineTo(13, 10);
        folder.lineTo(15, 12);
        folder.lineTo(26, 12);
        folder.lineTo(26, 24);
        folder.lineTo(6, 24);
        folder.closeSubpath();
        p.setPen(QPen(QColor(0x8d, 0x5a, 0x00), 1));
        p.setBrush(QColor(0xff, 0xe0, 0x82));
        p.drawPath(folder);
        p.setBrush(QColor(0xff, 0xca, 0x28));
        // The front panel is drawn over the lower part (y 15–24) with the 1 px outline pen still
        // set, which gives the folder its front flap.
        p.drawRect(QRectF(6, 15, 20, 9));
    });
}

QImage importIcon() {
    return icon(QColor(0x00, 0x83, 0x8f), [](QPainter& p) {
        tray(p);
        pen(p, Qt::white, 2.4);
        // Import's shaft ends at y 20, inside the tray, whose bottom is at y 25. Export draws the
        // same shaft in reverse.
        arrow(p, QPointF(16, 6), QPointF(16, 20));
    });
}

QImage exportIcon() {
    return icon(QColor(0x6a, 0x1b, 0x9a), [](QPainter& p) {
        tray(p);
        pen(p, Qt::white, 2.4);
        arrow(p, QPointF(16, 20), QPointF(16, 6));
    });
}

QImage parametri() {
    return icon(QColor(0x54, 0x6e, 0x7a), [](QPainter& p) {
        pen(p, Qt::white, 2);
        const double ys[] = {10, 16, 22};
        const double knobs[] = {19, 11, 16};
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(7, ys[i]), QPointF(25, ys[i]));
            // The brush is set inside the loop, and the knob keeps the 2 px white pen as its
            // outline. Knobs sit at x 19, 11 and 16 on tracks at y 10, 16 and 22.
            p.setBrush(QColor(0xff, 0xca, 0x28));
            p.drawEllipse(QPointF(knobs[i], ys[i]), 2.6, 2.6);
        }
    });
}

QImage updnrAlu() {
    return icon(QColor(0xad, 0x14, 0x57), [](QPainter& p) {
        person(p, QPointF(13, 24), 1.1, kPaper);
        pen(p, Qt::white, 2);
        // The first arrow points up at x 21 and the second points down at x 25.5, beside the
        // figure.
        arrow(p, QPointF(21, 21), QPointF(21, 7));
        arrow(p, QPointF(25.5, 7), QPointF(25.5, 21));
    });
}

// A checked list under a magnifying glass: the data looked over before the meeting closes.
QImage preparazioneDati() {
    return icon(QColor(0x00, 0x69, 0x5c), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 6, 15, 19));
        pen(p, QColor(0x00, 0x69, 0x5c), 1.4);
        // Each row draws a tick of two strokes meeting at (10, y+1.3), followed by a text line
        // from x 13.5 to 18.5.
        for (double y : {11.0, 15.5, 20.0}) {
            p.drawLine(QPointF(8.5, y), QPointF(10, y + 1.3));
            p.drawLine(QPointF(10, y + 1.3), QPointF(12, y - 1.2));
            p.drawLine(QPointF(13.5, y), QPointF(18.5, y));
        }
        pen(p, QColor(0xff, 0xca, 0x28), 2.2);
        // The brush is still the sheet's light fill, so the lens would cover the ticks under it
        // without this.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(20.5, 19.5), 4.2, 4.2);
        // The handle starts at offset (3,3) from the lens centre, about 4.24 units away, which is
        // on the rim of the 4.2 radius.
        p.drawLine(QPointF(23.5, 22.5), QPointF(27, 26));
    });
}

// The mark of the suite: a rounded square with a stylised open register.
void mark(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    g.setColorAt(1, QColor(0x0d, 0x47, 0xa1));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The corner radius is 18% of the width: 2.88 px for the 16 px mini mark and 20.16 px for the
    // 112 px splash mark.
    p.drawRoundedRect(r, r.width() * 0.18, r.width() * 0.18);
    // Coordinates are given on a 32-unit grid and scaled by u: 0.5 at 16 px, 2.75 at 88 px, 3.5 at
    // 112 px.
    const double u = r.width() / 32.0;
    auto at = [&](double x, double y) { return r.topLeft() + QPointF(x * u, y * u); };
    p.setBrush(kPaper);
    QPainterPath left, right;
    // The two pages meet at the spine x = 16. Each page curves from the spine top out to its outer
    // edge at x 6 or 26, goes down, and curves back to the spine at y 24.5.
    left.moveTo(at(16, 9));
    left.quadTo(at(11, 7), at(6, 8.5));
    left.lineTo(at(6, 24));
    left.quadTo(at(11, 22.5), at(16, 24.5));
    left.closeSubpath();
    right.moveTo(at(16, 9));
    right.quadTo(at(21, 7), at(26, 8.5));
    right.lineTo(at(26, 24));
    right.quadTo(at(21, 22.5), at(16, 24.5));
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    pen(p, QColor(0xff, 0xb3, 0x00), 1.6 * u);
    // The two-stroke tick on the right page uses a pen width scaled by u, so it keeps its
    // proportion at every size.
    p.drawLine(at(18.5, 17), at(20.5, 19.5));
    p.drawLine(at(20.5, 19.5), at(24, 13));
}

QImage miniLogo() {
    QImage image(50, 20, QImage::Format_ARGB32_Premultiplied);
    // Unlike the icons, the mini logo has an opaque background.
    image.fill(QColor(0xec, 0xef, 0xf1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    mark(p, QRectF(2, 2, 16, 16));
    p.setPen(kInk);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // The text box starts at x 20, 2 px past the 16 px mark drawn at x 2, and fills the remaining
    // 30 px.
    p.drawText(QRectF(20, 0, 30, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kr"));
    return image;
}

QImage splash() {
    QImage image(420, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 240);
    g.setColorAt(0, QColor(0xe3, 0xf2, 0xfd));
    g.setColorAt(1, QColor(0xbb, 0xde, 0xfb));
    // The gradient covers every pixel, so the image needs no fill() beforehand.
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(0, 200, 420, 40), QColor(0x0d, 0x47, 0xa1));
    // The text column at x 160 starts 20 px past the mark's right edge (28 + 112).
    mark(p, QRectF(28, 40, 112, 112));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x0d, 0x47, 0xa1));
    p.drawText(QRectF(160, 50, 250, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mirello"));
    p.drawText(QRectF(160, 88, 250, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Scrutinio"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(kInk);
    p.drawText(QRectF(160, 130, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Scrutini e statistiche di classe"));
    p.setPen(Qt::white);
    // The box ends at x 408, keeping the right-aligned text 12 px from the image edge inside the
    // bottom band (y 200–240).
    p.drawText(QRectF(0, 200, 408, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Caricamento in corso..."));
    return image;
}

QImage aboutLogo(const QColor& band, const Draw& glyph) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    mark(p, QRectF(4, 4, 88, 88));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(band);
    // The badge circle has radius 19 at (74,74) and overlaps the mark's lower-right corner. Its 2
    // px outline separates it from the mark.
    p.drawEllipse(QPointF(74, 74), 19, 19);
    // The glyph's 32-unit box is scaled to 28.8 px and moved so its centre (16,16) lands on the
    // badge centre: 74 − 16×0.9 = 59.6, and 59.6 + 14.4 = 74.
    p.translate(74 - 16 * 0.9, 74 - 16 * 0.9);
    p.scale(0.9, 0.9);
    glyph(p);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QGuiApplication is built. A GUI application is needed for
    // fonts and text drawing, and "offscreen" lets it run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A wrong argument count exits with 2, and a write failure exits with 1.
    if (argc != 2) {
        QTextStream(stderr) << "uso: generate_icons CARTELLA\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // Each name is used both as the PNG file name and as the entry in the resource list. One name
    // contains a space.
    const QList<QPair<QString, QImage>> images = {
        {QStringLiteral("CARPERCLS"), carPerCls()},
        {QStringLiteral("DATIANAGRAFICI"), datiAnagrafici()},
        {QStringLiteral("PERCORSO"), percorso()},
        {QStringLiteral("IMPORT"), importIcon()},
        {QStringLiteral("EXPORT"), exportIcon()},
        {QStringLiteral("PARAMETRI"), parametri()},
        {QStringLiteral("UPDNRALU"), updnrAlu()},
        {QStringLiteral("PREPARAZIONE DATI"), preparazioneDati()},
        {QStringLiteral("KRMINILOGO"), miniLogo()},
        {QStringLiteral("KRSPLASH"), splash()},
        {QStringLiteral("KRABOUTLOGO_ALUNNI"),
         aboutLogo(QColor(0x2e, 0x7d, 0x32), [](QPainter& p) { person(p, QPointF(19, 27), 1.6, Qt::white); })},
        {QStringLiteral("KRABOUTLOGO_PERSONALE"), aboutLogo(QColor(0x6a, 0x1b, 0x9a),
                                                            [](QPainter& p) {
                                                                // These are two figures side by side at scale 1.3.
                                                                person(p, QPointF(14, 27), 1.3, Qt::white);
                                                                person(p, QPointF(25, 27), 1.3, Qt::white);
                                                            })},
        {QStringLiteral("KRABOUTLOGO_RISORSE"), aboutLogo(QColor(0xef, 0x8f, 0x00),
                                                          [](QPainter& p) {
                                                              p.setPen(Qt::NoPen);
                                                              p.setBrush(Qt::white);
                                                              // The glyph is a plain filled rectangle in the
                                                              // 32-unit box.
                                                              p.drawRect(QRectF(7, 9, 18, 16));
                                                          })},
        {QStringLiteral("KRABOUTLOGO_ORGANIZZAZIONE"), aboutLogo(QColor(0x00, 0x83, 0x8f),
                                                                 [](QPainter& p) {
                                                                     pen(p, Qt::white, 2.4);
                                                                     // The glyph is a stem down to a crossbar at y 16,
                                                                     // with legs descending at both ends.
                                                                     p.drawLine(QPointF(16, 8), QPointF(16, 16));
                                                                     p.drawLine(QPointF(8, 16), QPointF(24, 16));
                                                                     p.drawLine(QPointF(8, 16), QPointF(8, 24));
                                                                     p.drawLine(QPointF(24, 16), QPointF(24, 24));
                                                                 })},
    };

    QFile qrc(out.filePath(QStringLiteral("KrLCommon.qrc")));
    // Truncate replaces any earlier list in the folder.
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "impossibile scrivere " << qrc.fileName() << '\n';
        return 1;
    }
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/\">\n";
    for (const auto& [name, image] : images) {
        const QString file = name + QStringLiteral(".png");
        // The PNG format is chosen from the ".png" suffix. On a failure the list written so far is
        // left incomplete.
        if (!image.save(out.filePath(file))) {
            QTextStream(stderr) << "impossibile scrivere " << out.filePath(file) << '\n';
            return 1;
        }
        list << "    <file>" << file << "</file>\n";
    }
    // The stream is declared after the file, so it is destroyed first and flushes into the
    // still-open file before the file closes.
    list << "  </qresource>\n</RCC>\n";
    return 0;
}
