/*
 * Shows the general board as a table, with a reference-score choice that rebuilds it and a print
 * action. The constructor marks the window loaded only when the general file exists, and then
 * draws. Each change of the choice calls Redraw, which rereads the file and replaces the whole
 * board in the model. Print builds its document from the board already in the model plus a heading
 * read again from the file, then opens a preview.
 */
#include "tav/app/fmTavQuadroGen.h"

#include "tav/app/fmTavAnteprima.h"
#include "tav/app/tavForms.h"
#include "tav/app/tavGlobals.h"
#include "tav/app/tavPrints.h"
#include "tav/core/tavfiles.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Scores, outcome, insufficient subjects, conduct and credit wider than the classic layout's
// 60, 65, 62, 51 and 40 pixels, which cut "Sigma: …", the outcomes and the headings.
const int kWidths[tav::BoardColumnCount] = {188, 72, 64, 90, 62, 80, 64, 200, 65, 86, 55, 35};

const QString kNotLoaded = QStringLiteral("File non caricato correttamente. Controllare i parametri impostati.");

} // namespace

void TavBoardModel::SetBoard(tav::GeneralBoard board) {
    // The reset brackets the swap, so views drop the old rows and query everything again.
    beginResetModel();
    m_board = std::move(board);
    endResetModel();
}

int TavBoardModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_board.lines.size());
}

int TavBoardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : tav::BoardColumnCount; }

QVariant TavBoardModel::data(const QModelIndex& index, int role) const {
    // An out-of-range index returns an empty value for every role.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= tav::BoardColumnCount)
        return {};
    const tav::BoardLine& line = m_board.lines[std::size_t(index.row())];
    // The cell's look decides whether it is blank; a blank cell has neither text nor tooltip but
    // keeps its colours.
    const tav::CellLook look = tav::boardCellLook(m_board, index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return look.blank ? QString() : tav::boardCellText(line, index.column());
    case Qt::ToolTipRole: return look.blank ? QVariant() : QVariant(tav::boardCellText(line, index.column()));
    case Qt::BackgroundRole:
        // An invalid colour from TavCellColour leaves the view's default colour in place.
        if (const QColor c = TavCellColour(look.background); c.isValid())
            return c;
        return {};
    case Qt::ForegroundRole:
        if (const QColor c = TavCellColour(look.text); c.isValid())
            return c;
        return {};
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        // Names, outcome and sex are left-aligned; every other column is numeric and
        // right-aligned.
        const bool text = c == tav::colAlunni || c == tav::colEsito || c == tav::colSesso;
        return int(Qt::AlignVCenter) | int(text ? Qt::AlignLeft : Qt::AlignRight);
    }
    default: return {};
    }
}

QVariant TavBoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tav::boardColumnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

