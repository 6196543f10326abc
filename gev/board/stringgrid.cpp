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

constexpr int kLine = 1;         // grid line width
constexpr int kSizingMargin = 3; // pixels either side of a column border that start a drag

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

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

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
    return IsValidCell(col, row) ? &m_cells[std::size_t(row) * std::size_t(m_colCount) + std::size_t(col)] : nullptr;
}

const StringGrid::Cell* StringGrid::cell(int col, int row) const {
    return IsValidCell(col, row) ? &m_cells[std::size_t(row) * std::size_t(m_colCount) + std::size_t(col)] : nullptr;
}

void StringGrid::reshape(int cols, int rows) {
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    if (cols == m_colCount && rows == m_rowCount)
        return;
    closeEditor(true);
    std::vector<Cell> cells(std::size_t(cols) * std::size_t(rows));
    for (int r = 0; r < std::min(rows, m_rowCount); ++r)
        for (int c = 0; c < std::min(cols, m_colCount); ++c)
            cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = std::move(*cell(c, r));
    m_cells = std::move(cells);
    m_colWidths.resize(std::size_t(cols));
    for (int c = m_colCount; c < cols; ++c)
        m_colWidths[std::size_t(c)] = NewColWidth(c);
    m_rowHeights.resize(std::size_t(rows), m_defaultRowHeight);
    m_colCount = cols;
    m_rowCount = rows;
    m_fixedCols = std::min(m_fixedCols, std::max(0, cols - 1));
    m_fixedRows = std::min(m_fixedRows, std::max(0, rows - 1));
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

int StringGrid::NewColWidth(int) const { return m_defaultColWidth; }

void StringGrid::SetColCount(int count) { reshape(count, m_rowCount); }
void StringGrid::SetRowCount(int count) { reshape(m_colCount, count); }

void StringGrid::SetFixedCols(int count) {
    count = std::clamp(count, 0, std::max(0, m_colCount - 1));
    if (count == m_fixedCols)
        return;
    m_fixedCols = count;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void StringGrid::SetFixedRows(int count) {
    count = std::clamp(count, 0, std::max(0, m_rowCount - 1));
    if (count == m_fixedRows)
        return;
    m_fixedRows = count;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

int StringGrid::ColWidths(int col) const {
    return col >= 0 && col < m_colCount ? m_colWidths[std::size_t(col)] : m_defaultColWidth;
}

void StringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= m_colCount)
        return;
    m_colWidths[std::size_t(col)] = std::max(0, width);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

int StringGrid::RowHeights(int row) const {
    return row >= 0 && row < m_rowCount ? m_rowHeights[std::size_t(row)] : m_defaultRowHeight;
}

void StringGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= m_rowCount)
        return;
    m_rowHeights[std::size_t(row)] = std::max(0, height);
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
    if (!c || c->text == text)
        return;
    c->setText(text);
    if (m_editorOpen && col == m_editCol && row == m_editRow && m_editor->text() != text)
        m_editor->setText(text);
    updateCell(col, row);
}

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
    closeEditor(false);
    for (Cell& c : m_cells)
        c = Cell();
    viewport()->update();
}

// --- Current cell and scrolling ------------------------------------------------------------

