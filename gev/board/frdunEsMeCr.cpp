/*
 * Shows, beside the class grid, one row per student with the outcome, the average, the credit and
 * a hidden state column. It displays a board::StudentSummary, either its own or one given to
 * Mostra, and redraws only the rows that summary reports as changed. Visualizza resets its own
 * summary for the class's students, sizes the columns by the outcome and credit flags, and fills
 * outcomes and credits from the work folder's files. Clicks on a row are passed to the owner, a
 * double-click opens the outcome picker, and the paint hook colours outcomes by state and marks
 * credits with a changed band when traceability is on.
 */
#include "gev/board/frdunEsMeCr.h"

#include "framework/params/KrColor.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QFileInfo>
#include <QHash>
#include <QScrollBar>
#include <QVBoxLayout>

TfrdunEsMeCr::TfrdunEsMeCr(TdmdunDataSets& dataSets, QWidget* parent)
    : TfrKrVuoto(parent), grDettaglio(new TvikStringGrid(this)), m_ds(dataSets) {
    setObjectName(QStringLiteral("frdunEsMeCr"));
    SetShowContextCaption(false);
    grDettaglio->setObjectName(QStringLiteral("grDettaglio"));
    grDettaglio->SetEditing(false);
    grDettaglio->SetColSizing(false);
    grDettaglio->SetnColIntest(0);
    grDettaglio->SetnRowIntest(1);
    grDettaglio->SetTipoDati(tdNessuno); // no cell records of its own
    grDettaglio->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->addWidget(grDettaglio, 1);
    // Zero width and hidden until Visualizza sizes the columns.
    setFixedWidth(0);
    hide();

    m_segue = connect(m_riepilogo, &board::StudentSummary::Changed, this, &TfrdunEsMeCr::mostraRiga);
    grDettaglio->OnCellLook = [this](int col, int row, board::CellLook& look) { disegna(col, row, look); };
    grDettaglio->OnCellTip = [this](int, int row) { return Suggerimento(row); };
    grDettaglio->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos) {
        int col = 0;
        int row = 0;
        // Right clicks, clicks outside a cell, and clicks on the heading row are ignored. The row
        // passed on is in summary numbering.
        if (button != Qt::LeftButton || !grDettaglio->CellAt(pos, col, row) || row < 1)
            return;
        // After the summary's own move of its selection, which the press may have queued.
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                if (OnAlunnoScelto)
                    OnAlunnoScelto(row);
            },
            Qt::QueuedConnection);
    };
    // A double-click opens the outcome picker, where the summary is more than a view.
    grDettaglio->OnDblClick = [this] {
        if (!SoloVisione)
            TfmdunSelItemEsito::Apri(this, m_ds.WorkFolder());
    };
    // A view-only summary refuses every selection.
    grDettaglio->OnSelectCell = [this](int col, int row, bool& canSelect) {
        if (SoloVisione) {
            canSelect = false;
            return;
        }
        if (col == colEsito)
            return;
        // Only the outcome column is selectable: the selection goes down it instead.
        canSelect = false;
        // A move to another column puts the selection in the outcome column of the next row, if
        // that row exists. For example, a click on row 3's average selects row 4's outcome.
        if (row + 1 < grDettaglio->RowCount())
            QMetaObject::invokeMethod(
                this, [this, row] { grDettaglio->MoveTo(colEsito, row + 1); }, Qt::QueuedConnection);
    };
}

void TfrdunEsMeCr::Visualizza() {
    // Columns whose flag is off get width 0. With both flags set the columns take 70 + 50 + 50 =
    // 170 pixels, plus the frame and the vertical scroll bar. The state column is always 0 wide.
    const int esito = m_ds.Flags.Esi != 0 ? 70 : 0;
    const int credito = m_ds.Flags.Cre != 0 ? 50 : 0;
    const int total = 50 + esito + credito;

    // Rows follow the class's students from index 1, so summary row i is student i.
    QList<int> students;
    for (int i = 1; i < m_ds.Students.count(); ++i)
        students << m_ds.Students.record(i)->iSitId;

    TvikStringGrid& g = *grDettaglio;
    g.ClearCells();
    g.SetColCount(4);
    g.SetFixedCols(0);
    m_proprio.Reset(students);
    if (m_riepilogo != &m_proprio)
        mostraRiga(-1);
    g.SetColWidths(colEsito, esito);
    g.SetColWidths(colMedia, 50);
    g.SetColWidths(colCredito, credito);
    g.SetColWidths(colStato, 0);
    g.SetCells(colEsito, 0, QStringLiteral("Esito"));
    g.SetCells(colMedia, 0, QStringLiteral("Media"));
    g.SetCells(colCredito, 0, QStringLiteral("Credito"));
    const int frameWidth = 2 * grDettaglio->frameWidth() + grDettaglio->verticalScrollBar()->sizeHint().width();
    setFixedWidth(total + frameWidth);
    CaricaEsito();
    CaricaCrediti();
}

void TfrdunEsMeCr::CaricaCrediti() {
    // Without a credits file, the credits are left as Reset left them. Students with no row in the
    // file are skipped.
    const QString credits = classdata::workFilePath(m_ds.WorkFolder(), QStringLiteral("ClsCre.xml"));
    if (!QFileInfo::exists(credits))
        return;
    dpk::Table cre;
    cre.open(credits);
    for (int row = 1; row <= m_proprio.Count(); ++row) {
        if (!cre.locate(QStringLiteral("iSitId"), m_proprio.Alunno(row)))
            continue;
        const dpk::FieldView credit = cre.field(u"iCrePerMedia");
        // A null iCrePerMedia becomes an empty optional. The two flags come from iCreSosp and
        // iCreFrmSco.
        m_proprio.SetCredito(row, board::StudentSummary::CreditText(
                                      credit.isNull() ? std::nullopt : std::optional<int>(int(credit.asInt())),
                                      cre.field(u"iCreSosp").asInt() != 0, cre.field(u"iCreFrmSco").asInt() != 0));
    }
}

