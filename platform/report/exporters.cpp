/*
 * Turns a laid-out Document into output files: plain text on a character grid, CSV, standalone
 * HTML and RTF, each built in memory from the pages' boxes, while PDF is handed to writePdf. Text
 * and RTF work page by page. CSV goes through rowsOf, which merges the pieces of each band
 * instance across pages into cells ordered by x. exportDocument picks the serializer and writes
 * the bytes atomically, and formatForFileName maps a file extension to a format.
 */
#include "platform/report/exporters.h"

#include "platform/files/atomicfile.h"
#include "platform/report/error.h"
#include "platform/report/painter.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <map>

namespace rpt {

namespace {

// The grid cell of exportText: 2 mm a column and a sixth of an inch, about 4.23 mm, a row.
constexpr double kColMm = 2.0;
constexpr double kRowMm = 25.4 / 6;

// A body box is one outside page headers and footers and not a repeated copy; exportCsv keeps only
// these.
bool isBody(const Box& b) {
    return b.bandKind != BandKind::PageHeader && b.bandKind != BandKind::PageFooter && !b.repeated;
}

// Text boxes grouped by band instance, in the order the rows appear; pieces of a split
// band are merged (texts at the same x joined with a line break).
std::vector<std::vector<std::pair<double, QString>>> rowsOf(const Document& doc, bool bodyOnly) {
    // `rows` maps a band instance (Box::row) to its cells keyed by rounded x, across all pages.
    // `order` keeps the rows in the order they first appear, which the map alone would lose.
    std::vector<int> order;
    std::map<int, std::map<double, QString>> rows;
    for (const Page& page : doc.pages) {
        std::vector<const Box*> boxes;
        for (const Box& b : page.boxes)
            if (b.kind == Box::Kind::Text && (!bodyOnly || isBody(b)))
                boxes.push_back(&b);
        // Within a page, boxes go top to bottom. Tops within 0.01 mm count as equal and keep their
        // original order, so the pieces of a split band join in reading order.
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](const Box* a, const Box* b) { return a->rect.top() < b->rect.top() - 0.01; });
        for (const Box* b : boxes) {
            if (!rows.count(b->row))
                order.push_back(b->row);
            // x is rounded to hundredths of a millimetre so pieces meant to align share a cell.
            // 20.004 and 19.996 both become 20.00, and their texts are joined with a line break.
            const double x = std::round(b->rect.left() * 100) / 100;
            QString& cell = rows[b->row][x];
            const QString text = b->lines.join(QLatin1Char('\n'));
            cell = cell.isEmpty() ? text : cell + QLatin1Char('\n') + text;
        }
    }
    // The inner map already orders the cells by x, from left to right.
    std::vector<std::vector<std::pair<double, QString>>> out;
    for (int r : order) {
        std::vector<std::pair<double, QString>> cells(rows[r].begin(), rows[r].end());
        out.push_back(std::move(cells));
    }
    return out;
}

// A field is quoted only when needed. say "hi" becomes "say ""hi""", and ' a' is quoted for its
// leading blank.
QString csvField(const QString& s) {
    const bool quote = s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
                       s.contains(QLatin1Char('\r')) || (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()));
    if (!quote)
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

// A font family as a quoted CSS string inside an HTML attribute: CSS escapes for quotes,
// backslashes and control characters, then HTML escapes (the apostrophe too).
QString cssFamily(const QString& family) {
    // Each listed character becomes a CSS hex escape closed by a space, so O'Hara becomes O\27
    // Hara and no raw quote reaches the string.
    QString css;
    for (const QChar c : family) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char(';') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            css += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            css += c;
    }
    return css.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

// Backslashes and braces are escaped, a newline becomes \line and a tab becomes \tab. Other
// control characters are dropped.
QByteArray rtfText(const QString& s) {
    QByteArray out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80 && u >= 0x20) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

