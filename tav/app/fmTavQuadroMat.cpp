/*
 * Shows the board of one subject, built on the assigned or the proposed grades. The constructor
 * reads the general file and the subjects file into m_general and m_rows. It fills the subject
 * list without setting off a redraw and leaves no subject chosen. The general rows only feed the
 * caption and the print's heading. Every change of subject or basis goes through Redraw, which
 * rebuilds the board from m_rows into TavSubjectModel. The grid, the charts window and the print
 * all read the board that model holds, so they show the result of the last Redraw. The model turns
 * each board line into cells: subjectCellLook gives blanking and colours, and subjectCellText
 * gives the texts.
 */
#include "tav/app/fmTavQuadroMat.h"

#include "tav/app/fmTavAnteprima.h"
#include "tav/app/fmTavMaterieGrafici.h"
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
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column widths in pixels, indexed by column. The array is sized by tav::SubjectColumnCount, so a
// count below the number of values fails to compile, and a larger count leaves the extra columns
// at width zero.
const int kWidths[tav::SubjectColumnCount] = {188, 120, 80, 64, 90, 92, 64, 72};

// Shown alone when the subjects file is missing, and with the exception's text appended when
// reading it throws.
const QString kNotLoaded = QStringLiteral("File non caricato correttamente. Controllare i parametri impostati.");

} // namespace

// A full reset, not row signals, because the whole board and its line count are replaced; views
// query every cell again after endResetModel.
void TavSubjectModel::SetBoard(tav::SubjectBoard board) {
    beginResetModel();
    m_board = std::move(board);
    endResetModel();
}

int TavSubjectModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children, so only the root reports the board's lines.
    return parent.isValid() ? 0 : int(m_board.lines.size());
}

int TavSubjectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : tav::SubjectColumnCount;
}

QVariant TavSubjectModel::data(const QModelIndex& index, int role) const {
    // Guards against an index beyond the board, such as one held across a reset.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= tav::SubjectColumnCount)
        return {};
    const tav::SubjectLine& line = m_board.lines[std::size_t(index.row())];
    // The look decides both whether the cell is blank and its colours, so display, tooltip and
    // colour roles stay consistent.
    const tav::CellLook look = tav::subjectCellLook(m_board, index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return look.blank ? QString() : tav::subjectCellText(line, index.column());
    case Qt::ToolTipRole:
        // The whole name where the board cuts it.
        if (index.column() == tav::smAlunni && !line.classLine)
            return line.name;
        // Otherwise the tooltip repeats the cell's text, and a blank cell gets none.
        return look.blank ? QVariant() : QVariant(tav::subjectCellText(line, index.column()));
    case Qt::BackgroundRole:
        // An invalid colour means the look sets none; returning an empty variant leaves the view's
        // default colour.
        if (const QColor c = TavCellColour(look.background); c.isValid())
            return c;
        return {};
    case Qt::ForegroundRole:
        if (const QColor c = TavCellColour(look.text); c.isValid())
            return c;
        return {};
    // Student and subject columns are text and align left; every other column aligns right.
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        const bool text = c == tav::smAlunni || c == tav::smMateria;
        return int(Qt::AlignVCenter) | int(text ? Qt::AlignLeft : Qt::AlignRight);
    }
    default: return {};
    }
}

QVariant TavSubjectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles come from tav; vertical headers and other roles fall back to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tav::subjectColumnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

