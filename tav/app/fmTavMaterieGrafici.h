#pragma once

// "Grafici, dettaglio materia.": the two charts of one subject, the mean by sex against the
// class median and the share of students below and above the pass mark.

#include "tav/app/frHlhCruChart.h"
#include "tav/core/generalboard.h"

#include "framework/forms/fmKrDialog.h"

#include <optional>

// "Grafico Media per sesso": the boys' mean, the median of the board, the girls' mean.
class TfrTavChartMaterie1 : public TfrHlhCruChart {
    Q_OBJECT
public:
    explicit TfrTavChartMaterie1(QWidget* parent = nullptr);
    // Without a median its bar is left out.
    void Draw(const QString& subject, tav::ScoreBasis basis, std::optional<double> median);
};

// "Grafico sufficienti / non sufficienti": the two shares of the subject's students.
class TfrTavChartMaterie2 : public TfrHlhCruChart {
    Q_OBJECT
public:
    explicit TfrTavChartMaterie2(QWidget* parent = nullptr);
    void Draw(const QString& subject, tav::ScoreBasis basis);
};

class TfmTavMaterieGrafici : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    TfmTavMaterieGrafici(QWidget* parent, const QString& subject, tav::ScoreBasis basis, std::optional<double> median);

    TfrTavChartMaterie1* frMediaSesso;
    TfrTavChartMaterie2* frSufficienti;
};
