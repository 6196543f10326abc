/*
 * Extends the string grid with the board's rules, keyed on TipoDati and TipoCar: DatiDelTipo says,
 * per data kind, which record a data cell carries and whether subject headings, component levels,
 * own widths and a help line apply. The size setters push widths and heights to every column or
 * row already there. Selecting a data cell composes the help line from its records and remembers
 * them for the Current accessors. Painting, editing and Enter navigation all ask IsReadOnlyCell. A
 * reason set by ShowRefusal leads the help line until text is typed or another cell is selected.
 */
#include "gev/board/dunUSGGrid.h"

#include "framework/params/KrColor.h"
#include "platform/datapacket/daynumber.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Keeps only the whole-day part of a day number (45000.75 becomes 45000) and formats that day as
// dd/MM/yyyy.
QString dateText(double day) {
    return dpk::dayNumberToDate(static_cast<std::int64_t>(std::floor(day))).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TvikStringGrid::TvikStringGrid(QWidget* parent) : board::StringGrid(parent) {
    SetEditing(true);
    // The cells have the sizes the properties report from the start.
    SetDefaultColWidth(m_nColDim);
    // Goes through ShownRowHeight, so a font whose height plus 2 exceeds 18 makes the rows taller
    // from the start.
    applyRowHeight();
}

// --- Properties ----------------------------------------------------------------------------

void TvikStringGrid::SetDescrRow1(int kind) {
    // The kind is stored even when the data kind has no subject headings; the heading texts are
    // rewritten only when intestaMaterie is set.
    m_descrRow1 = kind;
    if (!DatiDelTipo(m_tipoDati).intestaMaterie)
        return;
    auto caption = [kind](const TRecMat& m) {
        // 0 gives the user code, 1 the short description, any other value the long description.
        return kind == 0 ? m.sMatCodUser : kind == 1 ? m.sMatSDesc : m.sMatLDesc;
    };
    // On the class layout the subjects sit in row 0 of each data column, otherwise in column 0 of
    // each data row; cells whose object is not a TRecMat are left as they are.
    if (m_tipoCar == tcClasse) {
        for (int c = m_nColIntest; c < ColCount(); ++c)
            if (const auto* m = ObjectIf<const TRecMat>(c, 0))
                SetCells(c, 0, caption(*m));
    } else {
        for (int r = m_nRowIntest; r < RowCount(); ++r)
            if (const auto* m = ObjectIf<const TRecMat>(0, r))
                SetCells(0, r, caption(*m));
    }
}

void TvikStringGrid::SetDescrRow2(int kind) {
    m_descrRow2 = kind;
    if (!DatiDelTipo(m_tipoDati).livelli)
        return;
    // Components sit in row 0 on the single-student layout and in row 1, below the subjects,
    // otherwise; kind 0 gives the short description and any other value the long one.
    const int row = m_tipoCar == tcAlunno ? 0 : 1;
    for (int c = m_nColIntest; c < ColCount(); ++c)
        if (const auto* cmp = ObjectIf<const TRecCmp>(c, row))
            SetCells(c, row, kind == 0 ? cmp->sCmpSDesc : cmp->sCmpLDesc);
}

void TvikStringGrid::SetnColDim(int width) {
    // Data kinds that size their own columns ignore the width entirely; it is not even stored.
    if (DatiDelTipo(m_tipoDati).larghezzePropri)
        return;
    m_nColDim = width;
    SetDefaultColWidth(width);
    // Column 0 is skipped: its width is nNomeDim.
    for (int c = 1; c < ColCount(); ++c)
        SetColWidths(c, width);
}

void TvikStringGrid::SetnRowDim(int height) {
    m_nRowDim = height;
    applyRowHeight();
}

// With nRowDim 18 and a font 20 pixels tall, the rows are 22 pixels high.
int TvikStringGrid::ShownRowHeight() const {
    // The text stands 2 pixels below the top of its cell.
    return std::max(m_nRowDim, fontMetrics().height() + 2);
}

void TvikStringGrid::applyRowHeight() {
    const int height = ShownRowHeight();
    // The default covers rows added later; the loop resizes the rows already there, headings
    // included.
    SetDefaultRowHeight(height);
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, height);
}

void TvikStringGrid::changeEvent(QEvent* event) {
    board::StringGrid::changeEvent(event);
    // Rows are resized only when the new font changes the height they need.
    if (event->type() == QEvent::FontChange && ShownRowHeight() != DefaultRowHeight())
        applyRowHeight();
}

