/*
 * Builds the template text editor on QPlainTextEdit from three cooperating parts: a LineNumberArea
 * child widget sitting over the left viewport margin, a TemplateHighlighter attached to the
 * document, and extra selections for the current line and the error line. The margin's width
 * follows the block count, and the editor's updateRequest signal scrolls or repaints it. The
 * margin has no drawing of its own and calls back into paintLineNumbers, which can reach
 * QPlainTextEdit's protected block geometry. setErrorLine drives both the red margin row and the
 * underlined error selection. Enter carries the previous line's leading whitespace onto the new
 * line.
 */
#include "platform/report/editor/templatetextedit.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <algorithm>

namespace rpt {

namespace {

// Colours of the template's parts: tags, attribute names, quoted values, [expressions],
// comments.
class TemplateHighlighter : public QSyntaxHighlighter {
public:
    explicit TemplateHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
        m_tag.setForeground(QColor(0x0d, 0x47, 0xa1));
        m_tag.setFontWeight(QFont::Bold);
        m_attribute.setForeground(QColor(0x8e, 0x24, 0xaa));
        m_value.setForeground(QColor(0x2e, 0x7d, 0x32));
        m_expression.setForeground(QColor(0xb7, 0x1c, 0x1c));
        m_expression.setBackground(QColor(0xff, 0xf3, 0xe0));
        m_comment.setForeground(Qt::gray);
        m_comment.setFontItalic(true);
    }

protected:
    // Formats are applied in this order (tags, attribute names, quoted values, expressions, then
    // comments), and each later setFormat overrides earlier ones on the same characters. So an
    // [expression] inside a quoted value shows as an expression, and anything inside a comment
    // shows as comment.
    void highlightBlock(const QString& text) override {
        static const QRegularExpression tag(QStringLiteral("</?[A-Za-z_][\\w.-]*|/?>|<\\?xml|\\?>"));
        static const QRegularExpression attribute(QStringLiteral("([A-Za-z_][\\w.-]*)\\s*="));
        static const QRegularExpression value(QStringLiteral("\"[^\"]*\""));
        // Brackets may not nest: in "[A[B]]" only "[B]" matches, because the match tried at the
        // first '[' fails on the second '['.
        static const QRegularExpression expression(QStringLiteral("\\[[^\\[\\]]*\\]"));
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), m_tag);
        }
        for (auto it = attribute.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), m_attribute);
        }
        for (auto it = value.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), m_value);
        }
        for (auto it = expression.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), m_expression);
        }
        // Comments, which may run over several lines: state 1 = inside one.
        setCurrentBlockState(0);
        // Example: the line "a <!-- b" finds no "-->", formats from "<!--" to the end of the line
        // and sets state 1. The next line "c --> d" then starts at 0, finds "-->" at 2, formats "c
        // -->" (length 5), and looks for another "<!--" from position 5.
        qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(QStringLiteral("<!--"));
        while (start >= 0) {
            const qsizetype end = text.indexOf(QStringLiteral("-->"), start);
            const qsizetype length = end < 0 ? text.size() - start : end - start + 3;
            if (end < 0)
                setCurrentBlockState(1);
            setFormat(int(start), int(length), m_comment);
            // Searching from start + length resumes after the consumed "-->", so one closing
            // marker is never matched twice.
            start = end < 0 ? -1 : text.indexOf(QStringLiteral("<!--"), start + length);
        }
    }

private:
    // Set once in the constructor and reused for every block.
    QTextCharFormat m_tag, m_attribute, m_value, m_expression, m_comment;
};

// Sized by the editor's lineNumberAreaWidth; the zero height in sizeHint is ignored because
// resizeEvent sets its geometry directly.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(TemplateTextEdit* editor) : QWidget(editor), m_editor(editor) {
        setObjectName(QStringLiteral("lineNumbers"));
    }
    QSize sizeHint() const override { return QSize(m_editor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->paintLineNumbers(event); }

private:
    TemplateTextEdit* m_editor;
};

} // namespace

