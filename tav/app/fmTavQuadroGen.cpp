#include "tav/app/fmTavQuadroGen.h"

#include "tav/app/tavForms.h"
#include "tav/app/tavGlobals.h"
#include "tav/core/tavfiles.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/forms/fmKrMDIGen.h"
#include "framework/report/KrPreviewChooser.h"

#include "platform/datapacket/table.h"
#include "platform/report/engine.h"
#include "platform/report/preview/reportpreview.h"
#include "platform/report/templatereader.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QColor colourOf(tav::CellColour c) {
    switch (c) {
    case tav::CellColour::Yellow: return QColor(Qt::yellow);
    case tav::CellColour::Fuchsia: return QColor(255, 0, 255);
    case tav::CellColour::SkyBlue: return QColor(0xA6, 0xCA, 0xF0);
    case tav::CellColour::White: return QColor(Qt::white);
    case tav::CellColour::Green: return QColor(0, 128, 0);
    case tav::CellColour::Red: return QColor(Qt::red);
    case tav::CellColour::None: break;
    }
    return QColor();
}

// Scores, outcome, insufficient subjects, conduct and credit wider than the classic layout's
// 60, 65, 62, 51 and 40 pixels, which cut "Sigma: …", the outcomes and the headings.
const int kWidths[tav::BoardColumnCount] = {188, 72, 64, 90, 62, 80, 64, 200, 65, 86, 55, 35};

const QString kNotLoaded = QStringLiteral("File non caricato correttamente. Controllare i parametri impostati.");

// The board's print: a landscape page, the middle lines shaded silver in the final pass.
const char* const kBoardTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Quadro generale alunni" two-pass="true">
  <page size="A4" orientation="landscape" left="15" right="15" top="12" bottom="12"/>
  <font family="DejaVu Sans" size="8"/>
  <dataset name="Quadro"/>
  <page-header height="24">
    <text width="267" height="8" size="14" bold="true" align="center">Quadro generale alunni</text>
    <text y="9" width="267" height="6" size="10" align="center">[CLASSE]</text>
    <text y="15" width="267" height="6" size="10" align="center">[SESSIONE]</text>
  </page-header>
  <page-footer height="8">
    <line x1="0" y1="1" x2="267" y2="1" width="0.2"/>
    <text y="2" width="120" height="5" size="7">Statistiche Scrutinio - Scolvia</text>
    <text x="120" y="2" width="147" height="5" size="7" align="right">Data: [FORMATDATE(DATE, 'dd/MM/yyyy')] - Ora: [TIME]</text>
  </page-footer>
  <data name="quadro" dataset="Quadro">
    <header height="10" repeat="true">
      <text width="64" height="10" bold="true" border="true">Alunni</text>
      <text x="64" width="22" height="10" bold="true" border="true" align="center">Media Voti Proposti</text>
      <text x="86" width="20" height="10" bold="true" border="true" align="center">Media Voti</text>
      <text x="106" width="25" height="10" bold="true" border="true" align="center">Punti Z</text>
      <text x="131" width="22" height="10" bold="true" border="true" align="center">Debiti Anno Precedente</text>
      <text x="153" width="22" height="10" bold="true" border="true" align="center">Insufficienze</text>
      <text x="175" width="40" height="10" bold="true" border="true">Esito</text>
      <text x="215" width="18" height="10" bold="true" border="true" align="center">Condotta</text>
      <text x="233" width="18" height="10" bold="true" border="true" align="center">Assenze</text>
      <text x="251" width="16" height="10" bold="true" border="true" align="center">Credito</text>
    </header>
    <band height="5">
      <rect width="267" height="5" border="false"
            fill="[IF(FINALPASS and ((TOTALLINES('quadro') mod 2 = 0 and LINE = TOTALLINES('quadro') div 2) or (TOTALLINES('quadro') mod 2 = 1 and (LINE = TOTALLINES('quadro') div 2 or LINE = TOTALLINES('quadro') div 2 + 1))), 'silver', '')]"/>
      <text width="64" height="5" border="true">[Quadro.Alunni]</text>
      <text x="64" width="22" height="5" border="true" align="right">[Quadro.MediaVtp]</text>
      <text x="86" width="20" height="5" border="true" align="right">[Quadro.MediaVot]</text>
      <text x="106" width="25" height="5" border="true" align="right">[Quadro.PuntiZ]</text>
      <text x="131" width="22" height="5" border="true" align="right">[Quadro.DebAnnoP]</text>
      <text x="153" width="22" height="5" border="true" align="right">[Quadro.Insufficienze]</text>
      <text x="175" width="40" height="5" border="true">[Quadro.Esito]</text>
      <text x="215" width="18" height="5" border="true" align="right">[Quadro.Condotta]</text>
      <text x="233" width="18" height="5" border="true" align="right">[Quadro.Assenze]</text>
      <text x="251" width="16" height="5" border="true" align="right">[Quadro.Credito]</text>
    </band>
    <footer height="7">
      <text y="2" width="267" height="5" size="7" italic="true">Righe stampate: [COUNT()]</text>
    </footer>
  </data>
</report>
)";

