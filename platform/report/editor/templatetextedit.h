#pragma once

#include <QPlainTextEdit>

class QSyntaxHighlighter;

namespace rpt {

// The template's text: line numbers in a margin, XML and [expression] highlighting, and one
// line that can be marked as the one in error.
class TemplateTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TemplateTextEdit(QWidget* parent = nullptr);

    // Marks `line` (1-based) as wrong; 0 clears the mark.
    void setErrorLine(int line);
    int errorLine() const { return m_errorLine; }

    // Puts the cursor at the start of `line` (1-based) and shows it.
    void goToLine(int line);
    int cursorLine() const { return textCursor().blockNumber() + 1; }

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateMargin();
    void updateSelections();

    QWidget* m_numbers;
    QSyntaxHighlighter* m_highlighter;
    int m_errorLine = 0;
};

} // namespace rpt