void StringGrid::clampCurrent() {
    m_col = std::clamp(m_col, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    m_row = std::clamp(m_row, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    m_topRow = std::max(m_topRow, m_fixedRows);
    m_leftCol = std::max(m_leftCol, m_fixedCols);
}

bool StringGrid::MoveTo(int col, int row) {
    if (!IsValidCell(col, row) || IsFixed(col, row))
        return false;
    if (col == m_col && row == m_row) {
        ensureVisible(col, row);
        return true;
    }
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
    updateHeadings(oldCol, oldRow);
    updateHeadings(col, row);
    return true;
}

bool StringGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(col, row, canSelect);
    return canSelect;
}

int StringGrid::fixedWidth() const {
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        w += m_colWidths[std::size_t(c)] + kLine;
    return w;
}

int StringGrid::fixedHeight() const {
    int h = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        h += m_rowHeights[std::size_t(r)] + kLine;
    return h;
}

// The first row from which the last row is still fully in view.
int StringGrid::maxTopRow() const {
    if (m_rowCount <= m_fixedRows)
        return m_fixedRows;
    const int room = viewport()->height() - fixedHeight();
    int top = m_rowCount - 1;
    int used = m_rowHeights[std::size_t(top)] + kLine;
    while (top - 1 >= m_fixedRows && used + m_rowHeights[std::size_t(top - 1)] + kLine <= room) {
        --top;
        used += m_rowHeights[std::size_t(top)] + kLine;
    }
    return top;
}

int StringGrid::maxLeftCol() const {
    if (m_colCount <= m_fixedCols)
        return m_fixedCols;
    const int room = viewport()->width() - fixedWidth();
    int left = m_colCount - 1;
    int used = m_colWidths[std::size_t(left)] + kLine;
    while (left - 1 >= m_fixedCols && used + m_colWidths[std::size_t(left - 1)] + kLine <= room) {
        --left;
        used += m_colWidths[std::size_t(left)] + kLine;
    }
    return left;
}

// Ranges and positions of the scroll bars. Showing or hiding a bar resizes the viewport, which
// can change the ranges again: hence the second pass.
void StringGrid::updateScrollBars() {
    if (m_updatingBars)
        return;
    m_updatingBars = true;
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        const int maxTop = maxTopRow();
        const int maxLeft = maxLeftCol();
        const int top = std::clamp(m_topRow, m_fixedRows, maxTop);
        const int left = std::clamp(m_leftCol, m_fixedCols, maxLeft);
        if (top != m_topRow || left != m_leftCol) {
            m_topRow = top;
            m_leftCol = left;
            viewport()->update();
            placeEditor();
        }
        verticalScrollBar()->setRange(0, maxTop - m_fixedRows);
        verticalScrollBar()->setValue(m_topRow - m_fixedRows);
        verticalScrollBar()->setPageStep(std::max(1, m_rowCount - maxTop));
        horizontalScrollBar()->setRange(0, maxLeft - m_fixedCols);
        horizontalScrollBar()->setValue(m_leftCol - m_fixedCols);
        horizontalScrollBar()->setPageStep(std::max(1, m_colCount - maxLeft));
        if (viewport()->size() == before)
            break;
    }
    m_updatingBars = false;
}

void StringGrid::SetTopRow(int row) {
    scrollTo(std::clamp(row, m_fixedRows, std::max(m_fixedRows, maxTopRow())), m_leftCol);
}

void StringGrid::SetLeftCol(int col) {
    scrollTo(m_topRow, std::clamp(col, m_fixedCols, std::max(m_fixedCols, maxLeftCol())));
}

void StringGrid::scrollContentsBy(int, int) {
    if (m_updatingBars)
        return; // the bars follow the grid, not the other way round
    scrollTo(m_fixedRows + verticalScrollBar()->value(), m_fixedCols + horizontalScrollBar()->value());
}

// Pixels from the start of `from` to the start of `to` (negative when `to` comes first).
static int distance(const std::vector<int>& sizes, int from, int to) {
    int d = 0;
    for (int i = std::min(from, to); i < std::max(from, to); ++i)
        d += sizes[std::size_t(i)] + 1;
    return to >= from ? d : -d;
}

// Moves the scrolled part: what stays in view is moved on screen, only what comes into view
// is painted. The heading rows move sideways with the columns, the heading column up and
// down with the rows.
void StringGrid::scrollTo(int top, int left) {
    if (top == m_topRow && left == m_leftCol)
        return;
    const int dy = -distance(m_rowHeights, m_topRow, top);
    const int dx = -distance(m_colWidths, m_leftCol, left);
    m_topRow = top;
    m_leftCol = left;
    updateScrollBars();
    const QRect all = viewport()->rect();
    const QRect rows(0, fixedHeight(), all.width(), all.height() - fixedHeight());
    const QRect cols(fixedWidth(), 0, all.width() - fixedWidth(), all.height());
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
    if (row >= m_fixedRows && row < m_rowCount) {
        int top = std::min(m_topRow, row);
        const int room = viewport()->height() - fixedHeight();
        auto bottomOf = [&](int from) {
            int used = 0;
            for (int r = from; r <= row; ++r)
                used += m_rowHeights[std::size_t(r)] + kLine;
            return used;
        };
        while (top < row && bottomOf(top) > room)
            ++top;
        SetTopRow(top);
    }
    if (col >= m_fixedCols && col < m_colCount) {
        int left = std::min(m_leftCol, col);
        const int room = viewport()->width() - fixedWidth();
        auto rightOf = [&](int from) {
            int used = 0;
            for (int c = from; c <= col; ++c)
                used += m_colWidths[std::size_t(c)] + kLine;
            return used;
        };
        while (left < col && rightOf(left) > room)
            ++left;
        SetLeftCol(left);
    }
}

int StringGrid::colX(int col) const {
    if (col < 0 || col >= m_colCount)
        return -1;
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[std::size_t(c)] + kLine;
        return x;
    }
    if (col < m_leftCol)
        return -1;
    x = fixedWidth();
    for (int c = m_leftCol; c < col; ++c) {
        x += m_colWidths[std::size_t(c)] + kLine;
        if (x >= viewport()->width())
            return -1;
    }
    return x < viewport()->width() ? x : -1;
}