// Column 0 is created at nNomeDim; the other columns keep the base grid's width.
int TvikStringGrid::NewColWidth(int col) const { return col == 0 ? m_nNomeDim : board::StringGrid::NewColWidth(col); }

void TvikStringGrid::SetnNomeDim(int width) {
    m_nNomeDim = width;
    SetColWidths(0, width);
}

void TvikStringGrid::SetEvRowCol(bool on) {
    m_evRowCol = on;
    // The repaint makes CellColors apply the new flag to every visible cell.
    viewport()->update();
}

void TvikStringGrid::SetEvInsuff(bool on) {
    m_evInsuff = on;
    viewport()->update();
}

void TvikStringGrid::SetColori(const TdunColori& colori) {
    // The repaint makes the insufficient-grade colour take effect at once.
    m_colori = colori;
    viewport()->update();
}

// --- Records of a cell ---------------------------------------------------------------------

// The record of the row: the cell's own on the class board, column 1's on the single-student board.
template <typename Rec> Rec* TvikStringGrid::rowRecord(int col, int row) const {
    return ObjectAs<Rec>(m_tipoCar == tcAlunno ? 1 : col, row);
}

bool TvikStringGrid::IsReadOnlyCell(int col, int row) const {
    // Cells without a record, and data kinds whose record is none of these three, count as
    // editable.
    switch (DatiDelTipo(m_tipoDati).record) {
    case TdunRecordCella::Voto: {
        const TRecVot* v = ObjectAs<TRecVot>(col, row);
        return v && v->readOnly;
    }
    case TdunRecordCella::Nota: {
        const TRecNot* n = rowRecord<TRecNot>(col, row);
        return n && n->readOnly;
    }
    case TdunRecordCella::Debito: {
        const TRecDeb* d = rowRecord<TRecDeb>(col, row);
        return d && d->readOnly;
    }
    default: return false;
    }
}

// The heading records are looked up where the layout puts them; a heading cell that holds
// another record (or none) has no subject or component.
const TRecMat* TvikStringGrid::subjectOf(int col, int row) const {
    return m_tipoCar == tcClasse ? ObjectIf<const TRecMat>(col, 0) : ObjectIf<const TRecMat>(0, row);
}

const TRecCmp* TvikStringGrid::componentOf(int col) const {
    // Row 1 on the class layout, row 0 otherwise.
    return ObjectIf<const TRecCmp>(col, m_tipoCar == tcClasse ? 1 : 0);
}

// --- Painting ------------------------------------------------------------------------------

board::CellLook TvikStringGrid::CellColors(int col, int row) const {
    // Heading cells keep the base look, and OnCellLook is not called for them.
    board::CellLook look = board::StringGrid::CellColors(col, row);
    if (!IsDataCell(col, row))
        return look;
    const TdunRecordCella record = DatiDelTipo(m_tipoDati).record;
    if (record == TdunRecordCella::Voto) {
        if (const TRecVot* v = ObjectAs<TRecVot>(col, row)) {
            // A read-only grade is filled with the font colour as a solid block; the insufficient
            // colour goes only to editable grades with a non-blank short value and the flag on.
            if (v->readOnly)
                look.background = FontColor();
            else if (m_evInsuff && !v->bValSuff && !v->sValSDesc.trimmed().isEmpty())
                look.background = KrColorToQColor(m_colori.Insufficienze);
        }
    } else if ((record == TdunRecordCella::Nota || record == TdunRecordCella::Debito) && IsReadOnlyCell(col, row)) {
        look.background = FontColor();
    }
    // The frame follows LastCol and LastRow, the last accepted selection, so a refused move leaves
    // the frame where it was.
    if (m_evRowCol && (col == LastCol() || row == LastRow()))
        look.frame = KrColorToQColor(0xFF0000); // blue
    // The hook runs last, so the window holding the grid can override any of the grid's choices.
    if (OnCellLook)
        OnCellLook(col, row, look);
    return look;
}

// --- Help line -----------------------------------------------------------------------------

