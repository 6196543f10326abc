#pragma once

// The chart frame of every chart window of tav. TfrHlhCruBase holds the rows of the data file
// a chart is drawn from, read afresh from the current data folder; TfrHlhCruChart adds the
// chart and a tool bar that prints and exports the chart shown.

#include "tav/core/tavfiles.h"

#include "framework/forms/frKrVuoto.h"

#include <QStringList>

#include <vector>

class QAction;
class QChart;
class QChartView;

class TfrHlhCruBase : public TfrKrBase {
    Q_OBJECT
public:
    explicit TfrHlhCruBase(QWidget* parent = nullptr);

    // Reads "generale.cds" / "materie.cds" of the current data folder into General / Subjects;
    // false (rows emptied) when the folder has no such file. A file that cannot be read is
    // reported and gives false too.
    bool LoadGeneral();
    bool LoadSubjects();

    std::vector<tav::GeneralRow> General;
    std::vector<tav::SubjectRow> Subjects;
};

class TfrHlhCruChart : public TfrHlhCruBase {
    Q_OBJECT
public:
    explicit TfrHlhCruChart(QWidget* parent = nullptr);

    QChartView* chChart;
    QAction* actStampa;  // "Stampa grafico corrente"
    QAction* actEsporta; // "Esporta grafico corrente"

    QChart* Chart() const;
    // Removes every series and axis and the title.
    void ClearChart();
    // The chart's title, one entry per line.
    void SetTitleLines(const QStringList& lines);
    const QStringList& TitleLines() const { return m_titleLines; }

    // Asks for a printer and prints the chart on one landscape page; false when nothing was
    // printed (cancelled or failed; a failure is reported).
    bool PrintChart();
    // Saves the chart as BMP and JPEG in the folder "grafici" of the current data folder,
    // reports where, and opens the JPEG file; false (and the reason reported) when a file
    // could not be written. Returns the JPEG file's path in `jpegPath`.
    bool ExportChart(QString* jpegPath = nullptr);

private:
    QStringList m_titleLines;
};