// The window that shows a laid-out print.
class TfmTavAnteprima : public TfmKrChildGen {
public:
    TfmTavAnteprima(QWidget* owner, rpt::Document doc)
        : TfmKrChildGen(owner), rpPreview(new rpt::ReportPreview(paMain)) {
        setObjectName(QStringLiteral("fmTavAnteprima"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Anteprima - %1").arg(doc.title));
        rpPreview->setObjectName(QStringLiteral("rpPreview"));
        rpPreview->setChooser(KrPreviewChooser());
        rpPreview->setDocument(std::move(doc));
        auto* layout = new QVBoxLayout(paMain);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(rpPreview);
    }
    rpt::ReportPreview* rpPreview;

protected:
    void Creating() override { TavMaximise(*this); }
};

} // namespace

void TavBoardModel::SetBoard(tav::GeneralBoard board) {
    beginResetModel();
    m_board = std::move(board);
    endResetModel();
}

int TavBoardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_board.lines.size());
}

int TavBoardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : tav::BoardColumnCount; }

QVariant TavBoardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= tav::BoardColumnCount)
        return {};
    const tav::BoardLine& line = m_board.lines[std::size_t(index.row())];
    const tav::CellLook look = tav::boardCellLook(m_board, index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return look.blank ? QString() : tav::boardCellText(line, index.column());
    case Qt::ToolTipRole: return look.blank ? QVariant() : QVariant(tav::boardCellText(line, index.column()));
    case Qt::BackgroundRole:
        if (const QColor c = colourOf(look.background); c.isValid())
            return c;
        return {};
    case Qt::ForegroundRole:
        if (const QColor c = colourOf(look.text); c.isValid())
            return c;
        return {};
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        const bool text = c == tav::colAlunni || c == tav::colEsito || c == tav::colSesso;
        return int(Qt::AlignVCenter) | int(text ? Qt::AlignLeft : Qt::AlignRight);
    }
    default: return {};
    }
}

QVariant TavBoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
    grGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grGrid->verticalHeader()->hide();
    grGrid->verticalHeader()->setDefaultSectionSize(22);
    grGrid->horizontalHeader()->setMinimumHeight(44);
    grGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));

    auto* bar = new TKrToolBar(QStringLiteral("Quadro generale"), orChild);
    bar->setObjectName(QStringLiteral("tbQuadro"));
    actStampa = bar->addAction(QStringLiteral("Stampa"));
    actStampa->setObjectName(QStringLiteral("actStampa"));
    actStampa->setToolTip(QStringLiteral("Stampa il quadro generale"));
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

    connect(cbRiferimento, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(actStampa, &QAction::triggered, this, &TfmTavQuadroGen::Print);

    if (!tav::hasDataFile(TavDataFolder(), tav::generalFileName())) {
        KrMsgDlg(kNotLoaded, kmAvviso);
    } else {
        m_loaded = true;
        Redraw();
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
        KrMsgDlg(kNotLoaded + QStringLiteral("\r\r") + QString::fromUtf8(e.what()), kmAvviso);
    }
    const tav::ScoreBasis basis =
        cbRiferimento->currentIndex() == 1 ? tav::ScoreBasis::Proposed : tav::ScoreBasis::Assigned;
    m_model->SetBoard(tav::buildGeneralBoard(rows, basis));
    lbTitolo->setText(m_model->Board().title);
    grGrid->setColumnHidden(tav::colDebSanati, true);
    grGrid->setColumnHidden(tav::colSesso, true);
}

std::optional<rpt::Document> TfmTavQuadroGen::BoardPrint() {
    const QString folder = TavDataFolder();
    if (!m_loaded || !tav::hasDataFile(folder, tav::generalFileName()) ||
        !tav::hasDataFile(folder, tav::subjectsFileName()))
        return std::nullopt;
    const std::unique_ptr<rpt::Template> t =
        rpt::parseTemplate(QByteArray(kBoardTemplate), QStringLiteral("Quadro generale alunni"));
    rpt::DataBinding binding;
    binding.addOwned(QStringLiteral("Quadro"), std::make_unique<rpt::TableDataSet>(
                                                   std::make_unique<dpk::Table>(tav::boardTable(m_model->Board()))));
    QString classText, sessionText;
    try {
        const std::vector<tav::GeneralRow> rows = tav::readGeneral(tav::dataFilePath(folder, tav::generalFileName()));
        if (!rows.empty()) {
            classText = rows.front().sClasseIndirizzo;
            sessionText = rows.front().sSess + QLatin1Char(' ') + rows.front().sAns;
        }
    } catch (const std::exception&) {
        // The board was read when it was drawn; the heading then stays empty.
    }
    binding.onVariable = [classText, sessionText](const QString& name) -> std::optional<rpt::Value> {
        if (name.compare(QLatin1String("CLASSE"), Qt::CaseInsensitive) == 0)
            return rpt::Value(classText);
        if (name.compare(QLatin1String("SESSIONE"), Qt::CaseInsensitive) == 0)
            return rpt::Value(sessionText);
        return std::nullopt;
    };
    return rpt::render(*t, binding);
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
    if (!doc)
        return;
    auto* preview = new TfmTavAnteprima(KrMainForm(), std::move(*doc));
    if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
        main->AddChild(preview);
    else
        preview->show();
}