QString TvikStringGrid::HelpLine(int col, int row) const {
    // Heading cells and cells outside the grid have no help line.
    if (!IsDataCell(col, row) || !IsValidCell(col, row))
        return {};
    const TRecVot* vot = nullptr;
    const TRecNot* note = nullptr;
    const TRecDeb* debt = nullptr;
    // For grades, notes and debts exactly one of the three pointers is set before the common part
    // below; credits build their whole line here and return.
    switch (DatiDelTipo(m_tipoDati).record) {
    case TdunRecordCella::Voto:
        if (!(vot = ObjectAs<TRecVot>(col, row)))
            return {};
        break;
    case TdunRecordCella::Nota:
        if (!(note = rowRecord<TRecNot>(col, row)))
            return {};
        break;
    case TdunRecordCella::Debito:
        if (!(debt = rowRecord<TRecDeb>(col, row)))
            return {};
        break;
    case TdunRecordCella::Credito: {
        const TRecCre* cre = rowRecord<TRecCre>(col, row);
        if (!cre || !cre->bandKnown())
            return {};
        return QStringLiteral(" Banda credito: ") + cre->sBndDesc + QStringLiteral("  Media voti compresa tra: ") +
               cre->sBndMed + QStringLiteral("  Credito minimo-massimo: ") + cre->sBndCre +
               QStringLiteral("  Media dei voti: ") + twoDecimalsText(cre->fCreMediaVoti);
    }
    default: return {};
    }
    // A missing subject, or with levels a missing component, empties the whole line instead of
    // giving a partial one.
    const TRecMat* subject = subjectOf(col, row);
    if (!subject)
        return {};
    QString line = QStringLiteral(" Materia: ") + subject->sMatLDesc;
    if (DatiDelTipo(m_tipoDati).livelli) {
        const TRecCmp* component = componentOf(col);
        if (!component)
            return {};
        line += QStringLiteral(" - Componente: ") + component->sCmpLDesc + QStringLiteral(" - Scala: ") +
                component->sScaDesc;
        if (vot->iValId != 0)
            line += QStringLiteral(" - Voto : ") + vot->sValLDesc;
    } else if (note) {
        // A zero date or a zero teacher id leaves that part out.
        if (note->dNotData != 0)
            line += QStringLiteral(" Data: ") + dateText(note->dNotData);
        if (note->iAnaId != 0)
            line += QStringLiteral(" Docente: ") + note->sDocNome;
    } else if (debt) {
        // Each debt field is added only when it has content: a debt with dDebVer 0 and a blank
        // sDocVer shows only its type, outcome and attribution fields.
        auto text = [&line](const char16_t* label, const QString& value) {
            if (!value.trimmed().isEmpty())
                line += QString::fromUtf16(label) + value;
        };
        auto date = [&line](const char16_t* label, double value) {
            if (value != 0)
                line += QString::fromUtf16(label) + dateText(value);
        };
        text(u" Tipo: ", debt->sDtdLDesc);
        text(u" Esito: ", debt->sDedLDesc);
        date(u" Data attr: ", debt->dDebAttr);
        date(u" Data ver: ", debt->dDebVer);
        text(u" Doc attr: ", debt->sDocAttr);
        text(u" Doc ver: ", debt->sDocVer);
    }
    return line;
}

void TvikStringGrid::rememberRecords(int col, int row) {
    // Only the pointer of the current record kind is updated; the others keep what they held,
    // which ShowCurrentHelp clears beforehand.
    switch (DatiDelTipo(m_tipoDati).record) {
    case TdunRecordCella::Voto: m_recVot = ObjectAs<TRecVot>(col, row); break;
    case TdunRecordCella::Nota: m_recNot = rowRecord<TRecNot>(col, row); break;
    case TdunRecordCella::Debito: m_recDeb = rowRecord<TRecDeb>(col, row); break;
    default: break;
    }
    m_recMat = subjectOf(col, row);
    // The component is remembered only for data kinds with levels.
    m_recCmp = DatiDelTipo(m_tipoDati).livelli ? componentOf(col) : nullptr;
}

void TvikStringGrid::showHelp(int col, int row) {
    if (!DatiDelTipo(m_tipoDati).rigaAiuto)
        return; // judgements and outcomes have no help line
    // The records are remembered even when no panel is attached, so the Current accessors still
    // work.
    rememberRecords(col, row);
    // With a refusal the reason comes first: reason "X" gives " X -" followed by the usual line.
    if (m_panelHlp)
        m_panelHlp->setText(m_refusal.isEmpty()
                                ? HelpLine(col, row)
                                : QLatin1Char(' ') + m_refusal + QStringLiteral(" -") + HelpLine(col, row));
}

