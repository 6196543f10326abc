/*
 * Shows how many of last year's debts were cleared, as a pie of the overall percentages and as
 * horizontal bars per subject. The constructor loads the subjects file once into the upper chart.
 * It warns and stops when that file is missing or holds no previous debts. Otherwise it copies the
 * rows into the lower chart before drawing both, so the two charts read the same data.
 */
#include "tav/app/fmTavDebitiP.h"

#include "tav/app/frHlhCruChart.h"
#include "tav/app/tavForms.h"
#include "tav/app/tavGlobals.h"
#include "tav/core/chartdata.h"

#include "framework/forms/KrMessages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Shared by both charts, so a share has one colour in the pie and in the bars.
const QColor kNotCleared(Qt::red);
const QColor kCleared(0, 160, 0);

} // namespace

TfmTavDebitiP::TfmTavDebitiP(QWidget* owner)
    : TfmKrChildGen(owner), frTorta(new TfrHlhCruChart(paMain)), frMaterie(new TfrHlhCruChart(paMain)) {
    setObjectName(QStringLiteral("fmTavDebitiP"));
    setWindowTitle(QStringLiteral("Debiti Anno Precedente"));
    frTorta->setObjectName(QStringLiteral("frTorta"));
    frTorta->SetHint(QStringLiteral("Debiti sanati e non sanati"));
    frTorta->Tag = 1;
    frMaterie->setObjectName(QStringLiteral("frMaterie"));
    frMaterie->SetHint(QStringLiteral("Debiti sanati e non sanati per materia"));
    frMaterie->Tag = 2;
    auto* layout = new QVBoxLayout(paMain);
    // The bars, one pair per subject, take the larger share.
    layout->addWidget(frTorta, 2);
    layout->addWidget(frMaterie, 3);

    // On a failed load the warning appears only when the file is absent; a file that is present
    // but unreadable leaves both charts empty without a message.
    if (!frTorta->LoadSubjects()) {
        if (!tav::hasDataFile(TavDataFolder(), tav::subjectsFileName()))
            KrMsgDlg(QStringLiteral("Impossibile trovare il file materie.cds."), kmAvviso);
        return;
    }
    if (!tav::hasPreviousDebts(frTorta->Subjects)) {
        KrMsgDlg(QStringLiteral("Non ci sono debiti dell'anno precedente caricati nel file."), kmInformazione);
        return;
    }
    frMaterie->Subjects = frTorta->Subjects;
    DrawOverall();
    DrawBySubject();
}

void TfmTavDebitiP::Creating() { TavMaximise(*this); }

void TfmTavDebitiP::DrawOverall() {
    frTorta->ClearChart();
    frTorta->SetTitleLines({QStringLiteral("Debiti precedenti"), QStringLiteral("Sanati / Non sanati")});
    const tav::PercentShares shares = tav::previousDebts(frTorta->Subjects).percent();
    auto* series = new QPieSeries;
    auto slice = [series](const QString& label, int percent, const QColor& colour) {
        QPieSlice* s = series->append(QStringLiteral("%1: %2").arg(label).arg(percent), percent);
        s->setColor(colour);
        // A 0% slice keeps its legend entry but shows no label on the pie.
        s->setLabelVisible(percent > 0);
    };
    slice(QStringLiteral("% Debiti Non Sanati"), shares.second, kNotCleared);
    slice(QStringLiteral("% Debiti Sanati"), shares.first, kCleared);
    frTorta->Chart()->addSeries(series);
    frTorta->Chart()->legend()->setVisible(true);
}

void TfmTavDebitiP::DrawBySubject() {
    frMaterie->ClearChart();
    frMaterie->SetTitleLines({QStringLiteral("Debiti precedenti"), QStringLiteral("Sanati / Non sanati per materia")});
    const QList<QPair<QString, tav::DebtCount>> bySubject = tav::previousDebtsBySubject(frMaterie->Subjects);
    auto* notCleared = new QBarSet(QStringLiteral("% Debiti non sanati"));
    auto* cleared = new QBarSet(QStringLiteral("% Debiti sanati"));
    notCleared->setColor(kNotCleared);
    cleared->setColor(kCleared);
    notCleared->setLabelColor(Qt::black);
    cleared->setLabelColor(Qt::black);
    // The first subject in name order at the top.
    QStringList names;
    // Walks backwards because the category axis puts its first category at the bottom: subjects
    // [A, B, C] give names [C, B, A], so A is drawn on top. Each pushed value comes from the same
    // index as its name, which keeps the sets and the names aligned.
    for (qsizetype i = bySubject.size() - 1; i >= 0; --i) {
        const tav::PercentShares shares = bySubject[i].second.percent();
        names << bySubject[i].first;
        *notCleared << shares.second;
        *cleared << shares.first;
    }
    auto* series = new QHorizontalBarSeries;
    series->append(notCleared);
    series->append(cleared);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    QChart* chart = frMaterie->Chart();
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    categories->setTruncateLabels(false);
    auto* values = new QValueAxis;
    // Twelve ticks over 0 to 110 put a tick every 10, and a 100% bar still has room for its label
    // outside the end.
    values->setRange(0, 110);
    values->setTickCount(12);
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->setVisible(true);
}
