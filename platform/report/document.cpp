/*
 * Two readers of a laid-out Document. One is a text dump with one line per box; the other is a
 * case-insensitive text search that returns page and box indices.
 */
#include "platform/report/document.h"

namespace rpt {

QString dumpDocument(const Document& doc) {
    QString out;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        for (const Box& b : doc.pages[p].boxes) {
            QString what;
            switch (b.kind) {
            case Box::Kind::Text: what = QLatin1Char('"') + b.lines.join(QLatin1Char('|')) + QLatin1Char('"'); break;
            case Box::Kind::Line: what = QStringLiteral("line"); break;
            case Box::Kind::Rect: what = QStringLiteral("rect"); break;
            case Box::Kind::Image: what = QStringLiteral("image"); break;
            }
            if (b.fill.isValid())
                what += QStringLiteral(" fill=") + b.fill.name();
            // Pages count from 1 here. A text box gives a line such as: 1 Totals y=12.5 h=4.0
            // x=10.0 "Total|Sum" fill=#ffff00.
            out += QStringLiteral("%1 %2 y=%3 h=%4 x=%5 %6\n")
                       .arg(p + 1)
                       .arg(b.band)
                       .arg(b.rect.top(), 0, 'f', 1)
                       .arg(b.rect.height(), 0, 'f', 1)
                       .arg(b.rect.left(), 0, 'f', 1)
                       .arg(what);
        }
    }
    return out;
}

std::vector<FindHit> findText(const Document& doc, const QString& needle) {
    std::vector<FindHit> hits;
    // Without this check an empty needle would match every text box.
    if (needle.isEmpty())
        return hits;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const auto& boxes = doc.pages[p].boxes;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].kind == Box::Kind::Text &&
                boxes[i].lines.join(QLatin1Char(' ')).contains(needle, Qt::CaseInsensitive))
                hits.push_back({int(p), int(i)});
    }
    return hits;
}

} // namespace rpt
