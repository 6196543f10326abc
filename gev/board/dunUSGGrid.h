#pragma once

// The grade grid of every board page. Heading rows and columns carry the heading records
// (students, subjects, components), data cells carry the board's cell records (TRecVot,
// TRecNot, TRecDeb, TRecCre, TRecGdz, TRecFin of dunUSGConst). The grid knows which records
// are read-only: it paints them as solid blocks, never edits them and skips them on Enter. It
// also colours insufficient grades, frames the selected row and column, shows a help line for
// the selected cell and chooses the heading texts. It loads, validates and saves nothing: the
// board frames do, in the events of the grid.

#include "gev/board/datakinds.h"
#include "gev/board/stringgrid.h"
#include "gev/classdata/dunUSGConst.h"

#include <QLabel>
#include <QPointer>

class TvikStringGrid : public board::StringGrid {
    Q_OBJECT
    Q_PROPERTY(int nRowIntest READ nRowIntest WRITE SetnRowIntest)
    Q_PROPERTY(int nColIntest READ nColIntest WRITE SetnColIntest)
    Q_PROPERTY(bool ScorrOrizz READ ScorrOrizz WRITE SetScorrOrizz)
    Q_PROPERTY(int DescrRow1 READ DescrRow1 WRITE SetDescrRow1)
    Q_PROPERTY(int DescrRow2 READ DescrRow2 WRITE SetDescrRow2)
    Q_PROPERTY(int nColDim READ nColDim WRITE SetnColDim)
    Q_PROPERTY(int nRowDim READ nRowDim WRITE SetnRowDim)
    Q_PROPERTY(int nNomeDim READ nNomeDim WRITE SetnNomeDim)
    Q_PROPERTY(int TipoCar READ TipoCar WRITE SetTipoCar)
    Q_PROPERTY(TdunTipoDati TipoDati READ TipoDati WRITE SetTipoDati)
    Q_PROPERTY(bool EvRowCol READ EvRowCol WRITE SetEvRowCol)
    Q_PROPERTY(bool EvInsuff READ EvInsuff WRITE SetEvInsuff)
    Q_PROPERTY(bool Modificato READ Modificato WRITE SetModificato)
public:
    explicit TvikStringGrid(QWidget* parent = nullptr);

    // Number of heading rows and columns.
    int nRowIntest() const { return m_nRowIntest; }
    void SetnRowIntest(int n) { m_nRowIntest = n; }
    int nColIntest() const { return m_nColIntest; }
    void SetnColIntest(int n) { m_nColIntest = n; }
    // Enter moves along the row (true) or down the column (false).
    bool ScorrOrizz() const { return m_scorrOrizz; }
    void SetScorrOrizz(bool on) { m_scorrOrizz = on; }
    // The label whose text shows the help line of the selected cell.
    QLabel* PanelHlp() const { return m_panelHlp; }
    void SetPanelHlp(QLabel* panel) { m_panelHlp = panel; }
    // Subject heading text: 0 user code, 1 short code, 2 description.
    int DescrRow1() const { return m_descrRow1; }
    void SetDescrRow1(int kind);
    // Component heading text: 0 short code, 1 description.
    int DescrRow2() const { return m_descrRow2; }
    void SetDescrRow2(int kind);
    // Width of every column from 1 on; ignored on judgement grids, which size their own.
    int nColDim() const { return m_nColDim; }
    void SetnColDim(int width);
    // Height of every row, headings included; rows grow when the font needs more room.
    int nRowDim() const { return m_nRowDim; }
    void SetnRowDim(int height);
    // The height the rows have: nRowDim, or more when the font is taller.
    int ShownRowHeight() const;
    // Width of column 0.
    int nNomeDim() const { return m_nNomeDim; }
    void SetnNomeDim(int width);
    int TipoCar() const { return m_tipoCar; }
    void SetTipoCar(int kind) { m_tipoCar = kind; }
    TdunTipoDati TipoDati() const { return m_tipoDati; }
    void SetTipoDati(TdunTipoDati kind) { m_tipoDati = kind; }
    // Frame the cells of the selected row and column.
    bool EvRowCol() const { return m_evRowCol; }
    void SetEvRowCol(bool on);
    // Colour insufficient grades.
    bool EvInsuff() const { return m_evInsuff; }
    void SetEvInsuff(bool on);
    // The colours of the page's settings: insufficient grades are painted with the first;
    // the window holding the grid paints debts and traced changes with the others.
    const TdunColori& Colori() const { return m_colori; }
    void SetColori(const TdunColori& colori);
    // Set when the user has typed into a cell; cleared by the board frames.
    bool Modificato() const { return m_modificato; }
    void SetModificato(bool on) { m_modificato = on; }