void TvikStringGrid::ShowRefusal(const QString& reason) {
    m_refusal = reason;
    // The line is rebuilt only for a valid data cell; otherwise the reason waits for the next
    // showHelp.
    if (IsValidCell(Col(), Row()) && IsDataCell(Col(), Row()))
        showHelp(Col(), Row());
}

void TvikStringGrid::ShowCurrentHelp() {
    // The refusal and every remembered record are cleared first, so none points into refilled
    // cells; a heading or invalid current cell leaves them null and blanks the panel.
    m_refusal.clear();
    m_recVot = nullptr;
    m_recNot = nullptr;
    m_recDeb = nullptr;
    m_recMat = nullptr;
    m_recCmp = nullptr;
    if (IsValidCell(Col(), Row()) && IsDataCell(Col(), Row()))
        showHelp(Col(), Row());
    else if (m_panelHlp)
        m_panelHlp->clear();
}

// --- Tool tips -----------------------------------------------------------------------------

QString TvikStringGrid::HeadingTip(int col, int row) const {
    // Data cells and cells outside the grid get no heading tip.
    if (!IsValidCell(col, row) || IsDataCell(col, row))
        return {};
    const bool dataCol = col >= m_nColIntest;
    const bool dataRow = row >= m_nRowIntest;
    const TRecMat* subject = nullptr;
    const TRecCmp* component = nullptr;
    if (m_tipoCar == tcClasse) {
        if (dataCol) {
            subject = ObjectIf<const TRecMat>(col, 0);
            // The component row exists only when there is more than one heading row.
            component = m_nRowIntest > 1 ? ObjectIf<const TRecCmp>(col, 1) : nullptr;
        } else if (dataRow) {
            // On the class layout a heading cell of a data row names the student, surname first.
            const TRecAna* a = ObjectIf<const TRecAna>(0, row);
            return a ? a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome : QString();
        }
    } else {
        // Single-student layout: a heading cell of a data row gives the subject held in column 0,
        // a heading cell of a data column gives the component in row 0; the corner gives nothing.
        if (dataRow && !dataCol)
            subject = ObjectIf<const TRecMat>(0, row);
        else if (dataCol && !dataRow)
            component = ObjectIf<const TRecCmp>(col, 0);
    }
    QStringList lines;
    if (subject)
        lines << QStringLiteral("Materia: ") + subject->sMatLDesc;
    if (component)
        lines << QStringLiteral("Componente: ") + component->sCmpLDesc;
    // Subject and component go on separate lines; with neither the tip is empty.
    return lines.join(QLatin1Char('\n'));
}

bool TvikStringGrid::viewportEvent(QEvent* event) {
    // Tool-tip events are consumed here and never reach the base grid; the tip comes, in order,
    // from OnCellTip, the heading tip, then the full text of an overflowing data cell.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        int col = 0;
        int row = 0;
        QString tip;
        if (CellAt(help->pos(), col, row)) {
            if (OnCellTip)
                tip = OnCellTip(col, row);
            if (tip.isEmpty())
                tip = HeadingTip(col, row);
            // A value too wide for its cell shows in full.
            const QString text = Cells(col, row);
            if (tip.isEmpty() && IsDataCell(col, row) && fontMetrics().horizontalAdvance(text) > ColWidths(col) - 2)
                tip = text;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(col, row));
        return true;
    }
    return board::StringGrid::viewportEvent(event);
}

// --- Selection, editing, keys --------------------------------------------------------------

bool TvikStringGrid::SelectCell(int col, int row) {
    // Any new selection drops the refusal, and the help line is built for the target before the
    // base grid accepts or refuses the move.
    m_refusal.clear();
    const bool dataCell = IsDataCell(col, row);
    if (dataCell)
        showHelp(col, row);
    const bool accepted = board::StringGrid::SelectCell(col, row);
    if (accepted) {
        if (m_evRowCol) { // the frames leave the old row and column for the new ones
            // This runs before m_lastCol and m_lastRow change, so LastRow and LastCol still name
            // the old framed row and column.
            InvalidateRow(LastRow());
            InvalidateCol(LastCol());
            InvalidateRow(row);
            InvalidateCol(col);
        }
        m_lastCol = col;
        m_lastRow = row;
    } else if (dataCell && IsDataCell(Col(), Row()) && IsValidCell(Col(), Row())) {
        showHelp(Col(), Row()); // the line keeps describing the cell that stays selected
    }
    return accepted;
}