// Each page's text boxes are placed from left to right. When two land on the same row, the
// leftmost keeps its column and later ones are pushed right.
QString exportText(const Document& doc) {
    QString out;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        std::map<int, QString> grid;
        std::vector<const Box*> boxes;
        for (const Box& b : doc.pages[p].boxes)
            if (b.kind == Box::Kind::Text)
                boxes.push_back(&b);
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](const Box* a, const Box* b) { return a->rect.left() < b->rect.left(); });
        for (const Box* b : boxes) {
            for (int i = 0; i < b->lines.size(); ++i) {
                const QString line = b->lines[i];
                if (line.trimmed().isEmpty())
                    continue;
                // One grid row per line of the box, from millimetres: a line starting 42.3 mm down
                // the page goes to row round(42.3 / 4.233) = 10.
                const int row = int(std::round((b->rect.top() + kTextPadY + i * b->lineHeight) / kRowMm));
                int col = int(std::round((b->rect.left() + kTextPadX) / kColMm));
                const int width = int(std::round((b->rect.width() - 2 * kTextPadX) / kColMm));
                // Right-aligned text ends at the box's last column, and centred text starts half
                // the spare width in. A line wider than its box keeps the left column.
                if (b->style.align == Align::Right)
                    col += std::max(0, width - int(line.size()));
                else if (b->style.align == Align::Center)
                    col += std::max(0, (width - int(line.size())) / 2);
                // The row holds "Nome" in columns 0–3 (used = 4), and a text asks for column 2: it
                // moves to column 5, leaving one blank. A text starting past the end keeps its
                // column.
                QString& r = grid[row];
                // Never write over text already there: move right past it.
                int used = int(r.size());
                while (used > 0 && r[used - 1] == QLatin1Char(' '))
                    --used;
                if (used > 0 && col <= used)
                    col = used + 1;
                if (r.size() < col + line.size())
                    r.resize(col + line.size(), QLatin1Char(' '));
                r.replace(col, line.size(), line);
            }
        }
        // Rows count from the top of the page and the map walks them in order. Missing rows, those
        // above the first text included, become empty lines, and each row loses its trailing
        // blanks.
        int lastRow = -1;
        for (const auto& [row, text] : grid) {
            for (int k = lastRow + 1; k < row; ++k)
                out += QLatin1Char('\n');
            QString t = text;
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            out += t + QLatin1Char('\n');
            lastRow = row;
        }
    }
    return out;
}