TemplateTextEdit::TemplateTextEdit(QWidget* parent)
    : QPlainTextEdit(parent), m_numbers(new LineNumberArea(this)), m_highlighter(new TemplateHighlighter(document())) {
    setObjectName(QStringLiteral("edTemplate"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Replaces the family of the system's fixed font; the Monospace style hint lets Qt's font
    // matching pick another fixed-width face if that family is missing.
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab is as wide as two spaces of the current font.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    // The margin width depends on how many digits the block count has, so it is recomputed
    // whenever lines are added or removed.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateMargin(); });
    // A non-zero dy means the view scrolled by dy pixels, so the margin scrolls by the same
    // amount. Otherwise only the changed strip of the margin is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            m_numbers->scroll(0, dy);
        else
            m_numbers->update(0, rect.y(), m_numbers->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateSelections(); });
    // Signals do not fire for the initial empty document, so the margin and the current-line
    // highlight are set up once here.
    updateMargin();
    updateSelections();
}

// Example: 1234 lines gives 1234 → 123 → 12 → 1, so 4 digits. A 50-line text still reserves 3
// digit widths, plus 12 pixels of padding.
int TemplateTextEdit::lineNumberAreaWidth() const {
    int digits = 1;
    for (int max = std::max(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

// Reserves room on the left of the viewport; resizeEvent places the number widget over exactly
// that strip.
void TemplateTextEdit::updateMargin() { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

void TemplateTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // Keeps the margin widget as tall as the contents and as wide as the reserved margin after
    // every resize.
    m_numbers->setGeometry(QRect(r.left(), r.top(), lineNumberAreaWidth(), r.height()));
}

void TemplateTextEdit::paintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_numbers);
    painter.fillRect(event->rect(), QColor(0xee, 0xee, 0xee));
    // Walks the blocks from the first visible one, in viewport coordinates shifted by
    // contentOffset. It stops once a block's top passes the bottom of the repaint rectangle and
    // skips blocks that end above it.
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber() + 1;
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            // The text is right-aligned 6 pixels short of the margin's edge. The error row fills
            // the whole block height, which for a wrapped block could be taller than one text
            // line.
            const QRect row(0, top, m_numbers->width() - 6, fontMetrics().height());
            if (number == m_errorLine) {
                painter.fillRect(QRect(0, top, m_numbers->width(), bottom - top), QColor(0xe5, 0x39, 0x35));
                painter.setPen(Qt::white);
            } else {
                painter.setPen(Qt::darkGray);
            }
            painter.drawText(row, Qt::AlignRight, QString::number(number));
        }
        // At the end of the document next() gives an invalid block, and the loop condition ends
        // the walk.
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

void TemplateTextEdit::setErrorLine(int line) {
    // An unchanged line skips the repaint. A new one must refresh both the error selection and the
    // margin, since the mark shows in both.
    if (line == m_errorLine)
        return;
    m_errorLine = line;
    updateSelections();
    m_numbers->update();
}

void TemplateTextEdit::updateSelections() {
    // setExtraSelections replaces the whole list, so the current-line and error selections are
    // rebuilt together on every call.
    QList<QTextEdit::ExtraSelection> selections;
    QTextEdit::ExtraSelection current;
    current.format.setBackground(QColor(0xe3, 0xf2, 0xfd));
    current.format.setProperty(QTextFormat::FullWidthSelection, true);
    current.cursor = textCursor();
    // With the selection collapsed, FullWidthSelection paints the cursor's whole line rather than
    // the selected characters.
    current.cursor.clearSelection();
    selections.append(current);
    if (m_errorLine > 0) {
        // Converts the 1-based line to a 0-based block number. A line past the end, for example
        // after the text was shortened since the check, gives an invalid block and leaves no mark.
        const QTextBlock block = document()->findBlockByNumber(m_errorLine - 1);
        if (block.isValid()) {
            QTextEdit::ExtraSelection error;
            error.format.setBackground(QColor(0xff, 0xcd, 0xd2));
            error.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            error.format.setUnderlineColor(Qt::red);
            error.format.setProperty(QTextFormat::FullWidthSelection, true);
            error.cursor = QTextCursor(block);
            selections.append(error);
        }
    }
    setExtraSelections(selections);
}

void TemplateTextEdit::goToLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid())
        return;
    setTextCursor(QTextCursor(block));
    centerCursor();
}

void TemplateTextEdit::keyPressEvent(QKeyEvent* event) {
    // A new line starts under the previous one's first character.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The leading spaces and tabs are read before the default handler splits the block.
        // Example: Enter at the end of "    <band>" gives n = 4, so the new line starts with four
        // spaces. Other keys pass through untouched.
        const QString line = textCursor().block().text();
        qsizetype n = 0;
        while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t')))
            ++n;
        QPlainTextEdit::keyPressEvent(event);
        insertPlainText(line.left(n));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace rpt
