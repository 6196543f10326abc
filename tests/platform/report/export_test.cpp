// Exporters over a tiny laid-out document, and a PDF read back with pdftotext.
#include "support.h"

#include "platform/report/error.h"
#include "platform/report/exporters.h"
#include "platform/report/painter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace rpt;
using namespace rpt::test;

namespace {

// Text box helper: 5 mm of height per line, band name taken from the kind, and a fixed 4.2 mm line
// height.
Box text(double x, double y, double w, const QStringList& lines, int row, BandKind kind = BandKind::Data) {
    Box b;
    b.kind = Box::Kind::Text;
    b.rect = QRectF(x, y, w, 5 * lines.size());
    b.lines = lines;
    b.row = row;
    b.bandKind = kind;
    b.band = bandKindName(kind);
    b.lineHeight = 4.2;
    return b;
}

// Two pages: a page header, a row with a semicolon, quotes and a line break, accented
// letters, a repeated header on page 2 and a band split over the two pages.
Document tinyDocument() {
    Document d;
    d.title = QStringLiteral("Prova <1>");
    Page p1;
    p1.width = 100;
    p1.height = 60;
    p1.boxes.push_back(text(10, 5, 80, {QStringLiteral("Intestazione")}, 0, BandKind::PageHeader));
    p1.boxes.push_back(text(10, 12, 30, {QStringLiteral("Alunno")}, 1, BandKind::Header));
    p1.boxes.push_back(text(40, 12, 30, {QStringLiteral("Voto")}, 1, BandKind::Header));
    p1.boxes.push_back(text(10, 18, 30, {QStringLiteral("Niccolò D'Amato")}, 2));
    p1.boxes.push_back(text(40, 18, 30, {QStringLiteral("6; \"buono\"")}, 2));
    p1.boxes.push_back(text(10, 24, 30, {QStringLiteral("Città")}, 3));
    p1.boxes.push_back(text(40, 24, 30, {QStringLiteral("prima riga")}, 3));
    // Page 2 keeps page 1's width and height but none of its boxes.
    Page p2 = p1;
    p2.boxes.clear();
    Box rep = text(10, 5, 30, {QStringLiteral("Alunno")}, 1, BandKind::Header);
    // Marks this header as a page-2 copy; the CSV below writes "Alunno;Voto" only once.
    rep.repeated = true;
    p2.boxes.push_back(rep);
    // Row 3 again: its second piece, which the exporters must join to "prima riga".
    p2.boxes.push_back(text(40, 11, 30, {QStringLiteral("seconda riga")}, 3));
    // A line box has no text, and neither the CSV nor the text output shows anything for it.
    Box line;
    line.kind = Box::Kind::Line;
    line.rect = QRectF(QPointF(10, 30), QPointF(90, 30));
    p2.boxes.push_back(line);
    d.pages = {p1, p2};
    return d;
}

// The page header is left out of the CSV. Row 3's two pieces become one field joined by a newline.
// A field holding ';', a quote or a newline is quoted, with inner quotes doubled, and rows end in
// CRLF. The expected output starts with a byte-order mark.
TEST(Export, CsvQuotesAndMergesSplitRows) {
    const QByteArray csv = exportCsv(tinyDocument());
    EXPECT_EQ(csv.toStdString(), "\xEF\xBB\xBF"
                                 "Alunno;Voto\r\n"
                                 "Niccolò D'Amato;\"6; \"\"buono\"\"\"\r\n"
                                 "Città;\"prima riga\nseconda riga\"\r\n");
}

// In the expected output, x 10 mm lands at column 5 and x 40 at column 20. The 15-character name
// fills columns 5 to 19, so "6;" follows one space later instead of overwriting it. A form feed
// separates the pages.
TEST(Export, TextPlacesTextOnAGrid) {
    EXPECT_EQ(exportText(tinyDocument()).toStdString(), "\n"
                                                        "     Intestazione\n"
                                                        "\n"
                                                        "     Alunno         Voto\n"
                                                        "     Niccolò D'Amato 6; \"buono\"\n"
                                                        "\n"
                                                        "     Città          prima riga\n"
                                                        "\f\n"
                                                        "     Alunno\n"
                                                        "\n"
                                                        "                    seconda riga\n");
}

// The left, top, width and height come from the box rect (40, 18, 30, 5) in millimetres with two
// decimals. Double quotes become &quot;, but the apostrophe stays as it is.
TEST(Export, HtmlEscapesAndPlacesBoxes) {
    const QString html = exportHtml(tinyDocument());
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Prova &lt;1&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("left:40.00mm;top:18.00mm;width:30.00mm;height:5.00mm;")));
    EXPECT_TRUE(html.contains(QStringLiteral(">6; &quot;buono&quot;</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Niccolò D'Amato</div>")));
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
}

