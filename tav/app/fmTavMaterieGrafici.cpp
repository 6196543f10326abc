/*
 * Shows a dialog with two charts of one subject. The first gives the boys' and girls' means, with
 * an optional median between them. The second is a pie of insufficient against sufficient
 * students. Each chart frame reloads its data files on every Draw and ignores whether the load
 * worked. The dialog sizes itself to the screen and draws both frames once, in its constructor.
 */
#include "tav/app/fmTavMaterieGrafici.h"

#include "tav/core/chartdata.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGuiApplication>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QScreen>
#include <QVBoxLayout>
#include <QValueAxis>

TfrTavChartMaterie1::TfrTavChartMaterie1(QWidget* parent) : TfrHlhCruChart(parent) {
    setObjectName(QStringLiteral("frTavChartMaterie1"));
    SetHint(QStringLiteral("Grafico Media per sesso"));
}

void TfrTavChartMaterie1::Draw(const QString& subject, tav::ScoreBasis basis, std::optional<double> median) {
    ClearChart();
    SetTitleLines({subject, QStringLiteral("Media per sesso")});
    // subjectSexMeans takes both the subject rows and the general rows, so both files are loaded;
    // neither load result is checked.
    LoadSubjects();
    LoadGeneral();
    const tav::SubjectSexMeans means = tav::subjectSexMeans(Subjects, General, subject, basis);
    // A set per bar, so that each has its colour and its name in the legend.
    auto* series = new QBarSeries;
    auto bar = [series](const QString& name, double value, const QColor& colour) {
        auto* set = new QBarSet(name);
        *set << value;
        set->setColor(colour);
        set->setLabelColor(Qt::black);
        series->append(set);
    };
    // Bars appear left to right in append order: boys, then the median when given, then girls.
    bar(QStringLiteral("Maschi"), means.boys, QColor(0xA6, 0xCA, 0xF0));
    if (median)
        bar(QStringLiteral("Mediano"), *median, QColor(Qt::yellow));
    bar(QStringLiteral("Femmine"), means.girls, QColor(255, 0, 255));
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(3);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    QChart* chart = Chart();
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    // A single category named after the subject holds all the bars side by side.
    categories->append(subject);
    auto* values = new QValueAxis;
    values->setRange(0, 10);
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->setVisible(true);
}

TfrTavChartMaterie2::TfrTavChartMaterie2(QWidget* parent) : TfrHlhCruChart(parent) {
    setObjectName(QStringLiteral("frTavChartMaterie2"));
    SetHint(QStringLiteral("Grafico sufficienti / non sufficienti"));
}

void TfrTavChartMaterie2::Draw(const QString& subject, tav::ScoreBasis basis) {
    ClearChart();
    SetTitleLines({QStringLiteral("Percentuale alunni sufficienti e insufficienti"), subject});
    LoadSubjects();
    const tav::Sufficiency shares = tav::sufficiency(Subjects, subject, basis);
    auto* series = new QPieSeries;
    auto slice = [series](const QString& label, int percent, const QColor& colour) {
        // The label shows the integer percentage, for example "Sufficienti: 75%".
        QPieSlice* s = series->append(QStringLiteral("%1: %2%").arg(label).arg(percent), percent);
        s->setColor(colour);
        // A 0% share gets no slice label, though it stays in the legend.
        s->setLabelVisible(percent > 0);
    };
    slice(QStringLiteral("Insufficienti"), shares.percent.first, QColor(Qt::red));
    slice(QStringLiteral("Sufficienti"), shares.percent.second, QColor(0, 160, 0));
    Chart()->addSeries(series);
    Chart()->legend()->setVisible(true);
}

TfmTavMaterieGrafici::TfmTavMaterieGrafici(QWidget* parent, const QString& subject, tav::ScoreBasis basis,
                                           std::optional<double> median)
    : TfmKrOkCancDlg(parent), frMediaSesso(new TfrTavChartMaterie1(paMain)),
      frSufficienti(new TfrTavChartMaterie2(paMain)) {
    setObjectName(QStringLiteral("fmTavMaterieGrafici"));
    setWindowTitle(QStringLiteral("Grafici, dettaglio materia. ") + subject);
    frMediaSesso->Tag = 1;
    frSufficienti->Tag = 2;
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(frMediaSesso, 1);
    layout->addWidget(frSufficienti, 1);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        // Capped at 900 by 860 and at the screen's free area, less 40 in height: a 1366 by 728
        // area gives 900 by 688.
        resize(std::min(room.width(), 900), std::min(room.height() - 40, 860));
    }
    // Drawing happens in the constructor, so the charts show the files as they are when the dialog
    // opens.
    frMediaSesso->Draw(subject, basis, median);
    frSufficienti->Draw(subject, basis);
}