TfmTavQuadroGen::TfmTavQuadroGen(QWidget* owner)
    : TfmKrChildBase(owner), lbTitolo(new QLabel(paMain)), lbRiferimento(new QLabel(paMain)),
      cbRiferimento(new QComboBox(paMain)), grGrid(new QTableView(paMain)), m_model(new TavBoardModel(this)) {
    setObjectName(QStringLiteral("fmTavQuadroGen"));
    setWindowTitle(QStringLiteral("Quadro generale"));
    lbTitolo->setObjectName(QStringLiteral("lbTitolo"));
    QFont title = lbTitolo->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    lbTitolo->setFont(title);
    lbTitolo->setAutoFillBackground(true);
    lbRiferimento->setObjectName(QStringLiteral("lbRiferimento"));
    lbRiferimento->setText(QStringLiteral("Voti di riferimento per il calcolo dei Punti Z"));
    cbRiferimento->setObjectName(QStringLiteral("cbRiferimento"));
    cbRiferimento->addItems(
        {QStringLiteral("Calcola sui Voti Assegnati"), QStringLiteral("Calcola sui Voti Proposti")});
    grGrid->setObjectName(QStringLiteral("grGrid"));
    grGrid->setModel(m_model);
    TavSetUpGrid(*grGrid);

    auto* bar = new TKrToolBar(QStringLiteral("Quadro generale"), orChild);
    bar->setObjectName(QStringLiteral("tbQuadro"));
    actStampa = bar->addAction(QStringLiteral("Stampa"));
    actStampa->setObjectName(QStringLiteral("actStampa"));
    actStampa->setToolTip(QStringLiteral("Stampa il quadro generale"));
    // The toolbar joins orChild's layout when it has one; otherwise a new horizontal layout is
    // made for it.
    if (auto* barLayout = orChild->layout())
        barLayout->addWidget(bar);
    else
        (new QHBoxLayout(orChild))->addWidget(bar);

    auto* choice = new QHBoxLayout;
    choice->addWidget(lbRiferimento);
    choice->addWidget(cbRiferimento);
    choice->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbTitolo);
    layout->addLayout(choice);
    layout->addWidget(grGrid, 1);

    // Connected after the items are added, so filling the combo does not trigger a redraw.
    connect(cbRiferimento, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(actStampa, &QAction::triggered, this, &TfmTavQuadroGen::Print);

    if (!tav::hasDataFile(TavDataFolder(), tav::generalFileName())) {
        KrMsgDlg(kNotLoaded, kmAvviso);
    } else {
        m_loaded = true;
        Redraw();
        // Widths are set after the first Redraw, once the model has its columns.
        for (int c = 0; c < tav::BoardColumnCount; ++c)
            grGrid->setColumnWidth(c, kWidths[c]);
    }
}

void TfmTavQuadroGen::Creating() { TavMaximise(*this); }

void TfmTavQuadroGen::Redraw() {
    if (!m_loaded)
        return;
    std::vector<tav::GeneralRow> rows;
    try {
        rows = tav::readGeneral(tav::dataFilePath(TavDataFolder(), tav::generalFileName()));
    } catch (const std::exception& e) {
        // After a read error the board is built from no rows, so the grid empties and the title is
        // whatever an empty board gives.
        KrMsgDlg(kNotLoaded + QStringLiteral("\r\r") + QString::fromUtf8(e.what()), kmAvviso);
    }
    const tav::ScoreBasis basis =
        cbRiferimento->currentIndex() == 1 ? tav::ScoreBasis::Proposed : tav::ScoreBasis::Assigned;
    m_model->SetBoard(tav::buildGeneralBoard(rows, basis));
    lbTitolo->setText(m_model->Board().title);
    // The debts-cleared and sex columns stay in the model but are hidden again on every rebuild.
    grGrid->setColumnHidden(tav::colDebSanati, true);
    grGrid->setColumnHidden(tav::colSesso, true);
}

std::optional<rpt::Document> TfmTavQuadroGen::BoardPrint() {
    const QString folder = TavDataFolder();
    // Printing needs the subjects file too, unlike the on-screen board; without it nothing is
    // previewed and no message is given.
    if (!m_loaded || !tav::hasDataFile(folder, tav::generalFileName()) ||
        !tav::hasDataFile(folder, tav::subjectsFileName()))
        return std::nullopt;
    TavPrintHeading heading;
    try {
        heading = TavHeadingOf(tav::readGeneral(tav::dataFilePath(folder, tav::generalFileName())));
    } catch (const std::exception&) {
        // The board was read when it was drawn; the heading then stays empty.
    }
    // The print uses the model's board, so it matches the score basis currently chosen.
    return TavGeneralBoardPrint(m_model->Board(), heading);
}

void TfmTavQuadroGen::Print() {
    std::optional<rpt::Document> doc;
    try {
        const KrWaitCursor wait;
        doc = BoardPrint();
    } catch (const std::exception& e) {
        KrMsgDlg(QStringLiteral("Stampa del quadro generale non riuscita.\r\r%1").arg(QString::fromUtf8(e.what())),
                 kmErrore);
        return;
    }
    if (doc)
        TavShowPreview(std::move(*doc));
}
