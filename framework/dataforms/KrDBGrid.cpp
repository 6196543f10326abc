/*
 * A read-only, row-selecting table view shows a TKrTableModel and keeps its current row and the
 * data source's cursor in step in both directions. Fixed leading columns are drawn by a second
 * table view laid over the left side: it shares the model and the selection model, mirrors the
 * vertical scroll position and the fixed columns' widths, and layoutFixed repositions it after
 * every resize or geometry update. The m_following flag marks moves that come from the source so
 * that they are not sent back to it.
 */
#include "framework/dataforms/KrDBGrid.h"

#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrMessages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

TKrDBGrid::TKrDBGrid(QWidget* parent)
    : QTableView(parent), m_model(new TKrTableModel(this)), m_fixed(new QTableView(this)) {
    setModel(m_model);
    // Titles, indicator, column resizing, column and row lines; read-only.
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus six pixels; the overlay copies this size so its rows line up
    // with the grid's.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setShowGrid(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_fixed->setObjectName(QStringLiteral("grFixed"));
    m_fixed->setModel(m_model);
    // Sharing the selection model makes both views highlight the same row.
    m_fixed->setSelectionModel(selectionModel());
    // The overlay never takes the focus, so keys always reach the grid and its keyPressEvent.
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->verticalHeader()->hide();
    m_fixed->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_fixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fixed->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setFrameShape(QFrame::NoFrame);
    // Stays hidden until layoutFixed finds fixed columns to show.
    m_fixed->hide();

    // Linking both scroll bars lets wheel scrolling over the overlay also scroll the grid; setting
    // an equal value emits nothing, so the loop stops.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixed->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_fixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Resizing a fixed column in the grid's header resizes it in the overlay too and refits the
    // overlay's width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < m_fixedCols) {
            m_fixed->setColumnWidth(section, size);
            layoutFixed();
        }
    });
    // After each reset the overlay shows only the fixed columns, and the current row is taken
    // again from the source.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_fixed->setColumnHidden(c, c >= m_fixedCols);
        followSource();
        layoutFixed();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        // Moves made by followSource, and a cleared current index, are not sent back to the
        // source.
        if (m_following || !now.isValid())
            return;
        if (TKrDataSource* source = DataSource())
            source->MoveTo(now.row());
    });
}

TKrDataSource* TKrDBGrid::DataSource() const { return m_model->DataSource(); }

void TKrDBGrid::SetDataSource(TKrDataSource* source) {
    if (TKrDataSource* old = DataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->SetDataSource(source);
    // Only RecordChanged is followed here; DataChanged reaches the grid through the model's reset,
    // which also calls followSource.
    if (source)
        connect(source, &TKrDataSource::RecordChanged, this, &TKrDBGrid::followSource);
    followSource();
}

void TKrDBGrid::AddColumn(const QString& field, const QString& title, int width) {
    m_model->AddColumn(field, title);
    // The new column is the last, hence the index columnCount() - 1.
    if (width > 0)
        setColumnWidth(m_model->columnCount() - 1, width);
}

void TKrDBGrid::SetFixedCols(int count) {
    // A negative count becomes zero, which hides the overlay.
    m_fixedCols = std::max(0, count);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_fixed->setColumnHidden(c, c >= m_fixedCols);
        if (c < m_fixedCols)
            m_fixed->setColumnWidth(c, columnWidth(c));
    }
    layoutFixed();
}

int TKrDBGrid::fixedWidth() const {
    int width = 0;
    // A count above the number of columns is capped at that number.
    for (int c = 0; c < std::min(m_fixedCols, m_model->columnCount()); ++c)
        width += columnWidth(c);
    return width;
}

void TKrDBGrid::layoutFixed() {
    if (m_fixedCols <= 0 || m_model->columnCount() == 0) {
        m_fixed->hide();
        return;
    }
    m_fixed->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The overlay starts right of the row header, inside the frame, and covers the header row plus
    // the whole viewport height; its width is the fixed columns' total.
    m_fixed->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), fixedWidth(),
                         viewport()->height() + horizontalHeader()->height());
    // Matching the scroll position here covers layout passes that come without a scroll-bar
    // signal.
    m_fixed->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_fixed->show();
    // Raised so it paints above the grid's viewport.
    m_fixed->raise();
}

void TKrDBGrid::followSource() {
    TKrDataSource* source = DataSource();
    // Without a usable source the row is -1, and the current index is cleared.
    const int row = source && source->Usable() ? source->CurrentRow() : -1;
    m_following = true;
    if (row >= 0 && row < m_model->rowCount()) {
        // Keeps the current column; with none it picks the first free column, or the last when all
        // are fixed: 2 fixed of 5 columns gives 2, 3 fixed of 3 gives 2, and no columns gives -1,
        // raised to 0.
        const int column =
            currentIndex().isValid() ? currentIndex().column() : std::min(m_fixedCols, m_model->columnCount() - 1);
        setCurrentIndex(m_model->index(row, std::max(column, 0)));
    } else {
        selectionModel()->clearCurrentIndex();
    }
    m_following = false;
}

void TKrDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Keypad Enter counts as plain Enter; any other modifier falls through to the view.
        if (!(event->modifiers() & ~Qt::KeypadModifier)) {
            emit EnterPressed();
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Find) ||
        (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier)) {
        KrMsgDlg(QStringLiteral("La ricerca non è abilitata per questa colonna."), kmAvviso);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TKrDBGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutFixed();
}

void TKrDBGrid::updateGeometries() {
    QTableView::updateGeometries();
    layoutFixed();
}

QModelIndex TKrDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A cell moved to under the fixed columns scrolls into the free area.
    if (cursorAction == MoveLeft && current.column() >= m_fixedCols && m_fixedCols > 0 &&
        visualRect(current).topLeft().x() < fixedWidth()) {
        // ScrollPerPixel makes the value pixels. Example: scroll 300, cell at x 80 and fixed width
        // 120 gives 260, so the cell starts right at the overlay's edge.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - fixedWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void TKrDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.column() >= m_fixedCols) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // A fixed cell is always in sight across: only the rows scroll.
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // Restoring the value undoes any sideways scroll the base class made to bring the fixed cell
    // into view.
    horizontalScrollBar()->setValue(across);
}
