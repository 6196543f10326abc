/*
 * Implements a scrolling grid of text cells. The cells are stored row by row in one vector, and
 * two axis objects, m_cols and m_rows, hold the sizes, the fixed heading rows and columns, and the
 * first scrolled index. Painting asks the axes for the spans in view, draws each cell through
 * DrawCell, and then draws the grid lines. One QLineEdit child of the viewport edits the current
 * cell in place: typing, F2, Enter or a double click opens it, and each edit goes straight into
 * the cell and to OnSetEditText. Keys pressed in the editor reach editorKeyPress through the event
 * filter first, and the page reacts through the On… callbacks.
 */
#include "gev/board/stringgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace board {

namespace {

// kLine is the thickness of the grid line drawn after each row and column.
constexpr int kLine = GridAxis::kLine;
constexpr int kSizingMargin = 3; // pixels either side of a column border that start a drag

// Only these keys are tried by navigate. Any other key goes on to editing or to the base class.
bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// Matches both the main Return key and the keypad's Enter.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// The editor is a child of the viewport, so it is positioned in the same coordinates as the cells.
// The event filter lets the grid see the editor's keys before the editor does.
StringGrid::StringGrid(QWidget* parent) : QAbstractScrollArea(parent), m_editor(new QLineEdit(viewport())) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_fontColor = palette().color(QPalette::Text);
    m_fixedColor = palette().color(QPalette::Button);

    m_editor->setObjectName(QStringLiteral("InplaceEditor"));
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // textEdited fires only for the user's edits, not for setText, so text put in by SetCells or
    // openEditor does not come back here. Each keystroke is written to the cell at once.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_editorOpen)
            return;
        m_editorChanged = true;
        SetEditText(m_editCol, m_editRow, text);
    });
    updateScrollBars();
}

StringGrid::~StringGrid() = default;

// --- Shape ---------------------------------------------------------------------------------

StringGrid::Cell* StringGrid::cell(int col, int row) {
    // Row-major index: with 5 columns, cell (2, 3) is element 3*5+2 = 17. Outside the grid the
    // result is nullptr.
    return IsValidCell(col, row) ? &m_cells[std::size_t(row) * std::size_t(ColCount()) + std::size_t(col)] : nullptr;
}

const StringGrid::Cell* StringGrid::cell(int col, int row) const {
    return IsValidCell(col, row) ? &m_cells[std::size_t(row) * std::size_t(ColCount()) + std::size_t(col)] : nullptr;
}