void TfrdunEsMeCr::CaricaEsito() {
    const QString outcomes = classdata::workFilePath(m_ds.WorkFolder(), QStringLiteral("ClsFin.xml"));
    if (!QFileInfo::exists(outcomes))
        return;
    dpk::Table fin;
    fin.open(outcomes);
    QHash<int, int> finalStates; // iPosFinId → iStaFinId
    // The state map is read only if the states file exists and has an iStaFinId field.
    const QString states = classdata::workFilePath(m_ds.WorkFolder(), QStringLiteral("Esi_Esito.xml"));
    bool withStates = false;
    if (QFileInfo::exists(states)) {
        dpk::Table esi;
        esi.open(states);
        withStates = esi.hasField(u"iStaFinId");
        if (withStates)
            for (esi.first(); !esi.eof(); esi.next())
                finalStates.insert(int(esi.field(u"iPosFinId").asInt()), int(esi.field(u"iStaFinId").asInt()));
    }
    for (int row = 1; row <= m_proprio.Count(); ++row) {
        if (!fin.locate(QStringLiteral("iSitId"), m_proprio.Alunno(row)))
            continue;
        const QString esito = fin.field(u"sStaFinDettSDesc").asString();
        if (withStates) {
            const int id = int(fin.field(u"iPosFinId").asInt());
            // With the map, an outcome whose iPosFinId has no entry gets state text "-1". Without
            // the map, the row keeps the state it already had.
            m_proprio.SetEsito(row, esito, QString::number(finalStates.value(id, -1)));
        } else {
            m_proprio.SetEsito(row, esito, m_proprio.At(row)->stato);
        }
    }
}

void TfrdunEsMeCr::RidimensionaGriglia(int height) {
    // Rows take the page grid's row height so they line up with its students. The heading row is
    // twice as tall, matching the grid's two heading rows.
    grDettaglio->SetnRowDim(height);
    if (grDettaglio->RowCount() > 0)
        grDettaglio->SetRowHeights(0, 2 * height);
}

void TfrdunEsMeCr::ScriviMedia(int row, std::optional<double> media) { m_proprio.SetMedia(row, media); }

void TfrdunEsMeCr::Mostra(board::StudentSummary& summary) {
    // Showing the same summary again does nothing. Otherwise only the new summary's Changed stays
    // connected, and every row is redrawn.
    if (&summary == m_riepilogo)
        return;
    disconnect(m_segue);
    m_riepilogo = &summary;
    m_segue = connect(m_riepilogo, &board::StudentSummary::Changed, this, &TfrdunEsMeCr::mostraRiga);
    mostraRiga(-1);
}

// The grid takes a row of the summary shown (-1: every row, and the number of rows).
void TfrdunEsMeCr::mostraRiga(int row) {
    TvikStringGrid& g = *grDettaglio;
    if (row < 0) {
        // The row count follows the summary, and the heading row is fixed only when there is at
        // least one student row.
        if (g.RowCount() != 1 + m_riepilogo->Count())
            g.SetRowCount(1 + m_riepilogo->Count());
        g.SetFixedRows(g.RowCount() > 1 ? 1 : 0);
        for (int r = 1; r <= m_riepilogo->Count(); ++r)
            mostraRiga(r);
        return;
    }
    const board::StudentSummary::Row* r = m_riepilogo->At(row);
    if (!r || row >= g.RowCount())
        return;
    const std::pair<int, const QString*> cells[] = {
        {colEsito, &r->esito}, {colMedia, &r->media}, {colCredito, &r->credito}, {colStato, &r->stato}};
    // Only cells whose text differs are set.
    for (const auto& [col, text] : cells)
        if (g.Cells(col, row) != *text)
            g.SetCells(col, row, *text);
}

QString TfrdunEsMeCr::Suggerimento(int row) const {
    if (row < 1 || row >= grDettaglio->RowCount())
        return {};
    QStringList lines;
    // Summary row r is read as student r, and the name is left out when no such student exists.
    // Empty columns are left out of the tip.
    if (const TRecAna* a = row < m_ds.Students.count() ? m_ds.Students.record(row) : nullptr)
        lines << a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome;
    const struct {
        int col;
        const char* label;
    } shown[] = {{colEsito, "Esito: "}, {colMedia, "Media: "}, {colCredito, "Credito: "}};
    for (const auto& c : shown)
        if (!grDettaglio->Cells(c.col, row).isEmpty())
            lines << QString::fromUtf8(c.label) + grDettaglio->Cells(c.col, row);
    return lines.join(QLatin1Char('\n'));
}

void TfrdunEsMeCr::disegna(int col, int row, board::CellLook& look) const {
    // With traceability on, the credit cell is coloured when its row's band changed. The credit
    // column never gets the outcome colours.
    if (col == colCredito && Tracciabilita && *Tracciabilita) {
        if (const board::StudentSummary::Row* r = m_riepilogo->At(row); r && r->bandaCambiata)
            look.background = KrColorToQColor((GrigliaPagina ? GrigliaPagina->Colori() : TdunColori{}).Traccia);
        return;
    }
    if (col != colEsito || row < 1)
        return;
    const QString state = grDettaglio->Cells(colStato, row);
    // The outcome is coloured by the text in the hidden state column. With no page grid, the
    // default colours are used.
    if (state == QLatin1String("2"))
        look.background = KrColorToQColor((GrigliaPagina ? GrigliaPagina->Colori() : TdunColori{}).Insufficienze);
    else if (state == QLatin1String("11"))
        look.background = Qt::yellow;
}