int StringGrid::rowY(int row) const {
    if (row < 0 || row >= m_rowCount)
        return -1;
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[std::size_t(r)] + kLine;
        return y;
    }
    if (row < m_topRow)
        return -1;
    y = fixedHeight();
    for (int r = m_topRow; r < row; ++r) {
        y += m_rowHeights[std::size_t(r)] + kLine;
        if (y >= viewport()->height())
            return -1;
    }
    return y < viewport()->height() ? y : -1;
}

QRect StringGrid::CellRect(int col, int row) const {
    const int x = colX(col);
    const int y = rowY(row);
    if (x < 0 || y < 0)
        return QRect();
    return QRect(x, y, m_colWidths[std::size_t(col)], m_rowHeights[std::size_t(row)]);
}

bool StringGrid::CellAt(const QPoint& pos, int& col, int& row) const {
    auto find = [](int p, int fixed, int first, int count, const std::vector<int>& sizes, int& out) {
        int edge = 0;
        for (int i = 0; i < count; ++i) {
            if (i == fixed)
                i = std::max(i, first);
            if (i >= count)
                break;
            const int size = sizes[std::size_t(i)] + kLine;
            if (p >= edge && p < edge + size) {
                out = i;
                return true;
            }
            edge += size;
        }
        return false;
    };
    return pos.x() >= 0 && pos.y() >= 0 && find(pos.x(), m_fixedCols, m_leftCol, m_colCount, m_colWidths, col) &&
           find(pos.y(), m_fixedRows, m_topRow, m_rowCount, m_rowHeights, row);
}

// The heading cells of a cell's row and column.
void StringGrid::updateHeadings(int col, int row) {
    for (int r = 0; r < m_fixedRows; ++r)
        updateCell(col, r);
    for (int c = 0; c < m_fixedCols; ++c)
        updateCell(c, row);
}

void StringGrid::InvalidateRow(int row) {
    const int y = rowY(row);
    if (y >= 0)
        viewport()->update(QRect(0, y - 1, viewport()->width(), m_rowHeights[std::size_t(row)] + kLine + 2));
}

void StringGrid::InvalidateCol(int col) {
    const int x = colX(col);
    if (x >= 0)
        viewport()->update(QRect(x - 1, 0, m_colWidths[std::size_t(col)] + kLine + 2, viewport()->height()));
}

