#pragma once

// A grid of text cells in which each cell can also carry one object: heading rows and columns
// that stay in place while the rest scrolls by whole cells, a current cell, an in-place editor,
// and the events a form hangs its logic on. Only the cells in view are painted.
//
// Keyboard: arrows, Home/End (with Ctrl: the corners), Page Up/Down move the current cell
// (with Ctrl they are left to the window, which turns its pages by them);
// typing a character opens the editor with that character, F2 or Enter opens it on the text,
// Backspace opens it empty; Enter closes it again, Escape closes it and restores the text the
// cell had when the editor opened. A double click opens it, or selects its whole text when it
// is open. Every move asks SelectCell first and closes the editor.

#include "gev/board/gridaxis.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QStaticText>
#include <QString>

#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QLineEdit;

namespace board {

// A pointer to an object of any type, kept with its type and constness; it reads back only as
// the same type (a const object only through a const type). The grid never owns it.
class GridObject {
public:
    GridObject() = default;
    template <typename T> GridObject(T* object) { // NOLINT: implicit on purpose
        if (object) {
            m_ptr = const_cast<void*>(static_cast<const void*>(object));
            m_type = &typeid(std::remove_const_t<T>);
            m_const = std::is_const_v<T>;
        }
    }
    // The object as T; nullptr when it is of another type or const and T is not.
    template <typename T> T* as() const {
        if (!m_ptr || *m_type != typeid(std::remove_const_t<T>) || (m_const && !std::is_const_v<T>))
            return nullptr;
        return static_cast<T*>(m_ptr);
    }
    // The object as T; nullptr when there is none. An object of another type, or a const one
    // asked for change, is a programming error: std::logic_error names both types.
    template <typename T> T* expect() const {
        if (!m_ptr)
            return nullptr;
        if (T* object = as<T>())
            return object;
        wrongType(typeid(std::remove_const_t<T>), std::is_const_v<T>);
    }
    bool isNull() const { return m_ptr == nullptr; }

private:
    [[noreturn]] void wrongType(const std::type_info& asked, bool askedConst) const;

public:
private:
    void* m_ptr = nullptr;
    const std::type_info* m_type = nullptr;
    bool m_const = false;
};

// How a cell is painted: its fill, its text colour and an optional frame inside its border.
struct CellLook {
    QColor background;
    QColor text;
    QColor frame; // invalid: no frame
    bool operator==(const CellLook&) const = default;
};

enum DrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using DrawState = int;

class StringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    // --- Shape -------------------------------------------------------------------------
    int ColCount() const { return m_cols.count(); }
    void SetColCount(int count);
    int RowCount() const { return m_rows.count(); }
    void SetRowCount(int count);
    int FixedCols() const { return m_cols.fixed(); }
    void SetFixedCols(int count);
    int FixedRows() const { return m_rows.fixed(); }
    void SetFixedRows(int count);

    // New columns and rows take the default sizes.
    int DefaultColWidth() const { return m_cols.defaultSize(); }
    void SetDefaultColWidth(int width) { m_cols.setDefaultSize(width); }
    int DefaultRowHeight() const { return m_rows.defaultSize(); }
    void SetDefaultRowHeight(int height) { m_rows.setDefaultSize(height); }
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    // Mouse dragging of column borders in the heading rows (on by default).
    bool ColSizing() const { return m_colSizing; }
    void SetColSizing(bool on) { m_colSizing = on; }

    // --- Content -----------------------------------------------------------------------
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    GridObject Objects(int col, int row) const;
    void SetObjects(int col, int row, GridObject object);
    // The object of a cell as the type it was given with: nullptr when the cell has none; an
    // object of another type is a programming error (std::logic_error).
    template <typename T> T* ObjectAs(int col, int row) const { return Objects(col, row).template expect<T>(); }
    // The object of a cell when it is a T; nullptr otherwise (for cells whose type may vary).
    template <typename T> T* ObjectIf(int col, int row) const { return Objects(col, row).template as<T>(); }
    // Empties every cell (texts and objects); the shape stays.
    void ClearCells();

    // --- Current cell ------------------------------------------------------------------
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    // Moves through SelectCell; false (and nothing changes) when the move is refused.
    bool SetCol(int col) { return MoveTo(col, m_row); }
    bool SetRow(int row) { return MoveTo(m_col, row); }
    bool MoveTo(int col, int row);