    // Moves to the next / previous editable data cell, along the row or down the column by
    // ScorrOrizz, wrapping at the ends. When every data cell is read-only the selection stays.
    void CellaSuccessiva();
    void CellaPrecedente();

    // The help line of a data cell; empty when a record it needs is missing.
    QString HelpLine(int col, int row) const;
    // Composes the help line and takes the records of the current cell again, for when the
    // cells were filled anew under a selection that did not move.
    void ShowCurrentHelp();
    // Says on the help line of the current cell why its value was refused, ahead of the line,
    // where a narrow window does not cut it; the reason stays until the cell's text changes or
    // another cell is selected.
    void ShowRefusal(const QString& reason);
    // The tool tip of a heading cell: the subject and component of a data column or row, the
    // student of a row; empty elsewhere.
    QString HeadingTip(int col, int row) const;
    // A tool tip of the window that holds the grid, before the heading's (empty: none).
    std::function<QString(int col, int row)> OnCellTip;
    // The selected row and column as last accepted (framed by EvRowCol); the current cell
    // before the first move.
    int LastCol() const { return m_lastCol >= 0 ? m_lastCol : Col(); }
    int LastRow() const { return m_lastRow >= 0 ? m_lastRow : Row(); }

    // Records of the cell whose help line was composed last.
    TRecVot* CurrentVot() const { return m_recVot; }
    TRecNot* CurrentNot() const { return m_recNot; }
    TRecDeb* CurrentDeb() const { return m_recDeb; }
    const TRecMat* CurrentMat() const { return m_recMat; }
    const TRecCmp* CurrentCmp() const { return m_recCmp; }

    bool IsDataCell(int col, int row) const { return col >= m_nColIntest && row >= m_nRowIntest; }
    // Whether the record that governs the cell is read-only: the cell's own TRecVot for
    // grade-like kinds; for notes and debts the cell's record, or on the single-student board
    // the row's record at column 1.
    bool IsReadOnlyCell(int col, int row) const;

    board::CellLook CellColors(int col, int row) const override;
    // Lets the window that holds the grid paint over a data cell's colours (fill, frame)
    // after the grid's own rules; the text is drawn on the result.
    std::function<void(int col, int row, board::CellLook& look)> OnCellLook;

protected:
    int NewColWidth(int col) const override;
    bool SelectCell(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    bool CanEditCell(int col, int row) const override;
    void KeyPress(QChar& key) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Step { Next, Previous };
    bool stepFrom(int& col, int& row, Step step) const;
    bool moveSkippingReadOnly(Step step);
    void applyRowHeight();
    void showHelp(int col, int row);
    template <typename Rec> Rec* rowRecord(int col, int row) const;
    const TRecMat* subjectOf(int col, int row) const;
    const TRecCmp* componentOf(int col) const;
    void rememberRecords(int col, int row);

    int m_nRowIntest = 1;
    int m_nColIntest = 1;
    bool m_scorrOrizz = true;
    QPointer<QLabel> m_panelHlp;
    int m_descrRow1 = 0;
    int m_descrRow2 = 0;
    int m_nColDim = 18;
    int m_nRowDim = 18;
    int m_nNomeDim = 150;
    int m_tipoCar = tcClasse;
    TdunTipoDati m_tipoDati = tdVoti;
    bool m_evRowCol = false;
    bool m_evInsuff = false;
    TdunColori m_colori;
    bool m_modificato = false;

    QString m_refusal; // why the current cell's value was refused
    int m_lastCol = -1;
    int m_lastRow = -1;
    TRecVot* m_recVot = nullptr;
    TRecNot* m_recNot = nullptr;
    TRecDeb* m_recDeb = nullptr;
    const TRecMat* m_recMat = nullptr;
    const TRecCmp* m_recCmp = nullptr;
};