// Keeps the top-left block common to the old and new shape. Going from 4×3 to 2×5, columns 0–1 of
// rows 0–2 keep their cells and every other cell starts empty.
void StringGrid::reshape(int cols, int rows) {
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    if (cols == ColCount() && rows == RowCount())
        return;
    // The open editor is committed first, because its cell may not survive the new shape.
    closeEditor(true);
    std::vector<Cell> cells(std::size_t(cols) * std::size_t(rows));
    for (int r = 0; r < std::min(rows, RowCount()); ++r)
        for (int c = 0; c < std::min(cols, ColCount()); ++c)
            cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = std::move(*cell(c, r));
    m_cells = std::move(cells);
    // Each column added asks NewColWidth for its width, which here is the axis's default size.
    m_cols.setCount(cols, [this](int col) { return NewColWidth(col); });
    m_rows.setCount(rows);
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

int StringGrid::NewColWidth(int) const { return m_cols.defaultSize(); }

void StringGrid::SetColCount(int count) { reshape(count, RowCount()); }
void StringGrid::SetRowCount(int count) { reshape(ColCount(), count); }

void StringGrid::SetFixedCols(int count) {
    const int before = m_cols.fixed();
    // The axis's count is compared after the call, so a call that changes nothing redraws nothing.
    m_cols.setFixed(count);
    if (m_cols.fixed() == before)
        return;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void StringGrid::SetFixedRows(int count) {
    const int before = m_rows.fixed();
    m_rows.setFixed(count);
    if (m_rows.fixed() == before)
        return;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

int StringGrid::ColWidths(int col) const { return m_cols.size(col); }

void StringGrid::SetColWidths(int col, int width) {
    // setSize reports whether the width changed. Only then are the bars, the editor and the view
    // refreshed.
    if (!m_cols.setSize(col, width))
        return;
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

int StringGrid::RowHeights(int row) const { return m_rows.size(row); }

void StringGrid::SetRowHeights(int row, int height) {
    if (!m_rows.setSize(row, height))
        return;
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

// --- Content -------------------------------------------------------------------------------

QString StringGrid::Cells(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->text : QString();
}

void StringGrid::SetCells(int col, int row, const QString& text) {
    Cell* c = cell(col, row);
    // Equal text returns early, so the cell keeps its laid-out text and nothing is repainted.
    if (!c || c->text == text)
        return;
    c->setText(text);
    // Keeps an open editor on this cell showing the new text. The comparison avoids a setText that
    // would move the editor's cursor for no reason.
    if (m_editorOpen && col == m_editCol && row == m_editRow && m_editor->text() != text)
        m_editor->setText(text);
    updateCell(col, row);
}

// Throws std::logic_error naming the stored type and the type asked for, each with its const-ness.
void GridObject::wrongType(const std::type_info& asked, bool askedConst) const {
    throw std::logic_error(std::string("grid object of type ") + (m_const ? "const " : "") + m_type->name() +
                           " asked as " + (askedConst ? "const " : "") + asked.name());
}

GridObject StringGrid::Objects(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->object : GridObject();
}

void StringGrid::SetObjects(int col, int row, GridObject object) {
    if (Cell* c = cell(col, row)) {
        c->object = object;
        updateCell(col, row);
    }
}

void StringGrid::ClearCells() {
    // The editor is closed without committing, so its text is not written back into the cleared
    // cell.
    closeEditor(false);
    for (Cell& c : m_cells)
        c = Cell();
    viewport()->update();
}

// --- Current cell and scrolling ------------------------------------------------------------

void StringGrid::clampCurrent() {
    // Keeps the current cell within the scrollable rows and columns after the shape or the fixed
    // counts change.
    m_col = m_cols.clampScrollable(m_col);
    m_row = m_rows.clampScrollable(m_row);
}

bool StringGrid::MoveTo(int col, int row) {
    // Fixed heading cells can never become current.
    if (!IsValidCell(col, row) || IsFixed(col, row))
        return false;
    if (col == m_col && row == m_row) {
        ensureVisible(col, row);
        return true;
    }
    // OnSelectCell is asked before anything changes, so a refused move leaves the editor open and
    // the current cell as it was.
    if (!SelectCell(col, row))
        return false;
    closeEditor(true);
    const int oldCol = m_col;
    const int oldRow = m_row;
    m_col = col;
    m_row = row;
    ensureVisible(col, row);
    updateCell(oldCol, oldRow);
    updateCell(col, row);
    // The old and new headings are repainted because CellColors shades the headings of the current
    // row and column.
    updateHeadings(oldCol, oldRow);
    updateHeadings(col, row);
    return true;
}

bool StringGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    // canSelect starts true, and the handler can set it to false to refuse the move.
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    return canSelect;
}

// Ranges and positions of the scroll bars. Showing or hiding a bar resizes the viewport, which
// can change the ranges again: hence the second pass.
void StringGrid::updateScrollBars() {
    // Setting the bars' ranges and values calls back into scrollContentsBy and resize handling.
    // The flag stops this method from running again inside itself.
    if (m_updatingBars)
        return;
    m_updatingBars = true;
    auto follow = [this](GridAxis& axis, QScrollBar* bar, int length) {
        const int maxFirst = axis.maxFirst(length);
        const int first = axis.clampFirst(axis.first(), length);
        if (first != axis.first()) {
            axis.setFirst(first);
            viewport()->update();
            placeEditor();
        }
        // Bar values count from the first scrolled index. With 2 fixed rows and first row 5, the
        // bar shows 3. With 100 rows and maxFirst 80, the page step is 20.
        bar->setRange(0, maxFirst - axis.fixed());
        bar->setValue(axis.first() - axis.fixed());
        bar->setPageStep(std::max(1, axis.count() - maxFirst));
    };
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        follow(m_rows, verticalScrollBar(), before.height());
        follow(m_cols, horizontalScrollBar(), before.width());
        if (viewport()->size() == before)
            break;
    }
    m_updatingBars = false;
}

// The row is clamped so that scrolling cannot go past the point where the last rows fill the
// viewport.
void StringGrid::SetTopRow(int row) { scrollTo(m_rows.clampFirst(row, viewport()->height()), LeftCol()); }

void StringGrid::SetLeftCol(int col) { scrollTo(TopRow(), m_cols.clampFirst(col, viewport()->width())); }

void StringGrid::scrollContentsBy(int, int) {
    if (m_updatingBars)
        return; // the bars follow the grid, not the other way round
    // Turns bar values back into indices: a value of 3 with 2 fixed rows makes row 5 the top row.
    scrollTo(FixedRows() + verticalScrollBar()->value(), FixedCols() + horizontalScrollBar()->value());
}

// Moves the scrolled part: what stays in view is moved on screen, only what comes into view
// is painted. The heading rows move sideways with the columns, the heading column up and
// down with the rows.
void StringGrid::scrollTo(int top, int left) {
    if (top == TopRow() && left == LeftCol())
        return;
    // Moving the top row down by rows 60 pixels tall in total gives dy = -60, so the content
    // shifts up.
    const int dy = -m_rows.distance(TopRow(), top);
    const int dx = -m_cols.distance(LeftCol(), left);
    m_rows.setFirst(top);
    m_cols.setFirst(left);
    // The bars follow the new position. Their value changes come back through scrollContentsBy,
    // which returns early while the bars are being updated.
    updateScrollBars();
    const QRect all = viewport()->rect();
    const int fixedHeight = m_rows.fixedExtent();
    const int fixedWidth = m_cols.fixedExtent();
    const QRect rows(0, fixedHeight, all.width(), all.height() - fixedHeight);
    const QRect cols(fixedWidth, 0, all.width() - fixedWidth, all.height());
    // A jump at least as large as the scrolled area leaves nothing on screen to reuse, so the
    // whole viewport is repainted.
    if (std::abs(dx) >= cols.width() || std::abs(dy) >= rows.height()) {
        viewport()->update();
    } else {
        if (dx != 0)
            viewport()->scroll(dx, 0, cols);
        if (dy != 0)
            viewport()->scroll(0, dy, rows);
    }
    placeEditor();
}

void StringGrid::ensureVisible(int col, int row) {
    // Fixed rows and columns are always in view, so only a scrollable axis is scrolled.
    if (m_rows.isScrollable(row))
        SetTopRow(m_rows.firstShowing(row, viewport()->height()));
    if (m_cols.isScrollable(col))
        SetLeftCol(m_cols.firstShowing(col, viewport()->width()));
}

// A negative position means the column is out of view, which CellRect turns into an empty
// rectangle.
int StringGrid::colX(int col) const { return m_cols.position(col, viewport()->width()); }

int StringGrid::rowY(int row) const { return m_rows.position(row, viewport()->height()); }

QRect StringGrid::CellRect(int col, int row) const {
    const int x = colX(col);
    const int y = rowY(row);
    if (x < 0 || y < 0)
        return QRect();
    return QRect(x, y, ColWidths(col), RowHeights(row));
}

bool StringGrid::CellAt(const QPoint& pos, int& col, int& row) const {
    const int c = m_cols.indexAt(pos.x());
    const int r = m_rows.indexAt(pos.y());
    // On failure, col and row are left untouched.
    if (c < 0 || r < 0)
        return false;
    col = c;
    row = r;
    return true;
}

// The heading cells of a cell's row and column.
void StringGrid::updateHeadings(int col, int row) {
    for (int r = 0; r < FixedRows(); ++r)
        updateCell(col, r);
    for (int c = 0; c < FixedCols(); ++c)
        updateCell(c, row);
}

void StringGrid::InvalidateRow(int row) {
    const int y = rowY(row);
    if (y >= 0)
        viewport()->update(QRect(0, y - 1, viewport()->width(), RowHeights(row) + kLine + 2));
}

void StringGrid::InvalidateCol(int col) {
    const int x = colX(col);
    if (x >= 0)
        viewport()->update(QRect(x - 1, 0, ColWidths(col) + kLine + 2, viewport()->height()));
}

void StringGrid::updateCell(int col, int row) {
    const QRect r = CellRect(col, row);
    // The margin takes in the grid lines to the right and below, and the current cell's two-pixel
    // frame.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(-1, -1, kLine + 1, kLine + 1));
}

// --- Look ----------------------------------------------------------------------------------

void StringGrid::SetFontColor(const QColor& color) {
    m_fontColor = color;
    viewport()->update();
}

void StringGrid::SetFixedColor(const QColor& color) {
    m_fixedColor = color;
    viewport()->update();
}

CellLook StringGrid::CellColors(int col, int row) const {
    if (IsFixed(col, row)) {
        // The headings of the current cell's row and column are shaded, as in a spreadsheet.
        const bool current = (col == m_col && m_rows.isFixed(row)) || (row == m_row && m_cols.isFixed(col));
        // An invalid frame colour means DrawCell draws no frame.
        return {current ? m_fixedColor.darker(118) : m_fixedColor, palette().color(QPalette::ButtonText), QColor()};
    }
    return {palette().color(QPalette::Base), m_fontColor, QColor()};
}

void StringGrid::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, DrawState state) {
    const CellLook look = CellColors(col, row);
    canvas.fillRect(rect, look.background);
    if (look.frame.isValid()) {
        canvas.setPen(look.frame);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // Called with a cell inside the grid, as paintEvent does, so the cell is never null.
    Cell* c = cell(col, row);
    if (!c->text.isEmpty()) {
        canvas.setPen(look.text);
        if (!c->laidOut) {
            c->shown.prepare(QTransform(), font());
            c->laidOut = true;
        }
        // The laid-out text is kept with the cell: shaping it again at every paint is what
        // costs most when many cells are painted. Text that fits needs no clipping.
        const QPoint origin(rect.left() + 2, rect.top() + 2);
        const QSizeF size = c->shown.size();
        // A 2-pixel margin is left inside the cell on the right and at the bottom.
        if (size.width() <= rect.width() - 2 && size.height() <= rect.height() - 2) {
            canvas.drawStaticText(origin, c->shown);
        } else {
            canvas.save();
            canvas.setClipRect(rect);
            // Heading cells are only clipped and never elided.
            if (size.width() > rect.width() - 2 && !IsFixed(col, row)) {
                // A value cut at the cell's edge could read as another one ("999" for "9999"):
                // what does not fit ends in an ellipsis.
                QString text = canvas.fontMetrics().elidedText(c->text, Qt::ElideRight, rect.width() - 2);
                // When the cell is too narrow for even one character plus the ellipsis, the
                // ellipsis alone is shown.
                if (text.isEmpty())
                    text = QStringLiteral("…");
                canvas.drawText(QRect(origin, rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                text);
            } else {
                canvas.drawStaticText(origin, c->shown);
            }
            canvas.restore();
        }
    }
    if (OnDrawCell) {
        // The callback draws on a saved painter, so its pen, brush and clip do not carry over to
        // the next cell.
        canvas.save();
        OnDrawCell(canvas, col, row, rect, state);
        canvas.restore();
    }
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRegion& region = event->region();
    const QRect area = region.boundingRect();
    // Only the bounding box of the damaged region is cleared, and only the cells that meet the
    // region are drawn again.
    p.fillRect(area, palette().color(QPalette::Base));
    p.setFont(font());
    const QColor fixedLine = palette().color(QPalette::Dark);
    const QColor dataLine = palette().color(QPalette::Midlight).darker(110);
    const int width = viewport()->width();
    const int height = viewport()->height();

    // The rows and columns in view, fixed ones first, with their positions.
    using Span = GridAxis::Span;
    const std::vector<Span> rows = m_rows.spans(height);
    const std::vector<Span> cols = m_cols.spans(width);

    for (const Span& r : rows) {
        if (r.pos > area.bottom() || r.pos + r.size + kLine <= area.top())
            continue;
        for (const Span& c : cols) {
            if (c.pos > area.right() || c.pos + c.size + kLine <= area.left())
                continue;
            const QRect rect(c.pos, r.pos, c.size, r.size);
            // The grid line after the cell counts as part of it, so damage on a line repaints the
            // cell it belongs to.
            if (!region.intersects(rect.adjusted(0, 0, kLine, kLine)))
                continue;
            const bool fixed = IsFixed(c.index, r.index);
            const bool current = c.index == m_col && r.index == m_row && !fixed;
            if (!rect.isEmpty()) {
                // Fixed cells never get the selected or focused flag, because current excludes
                // them.
                DrawState state =
                    (fixed ? gdFixed : 0) | (current ? gdSelected : 0) | (current && hasFocus() ? gdFocused : 0);
                DrawCell(p, c.index, r.index, rect, state);
                if (current) {
                    // A two-pixel frame inset by one pixel stays inside the cell, which
                    // updateCell's margin then covers.
                    QPen pen(palette().color(QPalette::Highlight).darker(140), 2);
                    pen.setJoinStyle(Qt::MiterJoin);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
                }
            }
        }
    }

    // Grid lines: darker between heading cells, one stroke per row and column and area.
    if (rows.empty() || cols.empty())
        return;
    // Lines stop after the last span in view, so the area past the last row and column stays
    // blank.
    const int right = cols.back().pos + cols.back().size + kLine;
    const int bottom = rows.back().pos + rows.back().size + kLine;
    const int fixedRight = std::min(m_cols.fixedExtent(), right);
    const int fixedBottom = std::min(m_rows.fixedExtent(), bottom);
    for (const Span& r : rows) {
        const int y = r.pos + r.size;
        const bool fixedRow = m_rows.isFixed(r.index);
        // The part of each line that crosses the heading columns is always dark. Past them, only a
        // heading row's line is dark.
        p.fillRect(QRect(0, y, fixedRight, kLine), fixedLine);
        p.fillRect(QRect(fixedRight, y, right - fixedRight, kLine), fixedRow ? fixedLine : dataLine);
    }
    for (const Span& c : cols) {
        const int x = c.pos + c.size;
        const bool fixedCol = m_cols.isFixed(c.index);
        p.fillRect(QRect(x, 0, kLine, fixedBottom), fixedLine);
        p.fillRect(QRect(x, fixedBottom, kLine, bottom - fixedBottom), fixedCol ? fixedLine : dataLine);
    }
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes how far the grid can scroll, so the bars are recomputed and the
    // editor is moved.
    updateScrollBars();
    placeEditor();
}

void StringGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The editor follows the grid's font, and every cell's cached layout is marked stale.
        m_editor->setFont(font());
        for (Cell& c : m_cells) // laid out again in the new font at the next paint
            c.laidOut = false;
        viewport()->update();
    }
}

// --- Editing -------------------------------------------------------------------------------

void StringGrid::SetEditing(bool on) {
    // Turning editing off commits an open editor before editing is refused.
    if (!on)
        closeEditor(true);
    m_editing = on;
}

bool StringGrid::CanEditCell(int col, int row) const {
    return m_editing && IsValidCell(col, row) && !IsFixed(col, row);
}

void StringGrid::SetEditText(int col, int row, const QString& value) {
    if (Cell* c = cell(col, row)) {
        c->setText(value);
        updateCell(col, row);
    }
    // The callback is told even when the cell is outside the grid.
    if (OnSetEditText)
        OnSetEditText(col, row, value);
}

void StringGrid::ShowEditor() {
    // Does nothing when the editor is already open, editing is off, or the current cell is fixed.
    if (!m_editorOpen && CanEditCell(m_col, m_row))
        openEditor(Cells(m_col, m_row), false);
}

void StringGrid::HideEditor() { closeEditor(true); }

// When typing is true, the editor was opened by a character: the text is that character and the
// cursor stays after it. Otherwise the whole text is selected, so a keystroke replaces it.
void StringGrid::openEditor(const QString& text, bool typing) {
    m_editCol = m_col;
    m_editRow = m_row;
    m_editOriginal = Cells(m_col, m_row);
    m_editorOpen = true;
    m_editorTyping = typing;
    m_editorChanged = false;
    m_editor->setFont(font());
    m_editor->setText(text);
    if (!typing)
        m_editor->selectAll();
    placeEditor();
    m_editor->setFocus();
    // An opening character replaces the cell's text at once and marks the edit changed. With a
    // cell holding "12", typing "5" makes the cell "5".
    if (text != m_editOriginal) {
        m_editorChanged = true;
        SetEditText(m_editCol, m_editRow, text);
    }
}

void StringGrid::placeEditor() {
    if (!m_editorOpen) {
        m_editor->hide();
        return;
    }
    const QRect r = CellRect(m_editCol, m_editRow);
    // A cell scrolled out of view hides the editor. Any later call to placeEditor shows it again
    // once the cell is back in view.
    if (r.isEmpty()) {
        m_editor->hide();
        return;
    }
    m_editor->setGeometry(r);
    m_editor->show();
}

void StringGrid::closeEditor(bool commit) {
    if (!m_editorOpen)
        return;
    const bool hadFocus = m_editor->hasFocus();
    // Cleared before the commit, so the textEdited handler ignores anything further from the
    // editor.
    m_editorOpen = false;
    m_editor->hide();
    // Hiding the editor that has focus would send focus elsewhere; the grid takes it back so it
    // keeps receiving keys.
    if (hadFocus)
        setFocus();
    // Only an edit marked as changed is written back, which avoids a needless OnSetEditText call.
    if (commit && m_editorChanged)
        SetEditText(m_editCol, m_editRow, m_editor->text());
    updateCell(m_editCol, m_editRow);
}

void StringGrid::cancelEditor() {
    if (!m_editorOpen)
        return;
    const bool changed = m_editorChanged;
    closeEditor(false);
    // Each edit already went into the cell as it was typed, so cancelling writes back the text the
    // cell had when the editor opened.
    if (changed)
        SetEditText(m_editCol, m_editRow, m_editOriginal);
}

// --- Keyboard ------------------------------------------------------------------------------

void StringGrid::KeyPress(QChar&) {}

bool StringGrid::navigate(int key, Qt::KeyboardModifiers modifiers) {
    if (!IsValidCell(m_col, m_row))
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    int col = m_col;
    int row = m_row;
    // A page is the vertical bar's page step. From row 10 with a step of 20, PageDown goes to row
    // 30, clamped to the scrollable rows.
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (key) {
    case Qt::Key_Up: row = m_rows.clampScrollable(row - 1); break;
    case Qt::Key_Down: row = m_rows.clampScrollable(row + 1); break;
    case Qt::Key_Left: col = m_cols.clampScrollable(col - 1); break;
    case Qt::Key_Right: col = m_cols.clampScrollable(col + 1); break;
    // Home goes to the first scrolled column; with Ctrl it also goes to the first scrolled row.
    case Qt::Key_Home:
        col = FixedCols();
        if (ctrl)
            row = FixedRows();
        break;
    case Qt::Key_End:
        col = ColCount() - 1;
        if (ctrl)
            row = RowCount() - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl)
            return false; // Ctrl+PgUp and Ctrl+PgDn turn the pages of the window
        row = m_rows.clampScrollable(key == Qt::Key_PageUp ? row - page : row + page);
        break;
    default: return false;
    }
    // The key counts as handled even when OnSelectCell refuses the move.
    MoveTo(col, row);
    return true;
}

// A character typed while the editor is closed.
void StringGrid::typeChar(QChar ch) {
    QChar key = ch;
    // KeyPress, which is empty here, can change the character or make it null; a null character is
    // swallowed.
    KeyPress(key);
    if (key.isNull())
        return;
    // Enter commits an open editor, or opens a closed one on the cell's whole text.
    if (key == QLatin1Char('\r')) {
        if (m_editorOpen)
            closeEditor(true);
        else
            ShowEditor();
        return;
    }
    if (m_editorOpen || !CanEditCell(m_col, m_row))
        return;
    // Backspace opens the editor empty, which clears the cell. A printable character opens it
    // holding just that character.
    if (key == QLatin1Char('\b'))
        openEditor(QString(), true);
    else if (key.isPrint())
        openEditor(QString(key), true);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (m_editorOpen) {
        // A key the editor did not take comes back here from its child: it goes on to the page
        // and the window (their shortcuts), never back to the editor.
        if (m_forwardingKey || m_editor->hasFocus()) {
            event->ignore();
            return;
        }
        // The flag marks the key being passed to the editor. If the editor ignores it and it comes
        // back up to the grid, it is ignored here instead of being sent again.
        m_forwardingKey = true;
        QApplication::sendEvent(m_editor, event);
        m_forwardingKey = false;
        return;
    }
    const int key = event->key();
    // A key that navigate refuses, such as Ctrl+PgDn, goes on to the base class and the window.
    if (isNavigationKey(key) && navigate(key, event->modifiers())) {
        event->accept();
        return;
    }
    if (key == Qt::Key_F2) {
        ShowEditor();
        return;
    }
    if (isEnter(key)) {
        typeChar(QLatin1Char('\r'));
        return;
    }
    if (key == Qt::Key_Backspace) {
        typeChar(QLatin1Char('\b'));
        return;
    }
    const QString text = event->text();
    // Combinations with Ctrl or Alt are left for shortcuts and are not typed into the cell.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeChar(text.at(0));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
    // The editor takes its own releases (the event filter reports them): they never come here.
    if (!event->isAutoRepeat() && OnKeyUp)
        OnKeyUp(event->key(), event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

// A key pressed in the editor; true when the grid took it.
bool StringGrid::editorKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if (isEnter(key)) {
        QChar k(u'\r');
        KeyPress(k);
        if (!k.isNull())
            closeEditor(true);
        return true;
    }
    switch (key) {
    case Qt::Key_Escape: cancelEditor(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return navigate(key, event->modifiers());
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Say "abc" was opened with F2: while the text is selected, Left stays in the editor. With
        // the cursor at 0 and nothing selected, Left moves to the cell on the left.
        const bool atEdge = !m_editor->hasSelectedText() &&
                            (key == Qt::Key_Left ? m_editor->cursorPosition() == 0
                                                 : m_editor->cursorPosition() == m_editor->text().size());
        if (m_editorTyping || atEdge) {
            navigate(key, event->modifiers());
            return true;
        }
        return false;
    }
    case Qt::Key_Backspace: {
        QChar k(u'\b');
        KeyPress(k);
        // The editor deletes the character itself, unless KeyPress made Backspace null.
        return k.isNull();
    }
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar k = text.at(0);
    const int col = m_col;
    const int row = m_row;
    KeyPress(k);
    if (k.isNull())
        return true;
    // KeyPress can move the current cell. In that case the old cell is committed and a new editor
    // opens on the new cell, starting with the character.
    if (m_editorOpen && col == m_col && row == m_row)
        return false; // the editor types it
    closeEditor(true);
    if (CanEditCell(m_col, m_row))
        openEditor(QString(k), true);
    return true;
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress && m_editorOpen)
            return editorKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseButtonDblClick && m_editorOpen) {
            // A double click on a cell edits its whole text, also when the editor is open.
            m_editor->selectAll();
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            // Reported once here and handled by the editor alone: a release the editor ignored
            // would otherwise travel on to the grid and be reported again.
            auto* e = static_cast<QKeyEvent*>(event);
            if (!e->isAutoRepeat() && OnKeyUp)
                OnKeyUp(e->key(), e->modifiers());
            // The editor handles the release directly, and returning true stops it from travelling
            // on to the grid.
            static_cast<QObject*>(m_editor)->event(e);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// --- Mouse ---------------------------------------------------------------------------------

int StringGrid::sizingBorderAt(const QPoint& pos) const {
    // Column borders can be dragged only within the heading rows and only when m_colSizing is set;
    // -1 means no border.
    if (!m_colSizing || pos.y() >= m_rows.fixedExtent())
        return -1;
    return m_cols.edgeAt(pos.x(), kSizingMargin, viewport()->width());
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // Focus is taken for any button, but only the left button sizes a column or moves the current
    // cell.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int border = sizingBorderAt(pos);
    if (border >= 0) {
        m_sizingCol = border;
        m_sizingStartX = pos.x();
        m_sizingStartWidth = ColWidths(border);
        return;
    }
    int col = 0;
    int row = 0;
    if (CellAt(pos, col, row) && !IsFixed(col, row))
        MoveTo(col, row);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // The width never goes below 1 pixel. Starting at 80 pixels with the press at x 200,
        // moving the mouse to x 170 gives 50.
        SetColWidths(m_sizingCol, std::max(1, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    if (sizingBorderAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any button ends a column drag.
    m_sizingCol = -1;
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // OnDblClick runs first. The editor then opens only if the clicked cell is the current one,
    // which the double click's first press will usually have made it.
    if (OnDblClick)
        OnDblClick();
    int col = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), col, row) && col == m_col && row == m_row)
        ShowEditor();
}

} // namespace board
