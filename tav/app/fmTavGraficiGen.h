#pragma once

// "Quadro generale - GRAFICI": three charts of the general board's data, one at a time.

#include "framework/forms/fmKrChildGen.h"

class QComboBox;
class QLabel;
class TfrHlhCruChart;

class TfmTavGraficiGen : public TfmKrChildBase {
    Q_OBJECT
public:
    explicit TfmTavGraficiGen(QWidget* owner = nullptr);

    QLabel* lbScegli;
    QComboBox* cbGrafici;
    TfrHlhCruChart* frGrafici;

    // Draws the chart of item `index` of cbGrafici (0 "Media Maschi e Femmine", 1
    // "Ripartizione esito", 2 "Materie / Media").
    void DrawChart(int index);

protected:
    // The window takes the whole area of the main window.
    void Creating() override;

private:
    void DrawSexMeans();
    void DrawOutcomes();
    void DrawSubjects();
};