TEST(Export, HtmlEscapesATemplateFontFamily) {
    // A family that would close the style attribute and open a script, or end the CSS string.
    Document d = tinyDocument();
    // Boxes 3 and 4 are the two data cells of row 2, so both styled divs are checked below.
    d.pages[0].boxes[3].style.family = QStringLiteral("x'\"><script>alert(1)</script>");
    d.pages[0].boxes[4].style.family = QStringLiteral("a';background:url(x);b:'\\");
    const QString html = exportHtml(d);
    EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html.toStdString();
    // The second family must not end the quoted CSS string early and add its own declarations.
    EXPECT_FALSE(html.contains(QStringLiteral("';background"))) << html.toStdString();
    // Every style attribute still ends where it should: one '>' closes each text div.
    EXPECT_TRUE(html.contains(QStringLiteral(">Niccolò D'Amato</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">6; &quot;buono&quot;</div>")));
    // Inside the CSS string, each ' " > < becomes a CSS hex escape followed by a space, so neither
    // the string nor the attribute can close early.
    EXPECT_TRUE(
        html.contains(QStringLiteral("font-family:'x\\27 \\22 \\3e \\3c script\\3e alert(1)\\3c /script\\3e ';")))
        << html.toStdString();
}

TEST(Export, RtfEscapesAndEncodesAccents) {
    const QByteArray rtf = exportRtf(tinyDocument());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.contains("Niccol\\u242?"));
    EXPECT_TRUE(rtf.contains("Citt\\u224?"));
    EXPECT_TRUE(rtf.contains("\\page"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    // Braces and backslashes of the text are escaped.
    Document d = tinyDocument();
    // Box 1 is the "Alunno" header cell, so this text is exported on page 1.
    d.pages[0].boxes[1].lines = {QStringLiteral("a{b}\\c")};
    EXPECT_TRUE(exportRtf(d).contains("a\\{b\\}\\\\c"));
}

TEST(Export, PdfReadsBackWithPdfToText) {
    ensureApp();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test is skipped, not failed, on machines without poppler's pdftotext.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prova.pdf"));
    // Laid out by the engine so the fonts measured are the fonts painted.
    auto t = parse(QStringLiteral(R"(<report title="Quadro">
        <page width="148" height="105" left="10" right="10" top="10" bottom="10"/>
        <dataset name="alunni"/>
        <page-footer height="6"><text width="128" height="5" align="right">Pagina [PAGE] di [TOTALPAGES]</text></page-footer>
        <data dataset="alunni">
          <band height="6"><text width="60" height="6" bold="true">[alunni.sAnaCognome]</text><text x="60" width="30" height="6" align="right">[alunni.fMedia]</text></band>
        </data>
      </report>)"));
    auto alunni = makeTable({QStringLiteral("sAnaCognome:string"), QStringLiteral("fMedia:r8")},
                            {{QStringLiteral("Niccolò Bianchi"), 7.25}, {QStringLiteral("Zoë Perrone"), 6.5}});
    DataBinding data;
    TableDataSet set(alunni.get());
    data.add(QStringLiteral("alunni"), &set);
    writePdf(render(*t, data, fixedTime()), file);

    QProcess p;
    // "-layout" keeps the page's columns together, and "-" sends the text to standard output for
    // reading back.
    p.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Niccolò Bianchi"))) << out.toStdString();
    // The value 7.25 is printed with a decimal comma.
    EXPECT_TRUE(out.contains(QStringLiteral("7,25")));
    EXPECT_TRUE(out.contains(QStringLiteral("Zoë Perrone")));
    // Both rows fit on one page, so [PAGE] and [TOTALPAGES] both give 1.
    EXPECT_TRUE(out.contains(QStringLiteral("Pagina 1 di 1")));

    // The fonts are embedded.
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    if (!pdffonts.isEmpty()) {
        QProcess f;
        f.start(pdffonts, {file});
        ASSERT_TRUE(f.waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(f.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdffonts prints two header lines before the font rows; font rows therefore start at
        // index 2, and at least one is required.
        ASSERT_GE(lines.size(), 3);
        for (int i = 2; i < lines.size(); ++i) {
            // Each font row must name DejaVu and contain " yes ", which this test takes as the
            // embedded mark.
            EXPECT_TRUE(lines[i].contains(QStringLiteral("DejaVu"))) << lines[i].toStdString();
            EXPECT_TRUE(lines[i].contains(QStringLiteral(" yes "))) << lines[i].toStdString();
        }
    }
}

TEST(Export, UnwritableFileIsAnError) {
    // The folder /nonesiste does not exist, so both the CSV export and the PDF write must throw
    // rpt::Error.
    EXPECT_THROW(exportDocument(tinyDocument(), ExportFormat::Csv, QStringLiteral("/nonesiste/x.csv")), Error);
    ensureApp();
    EXPECT_THROW(writePdf(tinyDocument(), QStringLiteral("/nonesiste/x.pdf")), Error);
}

TEST(Paint, JustifiedLinesReachBothEdgesButTheLastLineOfAParagraph) {
    ensureApp();
    // The same paragraph left-aligned and justified; each box painted alone.
    const QString text = QStringLiteral("Il consiglio di classe, esaminati gli atti e sentiti i docenti, delibera "
                                        "all'unanimità quanto segue.\nFine.");
    // Both bands hold the same text; only align differs, so any difference in right edges comes
    // from justification.
    auto t = parse(QStringLiteral(R"(<report><page width="120" height="80" left="10" right="10" top="5" bottom="5"/>
        <band height="30"><text width="60" height="5" grow="true">%1</text></band>
        <band height="30"><text width="60" height="5" grow="true" align="justify">%1</text></band></report>)")
                       .arg(text));
    DataBinding data;
    const Document doc = render(*t, data, fixedTime());
    std::vector<Box> boxes;
    for (const Page& pg : doc.pages)
        for (const Box& b : pg.boxes)
            boxes.push_back(b);
    ASSERT_EQ(boxes.size(), 2u);
    // At 8 pixels per millimetre the 120 mm page is 960 pixels wide.
    const double dpm = 8; // pixels per millimetre
    // The rightmost inked column of each line of a box, in millimetres from the page's left.
    auto rightEdges = [&](const Box& box) {
        Page page = doc.pages[0];
        page.boxes = {box};
        QImage img(int(page.width * dpm), int(page.height * dpm), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        paintPage(p, page, dpm);
        p.end();
        std::vector<double> edges;
        for (int i = 0; i < box.lines.size(); ++i) {
            // Line i's band runs from the box top plus kTextPadY plus i line heights, trimmed by 2
            // pixels at each end. With lineHeight 4.2 that is 33.6 pixels, so about 29 rows are
            // scanned.
            const int y0 = int((box.rect.top() + kTextPadY + i * box.lineHeight) * dpm) + 2;
            const int y1 = int((box.rect.top() + kTextPadY + (i + 1) * box.lineHeight) * dpm) - 2;
            int right = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        right = std::max(right, x);
            edges.push_back(right / dpm);
        }
        return edges;
    };
    const Box& plain = boxes[0];
    const Box& justified = boxes[1];
    // At least 4 lines ensure at least two lines broken inside the paragraph exist before the last
    // two.
    ASSERT_GE(justified.lines.size(), 4);
    const std::vector<double> l = rightEdges(plain), j = rightEdges(justified);
    // Justified lines should end at the box's inner right edge, allowing about 6 pixels at 0.8 mm.
    const double edge = justified.rect.right() - kTextPadX;
    // The loop skips the last two lines: the paragraph's last line and "Fine.".
    for (int i = 0; i + 2 < justified.lines.size(); ++i) { // lines broken inside the paragraph
        EXPECT_NEAR(j[size_t(i)], edge, 0.8) << i;
        // Justification only moves words right, so the plain edge never passes the justified one.
        EXPECT_LT(l[size_t(i)], j[size_t(i)] + 0.01) << i;
    }
    // The paragraph's last line and the one-word paragraph after it stay left.
    EXPECT_NEAR(j[j.size() - 2], l[l.size() - 2], 0.2);
    EXPECT_NEAR(j.back(), l.back(), 0.2);
}

} // namespace
