/*
 * Offers three charts of the general board's data, chosen from a combo box and drawn one at a time
 * into a single chart frame. Picking an item calls DrawChart, which clears the frame and sets the
 * shared title and background. It then dispatches by index to a drawer, and the drawer loads the
 * general or subjects file into the frame itself. The constructor only warns when the general file
 * is missing; nothing is drawn until the user picks an item.
 */
#include "tav/app/fmTavGraficiGen.h"

#include "tav/app/frHlhCruChart.h"
#include "tav/app/tavForms.h"
#include "tav/app/tavGlobals.h"
#include "tav/core/chartdata.h"
#include "tav/core/tavnumbers.h"

#include "framework/forms/KrMessages.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QString kMissingFile = QStringLiteral(
    "Il file necessario per la visualizzazione del grafico non è stato trovato.\r\n\r\nControllare parametri e "
    "impostazioni.");

// The order matches DrawChart's switch: index 0, index 1 and any other in-range index map to these
// entries in turn.
const char* const kCharts[] = {"Media Maschi e Femmine", "Ripartizione esito", "Materie / Media"};

} // namespace

TfmTavGraficiGen::TfmTavGraficiGen(QWidget* owner)
    : TfmKrChildBase(owner), lbScegli(new QLabel(paMain)), cbGrafici(new QComboBox(paMain)),
      frGrafici(new TfrHlhCruChart(paMain)) {
    setObjectName(QStringLiteral("fmTavGraficiGen"));
    setWindowTitle(QStringLiteral("Quadro generale - GRAFICI"));
    lbScegli->setObjectName(QStringLiteral("lbScegli"));
    lbScegli->setText(QStringLiteral("Scegli il grafico da visualizzare"));
    cbGrafici->setObjectName(QStringLiteral("cbGrafici"));
    cbGrafici->setPlaceholderText(QStringLiteral("(elenco grafici disponibili)"));
    for (const char* item : kCharts)
        cbGrafici->addItem(QString::fromUtf8(item));
    // Starts with no item selected, so the placeholder shows and no chart is drawn until the user
    // activates one.
    cbGrafici->setCurrentIndex(-1);
    cbGrafici->setMinimumContentsLength(28);
    frGrafici->setObjectName(QStringLiteral("frGrafici"));
    frGrafici->SetHint(QStringLiteral("Visualizza i grafici del quado generale"));
    frGrafici->Tag = 1;

    auto* top = new QHBoxLayout;
    top->addWidget(lbScegli);
    top->addWidget(cbGrafici);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->addLayout(top);
    layout->addWidget(frGrafici, 1);
    // activated fires on every user choice, including reselecting the current item, so the same
    // chart can be redrawn.
    connect(cbGrafici, &QComboBox::activated, this, &TfmTavGraficiGen::DrawChart);

    if (!tav::hasDataFile(TavDataFolder(), tav::generalFileName()))
        KrMsgDlg(QStringLiteral("File non caricato correttamente. Controllare i parametri impostati."), kmAvviso);
}

void TfmTavGraficiGen::Creating() { TavMaximise(*this); }

void TfmTavGraficiGen::DrawChart(int index) {
    // Ignores -1 and any index past the three entries.
    if (index < 0 || index >= int(std::size(kCharts)))
        return;
    frGrafici->ClearChart();
    QChart* chart = frGrafici->Chart();
    // Flat, with its background, and the legend shown unless a chart hides it.
    chart->setBackgroundVisible(true);
    chart->legend()->setVisible(true);
    frGrafici->SetTitleLines({QStringLiteral("Grafico del quadro generale"), QString::fromUtf8(kCharts[index])});
    switch (index) {
    case 0: DrawSexMeans(); break;
    case 1: DrawOutcomes(); break;
    default: DrawSubjects(); break;
    }
}

void TfmTavGraficiGen::DrawSexMeans() {
    // Unlike the other two drawers, a failed load here returns without a message, leaving only the
    // title.
    if (!frGrafici->LoadGeneral())
        return;
    const tav::SexMeans means = tav::sexMeans(frGrafici->General);
    // There are two categories, boys then girls, and each set supplies one value per category in
    // that order.
    auto* assigned = new QBarSet(QStringLiteral("Media Voti Assegnati"));
    auto* proposed = new QBarSet(QStringLiteral("Media Voti Proposti"));
    *assigned << means.boysVot << means.girlsVot;
    *proposed << means.boysVtp << means.girlsVtp;
    auto* series = new QBarSeries;
    series->append(assigned);
    series->append(proposed);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Labels show three significant digits, so 6.6666 shows as 6.67.
    series->setLabelsPrecision(3);
    QChart* chart = frGrafici->Chart();
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append({QStringLiteral("Maschi"), QStringLiteral("Femmine")});
    auto* values = new QValueAxis;
    // The value axis is fixed at 0 to 10 rather than fitted to the data.
    values->setRange(0, 10);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
}

void TfmTavGraficiGen::DrawOutcomes() {
    if (!frGrafici->LoadGeneral()) {
        KrMsgDlg(kMissingFile, kmAvviso);
        return;
    }
    const QList<QPair<QString, int>> slices = tav::outcomeSlices(frGrafici->General);
    // An empty list means no outcome was counted, and then no pie is drawn.
    if (slices.isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessun esito caricato. Impossibile continuare."), kmAvviso);
        return;
    }
    auto* series = new QPieSeries;
    for (const auto& [outcome, count] : slices) {
        QPieSlice* slice = series->append(QStringLiteral("%1: %2").arg(outcome).arg(count), count);
        slice->setLabelVisible(true);
    }
    frGrafici->Chart()->addSeries(series);
}

void TfmTavGraficiGen::DrawSubjects() {
    if (!frGrafici->LoadSubjects()) {
        KrMsgDlg(kMissingFile, kmAvviso);
        return;
    }
    const QList<QPair<QString, double>> means = tav::subjectMeans(frGrafici->Subjects);
    // One stacked set per subject, so that every bar takes a colour of its own; the highest
    // mean is drawn at the top.
    QStringList names;
    // Subjects [(A, 7.2), (B, 6.1)] give names [B, A]; set A becomes [0, 7.2] and set B becomes
    // [6.1, 0], so stacking leaves each row with only its own subject's value.
    for (qsizetype i = means.size() - 1; i >= 0; --i)
        names << means[i].first;
    auto* series = new QHorizontalStackedBarSeries;
    for (qsizetype i = 0; i < means.size(); ++i) {
        auto* set = new QBarSet(means[i].first);
        for (qsizetype row = 0; row < names.size(); ++row)
            *set << (names[row] == means[i].first ? means[i].second : 0.0);
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(3);
    QChart* chart = frGrafici->Chart();
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    categories->setTruncateLabels(false);
    auto* values = new QValueAxis;
    values->setRange(0, 10);
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(values);
    // Hidden because every set name repeats a category label already on the axis.
    chart->legend()->setVisible(false);
}