TfmTavQuadroMat::TfmTavQuadroMat(QWidget* owner)
    : TfmKrChildBase(owner), lbTitolo(new QLabel(paMain)), lbMateria(new QLabel(paMain)),
      cbMaterie(new QComboBox(paMain)), lbRiferimento(new QLabel(paMain)), cbRiferimento(new QComboBox(paMain)),
      grGrid(new QTableView(paMain)), sbGrafici(new QPushButton(paMain)), m_model(new TavSubjectModel(this)) {
    setObjectName(QStringLiteral("fmTavQuadroMat"));
    setWindowTitle(QStringLiteral("Quadro Materie"));
    lbTitolo->setObjectName(QStringLiteral("lbTitolo"));
    QFont title = lbTitolo->font();
    title.setBold(true);
    // The title is 1.3 times the label's default point size.
    title.setPointSizeF(title.pointSizeF() * 1.3);
    lbTitolo->setFont(title);
    lbMateria->setObjectName(QStringLiteral("lbMateria"));
    lbMateria->setText(QStringLiteral("Scegli la materia dall'elenco"));
    cbMaterie->setObjectName(QStringLiteral("cbMaterie"));
    // The placeholder is shown while currentIndex is -1, which Subject() treats as no subject.
    cbMaterie->setPlaceholderText(QStringLiteral("---------------------"));
    cbMaterie->setMaxVisibleItems(100);
    cbMaterie->setMinimumContentsLength(36);
    cbMaterie->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lbRiferimento->setObjectName(QStringLiteral("lbRiferimento"));
    lbRiferimento->setText(QStringLiteral("Voti di riferimento per il calcolo dei Punti Z"));
    cbRiferimento->setObjectName(QStringLiteral("cbRiferimento"));
    cbRiferimento->addItems(
        {QStringLiteral("Calcola sui Voti Assegnati"), QStringLiteral("Calcola sui Voti Proposti")});
    grGrid->setObjectName(QStringLiteral("grGrid"));
    grGrid->setModel(m_model);
    TavSetUpGrid(*grGrid);
    // Widths are set after setModel because the header has only as many sections as the model has
    // columns.
    for (int c = 0; c < tav::SubjectColumnCount; ++c)
        grGrid->setColumnWidth(c, kWidths[c]);
    // Hidden in the grid only: the board still holds these columns, and BoardPrint reads the
    // board.
    grGrid->setColumnHidden(tav::smMateria, true);
    grGrid->setColumnHidden(tav::smDebAttuale, true);
    sbGrafici->setObjectName(QStringLiteral("sbGrafici"));
    sbGrafici->setText(QStringLiteral("Visualizza i grafici della materia selezionata"));

    auto* bar = new TKrToolBar(QStringLiteral("Quadro Materie"), orChild);
    bar->setObjectName(QStringLiteral("tbQuadro"));
    actStampa = bar->addAction(QStringLiteral("Stampa"));
    actStampa->setObjectName(QStringLiteral("actStampa"));
    actStampa->setToolTip(QStringLiteral("Stampa il quadro della materia"));
    // The tool bar joins orChild's existing layout, or a new horizontal one when orChild has none.
    if (auto* barLayout = orChild->layout())
        barLayout->addWidget(bar);
    else
        (new QHBoxLayout(orChild))->addWidget(bar);

    auto* choice = new QHBoxLayout;
    choice->addWidget(lbMateria);
    choice->addWidget(cbMaterie);
    choice->addSpacing(24);
    choice->addWidget(lbRiferimento);
    choice->addWidget(cbRiferimento);
    choice->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbGrafici);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbTitolo);
    layout->addLayout(choice);
    layout->addWidget(grGrid, 1);
    layout->addLayout(buttons);

    connect(cbMaterie, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(cbRiferimento, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    connect(sbGrafici, &QPushButton::clicked, this, [this] { ShowCharts(); });
    connect(actStampa, &QAction::triggered, this, &TfmTavQuadroMat::Print);

    const QString folder = TavDataFolder();
    QString caption = QStringLiteral("Quadro delle materie. ");
    if (tav::hasDataFile(folder, tav::generalFileName())) {
        // A failed read is silent and leaves m_general empty; the caption then stays at its fixed
        // text and the print's heading is built from no rows.
        try {
            m_general = tav::readGeneral(tav::dataFilePath(folder, tav::generalFileName()));
        } catch (const std::exception&) {
            // Only the caption and the print's heading come from it.
        }
        if (!m_general.empty()) {
            const TavPrintHeading heading = TavHeadingOf(m_general);
            // The caption appends the first general row's sClasseIndirizzo and the heading's
            // session text, separated by a comma.
            caption += m_general.front().sClasseIndirizzo + QStringLiteral(", ") + heading.sessionText;
        }
    }
    lbTitolo->setText(caption);
    if (!tav::hasDataFile(folder, tav::subjectsFileName())) {
        KrMsgDlg(kNotLoaded, kmAvviso);
    } else {
        // When reading throws, m_rows stays empty, so the list below gets no subjects.
        try {
            m_rows = tav::readSubjects(tav::dataFilePath(folder, tav::subjectsFileName()));
        } catch (const std::exception& e) {
            KrMsgDlg(kNotLoaded + QStringLiteral("\r\r") + QString::fromUtf8(e.what()), kmAvviso);
        }
        // Inserting the first item into an empty combo makes it current, which would fire Redraw.
        // The blocker suppresses that signal, and setCurrentIndex(-1) restores the no-subject
        // state before the blocker ends at the closing brace.
        const QSignalBlocker quiet(cbMaterie);
        cbMaterie->addItems(tav::subjectNames(m_rows));
        cbMaterie->setCurrentIndex(-1);
    }
    // With no subject chosen, this only disables the charts button and the print action.
    Redraw();
}

void TfmTavQuadroMat::Creating() { TavMaximise(*this); }

QString TfmTavQuadroMat::Subject() const {
    return cbMaterie->currentIndex() < 0 ? QString() : cbMaterie->currentText();
}

tav::ScoreBasis TfmTavQuadroMat::Basis() const {
    // Index 1 means proposed grades; any other index, -1 included, means assigned.
    return cbRiferimento->currentIndex() == 1 ? tav::ScoreBasis::Proposed : tav::ScoreBasis::Assigned;
}

void TfmTavQuadroMat::Redraw() {
    // Without a subject, the model keeps whatever board it held; only the buttons are disabled.
    const bool chosen = cbMaterie->currentIndex() >= 0;
    sbGrafici->setEnabled(chosen);
    actStampa->setEnabled(chosen);
    if (!chosen)
        return;
    // Rebuilt from the rows already in memory; the file is not read again.
    m_model->SetBoard(tav::buildSubjectBoard(m_rows, Subject(), Basis()));
}

TfmTavMaterieGrafici* TfmTavQuadroMat::ShowCharts() {
    if (Subject().isEmpty())
        return nullptr;
    // The charts get the median of the board from the last Redraw, not a fresh one.
    auto* charts = new TfmTavMaterieGrafici(this, Subject(), Basis(), m_model->Board().median);
    charts->setWindowModality(Qt::ApplicationModal);
    charts->show();
    return charts;
}

std::optional<rpt::Document> TfmTavQuadroMat::BoardPrint() const {
    if (Subject().isEmpty())
        return std::nullopt;
    // The heading comes from m_general, which is empty when the general file was missing or
    // unreadable.
    return TavSubjectBoardPrint(m_model->Board(), TavHeadingOf(m_general));
}

void TfmTavQuadroMat::Print() {
    std::optional<rpt::Document> doc;
    try {
        // The wait cursor is scoped inside the try, so it is restored before any error message
        // appears.
        const KrWaitCursor wait;
        doc = BoardPrint();
    } catch (const std::exception& e) {
        KrMsgDlg(QStringLiteral("Stampa del quadro della materia non riuscita.\r\r%1").arg(QString::fromUtf8(e.what())),
                 kmErrore);
        return;
    }
    // Empty only without a subject, which Redraw already prevents by disabling the action.
    if (doc)
        TavShowPreview(std::move(*doc));
}