void StringGrid::updateCell(int col, int row) {
    const QRect r = CellRect(col, row);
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
        const bool current = (col == m_col && row < m_fixedRows) || (row == m_row && col < m_fixedCols);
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
        if (size.width() <= rect.width() - 2 && size.height() <= rect.height() - 2) {
            canvas.drawStaticText(origin, c->shown);
        } else {
            canvas.save();
            canvas.setClipRect(rect);
            if (size.width() > rect.width() - 2 && !IsFixed(col, row)) {
                // A value cut at the cell's edge could read as another one ("999" for "9999"):
                // what does not fit ends in an ellipsis.
                QString text = canvas.fontMetrics().elidedText(c->text, Qt::ElideRight, rect.width() - 2);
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
        canvas.save();
        OnDrawCell(canvas, col, row, rect, state);
        canvas.restore();
    }
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRegion& region = event->region();
    const QRect area = region.boundingRect();
    p.fillRect(area, palette().color(QPalette::Base));
    p.setFont(font());
    const QColor fixedLine = palette().color(QPalette::Dark);
    const QColor dataLine = palette().color(QPalette::Midlight).darker(110);
    const int width = viewport()->width();
    const int height = viewport()->height();

    // The rows and columns in view, fixed ones first, with their positions.
    struct Span {
        int index, pos, size;
    };
    auto spans = [](int count, int fixed, int first, const std::vector<int>& sizes, int limit) {
        std::vector<Span> out;
        int pos = 0;
        for (int i = 0; i < count && pos < limit; ++i) {
            if (i == fixed)
                i = std::max(i, first);
            if (i >= count)
                break;
            out.push_back({i, pos, sizes[std::size_t(i)]});
            pos += sizes[std::size_t(i)] + kLine;
        }
        return out;
    };
    const std::vector<Span> rows = spans(m_rowCount, m_fixedRows, m_topRow, m_rowHeights, height);
    const std::vector<Span> cols = spans(m_colCount, m_fixedCols, m_leftCol, m_colWidths, width);

    for (const Span& r : rows) {
        if (r.pos > area.bottom() || r.pos + r.size + kLine <= area.top())
            continue;
        for (const Span& c : cols) {
            if (c.pos > area.right() || c.pos + c.size + kLine <= area.left())
                continue;
            const QRect rect(c.pos, r.pos, c.size, r.size);
            if (!region.intersects(rect.adjusted(0, 0, kLine, kLine)))
                continue;
            const bool fixed = IsFixed(c.index, r.index);
            const bool current = c.index == m_col && r.index == m_row && !fixed;
            if (!rect.isEmpty()) {
                DrawState state =
                    (fixed ? gdFixed : 0) | (current ? gdSelected : 0) | (current && hasFocus() ? gdFocused : 0);
                DrawCell(p, c.index, r.index, rect, state);
                if (current) {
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
    const int right = cols.back().pos + cols.back().size + kLine;
    const int bottom = rows.back().pos + rows.back().size + kLine;
    const int fixedRight = std::min(fixedWidth(), right);
    const int fixedBottom = std::min(fixedHeight(), bottom);
    for (const Span& r : rows) {
        const int y = r.pos + r.size;
        const bool fixedRow = r.index < m_fixedRows;
        p.fillRect(QRect(0, y, fixedRight, kLine), fixedLine);
        p.fillRect(QRect(fixedRight, y, right - fixedRight, kLine), fixedRow ? fixedLine : dataLine);
    }
    for (const Span& c : cols) {
        const int x = c.pos + c.size;
        const bool fixedCol = c.index < m_fixedCols;
        p.fillRect(QRect(x, 0, kLine, fixedBottom), fixedLine);
        p.fillRect(QRect(x, fixedBottom, kLine, bottom - fixedBottom), fixedCol ? fixedLine : dataLine);
    }
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    placeEditor();
}

void StringGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_editor->setFont(font());
        for (Cell& c : m_cells) // laid out again in the new font at the next paint
            c.laidOut = false;
        viewport()->update();
    }
}

// --- Editing -------------------------------------------------------------------------------

void StringGrid::SetEditing(bool on) {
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
    if (OnSetEditText)
        OnSetEditText(col, row, value);
}

void StringGrid::ShowEditor() {
    if (!m_editorOpen && CanEditCell(m_col, m_row))
        openEditor(Cells(m_col, m_row), false);
}

void StringGrid::HideEditor() { closeEditor(true); }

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
    m_editorOpen = false;
    m_editor->hide();
    if (hadFocus)
        setFocus();
    if (commit && m_editorChanged)
        SetEditText(m_editCol, m_editRow, m_editor->text());
    updateCell(m_editCol, m_editRow);
}

void StringGrid::cancelEditor() {
    if (!m_editorOpen)
        return;
    const bool changed = m_editorChanged;
    closeEditor(false);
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
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (key) {
    case Qt::Key_Up: row = std::max(m_fixedRows, row - 1); break;
    case Qt::Key_Down: row = std::min(m_rowCount - 1, row + 1); break;
    case Qt::Key_Left: col = std::max(m_fixedCols, col - 1); break;
    case Qt::Key_Right: col = std::min(m_colCount - 1, col + 1); break;
    case Qt::Key_Home:
        col = m_fixedCols;
        if (ctrl)
            row = m_fixedRows;
        break;
    case Qt::Key_End:
        col = m_colCount - 1;
        if (ctrl)
            row = m_rowCount - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl)
            return false; // Ctrl+PgUp and Ctrl+PgDn turn the pages of the window
        row = key == Qt::Key_PageUp ? std::max(m_fixedRows, row - page) : std::min(m_rowCount - 1, row + page);
        break;
    default: return false;
    }
    MoveTo(col, row);
    return true;
}

// A character typed while the editor is closed.
void StringGrid::typeChar(QChar ch) {
    QChar key = ch;
    KeyPress(key);
    if (key.isNull())
        return;
    if (key == QLatin1Char('\r')) {
        if (m_editorOpen)
            closeEditor(true);
        else
            ShowEditor();
        return;
    }
    if (m_editorOpen || !CanEditCell(m_col, m_row))
        return;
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
        m_forwardingKey = true;
        QApplication::sendEvent(m_editor, event);
        m_forwardingKey = false;
        return;
    }
    const int key = event->key();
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
            static_cast<QObject*>(m_editor)->event(e);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// --- Mouse ---------------------------------------------------------------------------------

int StringGrid::sizingBorderAt(const QPoint& pos) const {
    if (!m_colSizing || pos.y() >= fixedHeight())
        return -1;
    for (int c = 0; c < m_colCount; ++c) {
        const int x = colX(c);
        if (x < 0)
            continue;
        if (std::abs(pos.x() - (x + m_colWidths[std::size_t(c)])) <= kSizingMargin)
            return c;
    }
    return -1;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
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
        SetColWidths(m_sizingCol, std::max(1, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    if (sizingBorderAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    m_sizingCol = -1;
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (OnDblClick)
        OnDblClick();
    int col = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), col, row) && col == m_col && row == m_row)
        ShowEditor();
}

} // namespace board
