// Lays out a Markdown text as an A4 PDF (with page numbers) and as an HTML page:
//   make_manual TEXT.md OUT.pdf OUT.html [TITLE]

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

namespace {

// The reason is printed with the tool's name and 1 is returned, so callers can write `return
// fail(...)`.
int fail(const QString& why) {
    QTextStream(stderr) << "make_manual: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before QGuiApplication, which is needed for fonts and PDF
    // painting without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The fifth argument, the title, is optional.
    if (argc != 4 && argc != 5) {
        QTextStream(stderr) << "uso: make_manual TESTO.md MANUALE.pdf GUIDA.html [TITOLO]\n";
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString pdfPath = QString::fromLocal8Bit(argv[2]);
    const QString htmlPath = QString::fromLocal8Bit(argv[3]);
    const QString title = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("Mirello Scrutinio - Manuale");

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("impossibile leggere %1").arg(source));
    const QString markdown = QString::fromUtf8(in.readAll());

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    // The default font is set before parsing, so text with no font of its own takes 10.5 pt.
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    // Headings in the blue of the programs' mark.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Level 0 means the block is not a heading.
        if (block.blockFormat().headingLevel() == 0)
            continue;
        QTextCursor cursor(block);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat heading;
        heading.setForeground(QColor(0x0d, 0x47, 0xa1));
        // Merging changes only the colour, so the sizes and weights the Markdown gave the headings
        // remain.
        cursor.mergeCharFormat(heading);
    }

    QPdfWriter pdf(pdfPath);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("Mirello Scrutinio"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                  QPageLayout::Millimeter));
    // At 300 dpi the writer's device units are dots of 1/300 inch.
    pdf.setResolution(300);
    // print paginates the text to the A4 page inside the 18 mm margins and numbers each page.
    document.print(&pdf);

    // The title is set after printing, so only the HTML page takes this fixed title. The PDF keeps
    // the one given to the writer.
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Mirello Scrutinio - Guida in linea"));
    QFile html(htmlPath);
    if (!html.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("impossibile scrivere %1").arg(htmlPath));
    html.write(document.toHtml().toUtf8());
    // A failed flush is reported as a write failure of the HTML file.
    if (!html.flush())
        return fail(QStringLiteral("impossibile scrivere %1").arg(htmlPath));
    return 0;
}
