#pragma once

// The framework's data grid: a read-only table view over a data source with titles, the
// current-row indicator, resizable columns and lines between cells. Its current row and the
// table's cursor move together. Leading columns can be fixed: they stay in place while the
// other columns scroll. Enter is handed to the owner (EnterPressed); Ctrl+F says that no
// column offers a search.

#include <QPointer>
#include <QTableView>

class TKrDataSource;
class TKrTableModel;

class TKrDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKrDBGrid(QWidget* parent = nullptr);

    TKrDataSource* DataSource() const;
    void SetDataSource(TKrDataSource* source);
    TKrTableModel* Model() const { return m_model; }

    // Adds a column showing `field` under `title`; `width` in pixels (0: the view's default).
    void AddColumn(const QString& field, const QString& title, int width = 0);

    // The number of leading columns that do not scroll.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    // The view that paints the fixed columns over the grid's left side.
    QTableView* FixedView() const { return m_fixed; }

    // A fixed cell scrolls only the rows.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void followSource();
    void layoutFixed();
    int fixedWidth() const;

    TKrTableModel* m_model;
    QTableView* m_fixed;
    int m_fixedCols = 0;
    bool m_following = false;
};