    // First scrollable row and column in view.
    int TopRow() const { return m_rows.first(); }
    void SetTopRow(int row);
    int LeftCol() const { return m_cols.first(); }
    void SetLeftCol(int col);

    // --- Editing -----------------------------------------------------------------------
    // Cells may be edited in place (off by default).
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);
    bool EditorMode() const { return m_editorOpen; }
    void ShowEditor();
    // Closes the editor; the text typed so far stays in the cell.
    void HideEditor();
    QLineEdit* InplaceEditor() const { return m_editor; }

    // --- Look --------------------------------------------------------------------------
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& color);

    // The cell's rectangle in viewport coordinates; empty when the cell is out of view.
    QRect CellRect(int col, int row) const;
    // The cell under `pos` (viewport coordinates); false outside every cell.
    bool CellAt(const QPoint& pos, int& col, int& row) const;

    // Repaint one row or one column where it is in view.
    void InvalidateRow(int row);
    void InvalidateCol(int col);

    // The colours a cell is painted with, before the text and OnDrawCell.
    virtual CellLook CellColors(int col, int row) const;

    bool IsFixed(int col, int row) const { return m_cols.isFixed(col) || m_rows.isFixed(row); }
    bool IsValidCell(int col, int row) const { return m_cols.contains(col) && m_rows.contains(row); }

    // --- Events ------------------------------------------------------------------------
    // The current cell is about to become (col, row); clear canSelect to refuse.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    // The editor changed the text of (col, row), and once more when it closes after a move.
    std::function<void(int col, int row, const QString& value)> OnSetEditText;
    // Raised after the grid painted a cell, to paint over it.
    std::function<void(QPainter& canvas, int col, int row, const QRect& rect, DrawState state)> OnDrawCell;
    std::function<void(int key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos)> OnMouseUp;
    std::function<void()> OnDblClick;

protected:
    // The width a column takes when it comes into being: the default width.
    virtual int NewColWidth(int col) const;
    // Asks OnSelectCell; true when the move may happen.
    virtual bool SelectCell(int col, int row);
    // Stores an edited text and raises OnSetEditText.
    virtual void SetEditText(int col, int row, const QString& value);
    // Whether the editor may open on (col, row): editing on and not a heading cell.
    virtual bool CanEditCell(int col, int row) const;
    // Every character typed on the grid or in its editor ('\r' for Enter, '\b' for Backspace)
    // comes here first; clear it to swallow it.
    virtual void KeyPress(QChar& key);
    // Paints one cell: its colours, the text 2 pixels in from the top-left corner, then
    // OnDrawCell; the current cell gets its frame afterwards.
    virtual void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, DrawState state);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Cell {
        QString text;
        GridObject object;
        QStaticText shown;    // the text laid out for painting
        bool laidOut = false; // in the grid's current font
        void setText(const QString& t) {
            text = t;
            shown.setText(t);
            laidOut = false;
        }
        Cell() { shown.setTextFormat(Qt::PlainText); }
    };
    Cell* cell(int col, int row);
    const Cell* cell(int col, int row) const;
    void reshape(int cols, int rows);
    void clampCurrent();
    void ensureVisible(int col, int row);
    void scrollTo(int top, int left);
    void updateScrollBars();
    int colX(int col) const; // -1 when out of view
    int rowY(int row) const;
    void updateCell(int col, int row);
    void updateHeadings(int col, int row);
    void placeEditor();
    void openEditor(const QString& text, bool typing);
    void closeEditor(bool commit);
    void cancelEditor();
    bool navigate(int key, Qt::KeyboardModifiers modifiers);
    void typeChar(QChar ch);
    bool editorKeyPress(QKeyEvent* event);
    int sizingBorderAt(const QPoint& pos) const;

    GridAxis m_cols{64};       // widths along the viewport's width
    GridAxis m_rows{24};       // heights along its height
    std::vector<Cell> m_cells; // row-major
    int m_col = 0;
    int m_row = 0;
    bool m_colSizing = true;
    bool m_updatingBars = false;
    int m_sizingCol = -1;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;

    bool m_editing = false;
    bool m_editorOpen = false;
    bool m_editorTyping = false;  // opened by typing: arrows leave the cell
    bool m_editorChanged = false; // the user changed the text since the editor opened
    bool m_forwardingKey = false; // a key is on its way from the grid to the editor
    int m_editCol = -1;
    int m_editRow = -1;
    QString m_editOriginal;
    QLineEdit* m_editor;

    QColor m_fontColor;
    QColor m_fixedColor;
};

} // namespace board
