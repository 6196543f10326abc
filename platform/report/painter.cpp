/*
 * Turns laid-out pages into paint. paintPage scales each millimetre box to device dots and draws,
 * in box order, its fill, then its text, line or image, then its frame. writePdf calls it once per
 * page on a QPdfWriter at the layout resolution. It writes through a QSaveFile, so the target file
 * is replaced only when the commit succeeds.
 */
#include "platform/report/painter.h"

#include "platform/report/error.h"
#include "platform/report/measurer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace rpt {

void paintPage(QPainter& p, const Page& page, double dpm) {
    auto dev = [dpm](const QRectF& r) { return QRectF(r.x() * dpm, r.y() * dpm, r.width() * dpm, r.height() * dpm); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Box& b : page.boxes) {
        // Lines keep their direction from topLeft to bottomRight; other boxes are normalized for
        // filling and framing.
        const QRectF r = dev(b.kind == Box::Kind::Line ? b.rect : b.rect.normalized());
        // The fill comes first, so text and frame lie over it.
        if (b.fill.isValid() && b.kind != Box::Kind::Line)
            p.fillRect(r, b.fill);
        switch (b.kind) {
        case Box::Kind::Text: {
            const QFont font = fontFor(b.style);
            p.setFont(font);
            p.setPen(b.style.color);
            // Metrics of the painter's device, so widths are in the same dots as the drawing.
            const QFontMetricsF fm(font, p.device());
            const double left = r.left() + kTextPadX * dpm;
            const double right = r.right() - kTextPadX * dpm;
            for (int i = 0; i < b.lines.size(); ++i) {
                const QString& line = b.lines[i];
                // Lines step by the layout's line height, not the font's, so they sit where the
                // layout measured. The ascent turns the line's top into its baseline.
                const double baseline = r.top() + (kTextPadY + i * b.lineHeight) * dpm + fm.ascent();
                double x = left;
                const qsizetype gaps = line.count(QLatin1Char(' '));
                // wrapped.value(i) is false past the end of the list, so such lines are not
                // spread.
                if (b.style.align == Align::Justify && b.wrapped.value(i) && gaps > 0) {
                    // Words spread to both edges; the last line of a paragraph stays left.
                    const double extra = (right - left - fm.horizontalAdvance(line)) / double(gaps);
                    for (const QString& word : line.split(QLatin1Char(' '))) {
                        p.drawText(QPointF(x, baseline), word);
                        x += fm.horizontalAdvance(word + QLatin1Char(' ')) + std::max(0.0, extra);
                    }
                    continue;
                }
                if (b.style.align == Align::Right || b.style.align == Align::Center) {
                    const double w = fm.horizontalAdvance(line);
                    x = b.style.align == Align::Right ? right - w : left + (right - left - w) / 2;
                }
                p.drawText(QPointF(x, baseline), line);
            }
            break;
        }
        case Box::Kind::Line:
            // At least one dot wide, so hairlines stay visible.
            p.setPen(QPen(b.stroke, std::max(b.strokeWidth * dpm, 1.0)));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        // A rect draws only its fill and frame.
        case Box::Kind::Rect: break;
        case Box::Kind::Image:
            if (!b.image.isNull())
                p.drawImage(r, b.image);
            break;
        }
        // The frame comes last, over the content.
        if (b.border && b.kind != Box::Kind::Line) {
            p.setPen(QPen(b.stroke, std::max(b.strokeWidth * dpm, 1.0)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    p.restore();
}

void writePdf(const Document& doc, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        // The writer's resolution matches the measurer's, so dpm = 720/25.4 ≈ 28.35 dots per
        // millimetre.
        writer.setResolution(int(kLayoutDpi));
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Mirello Scrutinio"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const double dpm = kLayoutDpi / 25.4;
        const Page blank;
        // A document with no pages still gives a PDF with one blank default page.
        const size_t count = std::max<size_t>(doc.pages.size(), 1);
        QPainter painter;
        for (size_t i = 0; i < count; ++i) {
            const Page& page = doc.pages.empty() ? blank : doc.pages[i];
            const QPageSize size(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch);
            // The first page's size must be set before the painter begins. Later pages set it
            // before newPage, so each page may differ.
            if (i == 0) {
                writer.setPageSize(size);
                if (!painter.begin(&writer))
                    throw Error(QStringLiteral("Impossibile creare il PDF \"%1\"").arg(fileName));
            } else {
                writer.setPageSize(size);
                writer.newPage();
            }
            paintPage(painter, page, dpm);
        }
        // The painter and writer end inside the block, before the commit.
        painter.end();
    }
    if (!file.commit())
        throw Error(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace rpt