QByteArray exportCsv(const Document& doc) {
    QString out;
    for (const auto& row : rowsOf(doc, true)) {
        QStringList fields;
        for (const auto& cell : row)
            fields << csvField(cell.second);
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // An empty document gives the byte-order mark alone.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QString exportHtml(const Document& doc) {
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           htmlEscape(doc.title) +
           QStringLiteral(
               "</title>\n<style>\n"
               "body{background:#888;margin:0;padding:8px}\n"
               ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}\n"
               ".t{position:absolute;white-space:pre;box-sizing:border-box;padding:0.3mm 0.5mm;line-height:1.16}\n"
               ".r,.l{position:absolute;box-sizing:border-box}\n"
               "</style>\n</head>\n<body>\n");
    for (const Page& page : doc.pages) {
        out +=
            QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(mm(page.width), mm(page.height));
        for (const Box& b : page.boxes) {
            // normalized turns a negative width or height into its positive equivalent, since CSS
            // sizes cannot be negative.
            const QRectF r = b.rect.normalized();
            QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
            if (b.fill.isValid())
                style += QStringLiteral("background:%1;").arg(b.fill.name());
            if (b.border)
                style += QStringLiteral("border:%1 solid %2;").arg(mm(b.strokeWidth), b.stroke.name());
            switch (b.kind) {
            case Box::Kind::Text: {
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                             .arg(cssFamily(b.style.family))
                             .arg(b.style.size)
                             .arg(b.style.color.name());
                if (b.style.bold)
                    style += QStringLiteral("font-weight:bold;");
                if (b.style.italic)
                    style += QStringLiteral("font-style:italic;");
                if (b.style.underline)
                    style += QStringLiteral("text-decoration:underline;");
                if (b.style.align == Align::Right || b.style.align == Align::Center)
                    style +=
                        QStringLiteral("text-align:%1;")
                            .arg(b.style.align == Align::Right ? QStringLiteral("right") : QStringLiteral("center"));
                QStringList lines;
                for (const QString& l : b.lines)
                    lines << htmlEscape(l);
                out += QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
                           .arg(style, lines.join(QStringLiteral("<br>")));
                break;
            }
            case Box::Kind::Line: {
                // A line box runs from the rect's top-left to its bottom-right corner. It is drawn
                // as a zero-height div as long as the segment, with a top border, rotated about
                // its start. QLineF::angle counts counter-clockwise and CSS rotate clockwise,
                // hence the minus: a segment going down-right has angle 315 and rotates by
                // -315deg, which equals 45deg clockwise.
                const QLineF line(b.rect.topLeft(), b.rect.bottomRight());
                const double len = line.length();
                out += QStringLiteral("<div class=\"l\" style=\"left:%1;top:%2;width:%3;height:0;"
                                      "border-top:%4 solid %5;transform-origin:0 0;transform:rotate(%6deg)\"></div>\n")
                           .arg(mm(line.x1()), mm(line.y1()), mm(len), mm(b.strokeWidth), b.stroke.name())
                           .arg(-line.angle(), 0, 'f', 2);
                break;
            }
            case Box::Kind::Rect:
            // Image boxes come out like rectangles: an empty div showing only the fill and border
            // built into style.
            case Box::Kind::Image: out += QStringLiteral("<div class=\"r\" style=\"%1\"></div>\n").arg(style); break;
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

QByteArray exportRtf(const Document& doc) {
    constexpr double kTwipsPerMm = 1440 / 25.4;
    constexpr double kMarginMm = 10;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    // The paper size comes from the first page alone. A twip is 1/1440 inch, about 56.69 per mm,
    // so each 10 mm margin is 567 twips.
    if (!doc.pages.empty())
        out += "\\paperw" + QByteArray::number(qRound(doc.pages[0].width * kTwipsPerMm)) + "\\paperh" +
               QByteArray::number(qRound(doc.pages[0].height * kTwipsPerMm)) + "\\margl" +
               QByteArray::number(qRound(kMarginMm * kTwipsPerMm)) + "\\margr" +
               QByteArray::number(qRound(kMarginMm * kTwipsPerMm)) + "\\margt" +
               QByteArray::number(qRound(kMarginMm * kTwipsPerMm)) + "\\margb" +
               QByteArray::number(qRound(kMarginMm * kTwipsPerMm)) + "\n";
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        if (p > 0)
            out += "\\page\n";
        // Boxes of one band instance on this page, left to right.
        std::map<int, std::vector<const Box*>> byRow;
        // Band instances keep the order of their first box on the page; boxes of the same row are
        // gathered wherever they sit in page.boxes.
        std::vector<int> order;
        for (const Box& b : doc.pages[p].boxes) {
            if (b.kind != Box::Kind::Text)
                continue;
            if (!byRow.count(b.row))
                order.push_back(b.row);
            byRow[b.row].push_back(&b);
        }
        for (int row : order) {
            auto& boxes = byRow[row];
            std::stable_sort(boxes.begin(), boxes.end(),
                             [](const Box* a, const Box* b) { return a->rect.left() < b->rect.left(); });
            QByteArray para = "\\pard\\plain";
            // Tab stops sit at the left edge of each later box, measured from the margin. A box at
            // 60 mm gets a stop at (60 − 10) × 56.69 ≈ 2835 twips, and edges inside the margin
            // clamp to 0.
            for (size_t i = 1; i < boxes.size(); ++i)
                para +=
                    "\\tx" + QByteArray::number(std::max(0, qRound((boxes[i]->rect.left() - kMarginMm) * kTwipsPerMm)));
            const Box& first = *boxes.front();
            // The first box sets the paragraph's left indent instead of a tab stop, so the text
            // before the first \tab starts there.
            const int indent = std::max(0, qRound((first.rect.left() - kMarginMm) * kTwipsPerMm));
            para += "\\li" + QByteArray::number(indent) + "\\f0 ";
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& b = *boxes[i];
                if (i > 0)
                    para += "\\tab ";
                // \fs counts half-points, so a 10 pt text gives \fs20. Each box is its own group,
                // so its bold and italic end with it.
                para += "{\\fs" + QByteArray::number(qRound(b.style.size * 2));
                if (b.style.bold)
                    para += "\\b";
                if (b.style.italic)
                    para += "\\i";
                para += ' ';
                para += rtfText(b.lines.join(QLatin1Char('\n')));
                para += '}';
            }
            out += para + "\\par\n";
        }
    }
    out += "}\n";
    return out;
}

bool formatForFileName(const QString& fileName, ExportFormat* format) {
    const QString f = fileName.toLower();
    // The extension is matched without regard to case. On an unknown one the function returns
    // false and leaves *format untouched.
    if (f.endsWith(QLatin1String(".pdf")))
        *format = ExportFormat::Pdf;
    else if (f.endsWith(QLatin1String(".html")) || f.endsWith(QLatin1String(".htm")))
        *format = ExportFormat::Html;
    else if (f.endsWith(QLatin1String(".rtf")))
        *format = ExportFormat::Rtf;
    else if (f.endsWith(QLatin1String(".csv")))
        *format = ExportFormat::Csv;
    else if (f.endsWith(QLatin1String(".txt")))
        *format = ExportFormat::Text;
    else
        return false;
    return true;
}

void exportDocument(const Document& doc, ExportFormat format, const QString& fileName) {
    QByteArray bytes;
    switch (format) {
    // PDF writes its own file and returns without the atomic write below.
    case ExportFormat::Pdf: writePdf(doc, fileName); return;
    case ExportFormat::Html: bytes = exportHtml(doc).toUtf8(); break;
    case ExportFormat::Rtf: bytes = exportRtf(doc); break;
    case ExportFormat::Csv: bytes = exportCsv(doc); break;
    case ExportFormat::Text: bytes = exportText(doc).toUtf8(); break;
    }
    try {
        files::writeFileAtomically(fileName, bytes);
    } catch (const files::WriteError& e) {
        // A write failure is rethrown as rpt::Error carrying the same message.
        throw Error(e.message());
    }
}

} // namespace rpt
