#pragma once

// The student summary of the judgements window: name, average, final outcome, the subjects
// with proposed and assigned grades and absences, last year's debts (coloured by whether they
// were made good) and the items of the school credit with its total.

#include "framework/forms/frKrVuoto.h"

#include "platform/datapacket/table.h"

class QLabel;
class TKrDBGrid;
class TKrDataSource;

namespace judgements {
struct Summary;
}

class TfrGevRiepGdz : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrGevRiepGdz(QWidget* parent = nullptr);

    QLabel* laNome;
    QLabel* laMedia;
    QLabel* laEsito;
    TKrDBGrid* grMaterie;
    TKrDBGrid* grDebiti;
    TKrDBGrid* grCrediti;
    QLabel* laTotCrediti;

    // Shows the summary of `name`; the outcome only when `showOutcome`.
    void Show(const QString& name, const judgements::Summary& summary, bool showOutcome);

    // The colours of a previous-year debt by iSanato: background and text.
    static QColor DebtBackground(int iSanato);
    static QColor DebtText(int iSanato);

private:
    dpk::Table m_materie;
    dpk::Table m_debiti;
    dpk::Table m_crediti;
    TKrDataSource* m_dsMaterie;
    TKrDataSource* m_dsDebiti;
    TKrDataSource* m_dsCrediti;
};