void TvikStringGrid::SetEditText(int col, int row, const QString& value) {
    // Any text change marks the grid as modified, whatever cell it hits.
    m_modificato = true;
    board::StringGrid::SetEditText(col, row, value);
    // Only an edit of the current cell drops the refusal, since the reason belongs to that cell.
    if (!m_refusal.isEmpty() && col == Col() && row == Row()) {
        m_refusal.clear(); // the refused text is gone
        showHelp(col, row);
    }
}

bool TvikStringGrid::CanEditCell(int col, int row) const {
    // A read-only record blocks editing even where the base grid would allow it.
    return board::StringGrid::CanEditCell(col, row) && !IsReadOnlyCell(col, row);
}

void TvikStringGrid::KeyPress(QChar& key) {
    const bool enter = key == QLatin1Char('\r');
    // Judgement grids leave every key to the base grid; credits and final outcomes always swallow
    // Enter after trying to move, even when there is no other cell.
    switch (m_tipoDati) {
    case tdGiudizio: return;
    case tdCrediti:
    case tdEsitoFinale:
        if (enter) {
            CellaSuccessiva();
            key = QChar();
        }
        return;
    default:
        if (enter) {
            // Enter moves; it does not open the editor on the new cell. With no other cell
            // to go to, it is the grid's own Enter: the editor closes, or opens.
            if (moveSkippingReadOnly(Step::Next))
                key = QChar();
        } else if (key.isPrint() && IsReadOnlyCell(Col(), Row())) {
            CellaSuccessiva();
        }
        return;
    }
}

// --- Enter navigation ----------------------------------------------------------------------

// One step of the Enter order from (col, row); false when the grid has no data cell.
bool TvikStringGrid::stepFrom(int& col, int& row, Step step) const {
    // There is no data cell when the headings take up every column or every row.
    const int cols = ColCount();
    const int rows = RowCount();
    if (cols <= m_nColIntest || rows <= m_nRowIntest)
        return false;
    if (step == Step::Next) {
        // With 1 heading column and 5 columns, Next from (4, 2) wraps to (1, 3), and past the last
        // row it goes back to the first data row.
        if (m_scorrOrizz) {
            if (++col >= cols) {
                col = m_nColIntest;
                if (++row >= rows)
                    row = m_nRowIntest;
            }
        } else {
            if (++row >= rows) {
                row = m_nRowIntest;
                if (++col >= cols)
                    col = m_nColIntest;
            }
        }
    } else {
        // Previous mirrors Next: leaving the first data column goes to the last column of the row
        // above, and from the first data row to the bottom row.
        if (m_scorrOrizz) {
            if (col > m_nColIntest) {
                --col;
            } else {
                col = cols - 1;
                row = row <= m_nRowIntest ? rows - 1 : row - 1;
            }
        } else {
            if (row > m_nRowIntest) {
                --row;
            } else {
                row = rows - 1;
                col = col <= m_nColIntest ? cols - 1 : col - 1;
            }
        }
    }
    return true;
}

// Steps until a cell that is not read-only; after a full round without one, stays put.
// False when there was no other cell to go to; true otherwise, also when the move was refused.
bool TvikStringGrid::moveSkippingReadOnly(Step step) {
    const int startCol = Col();
    const int startRow = Row();
    // The count of data cells is computed in 64 bits; one more step than that bounds the loop even
    // if the start cell is never met again.
    const long long cells = static_cast<long long>(ColCount() - m_nColIntest) * (RowCount() - m_nRowIntest);
    int col = startCol;
    int row = startRow;
    for (long long i = 0; i <= cells; ++i) {
        if (!stepFrom(col, row, step))
            return false;
        // Coming back to the start means every other cell is read-only, so the selection stays.
        if (col == startCol && row == startRow)
            return false;
        if (!IsReadOnlyCell(col, row)) {
            // True is returned even if MoveTo is refused, so KeyPress still swallows Enter.
            MoveTo(col, row);
            return true;
        }
    }
    return false;
}

// Both drop the result; KeyPress calls moveSkippingReadOnly directly where it needs to know
// whether a move happened.
void TvikStringGrid::CellaSuccessiva() { moveSkippingReadOnly(Step::Next); }
void TvikStringGrid::CellaPrecedente() { moveSkippingReadOnly(Step::Previous); }
