#pragma once

#include "framework/forms/fmKrDialog.h"

class QLabel;
class TKrPageControl;

// A wizard: pages visited in order with "< Indietro" and "Avanti >", closed with "Fine".
// "Fine" is enabled only on the last page, "< Indietro" when not on the first, "Avanti >"
// when not on the last; with no pages all three are disabled.
class TfmKrWizard : public TfmKrOkCancDlg {
    Q_OBJECT
public:
    explicit TfmKrWizard(QWidget* parent = nullptr);

    TKrPageControl* pcWizard;
    QLabel* lbPage;
    QPushButton* bbBack;
    QPushButton* bbNext;

    // Adds a page captioned `caption`.
    int AddPage(QWidget* page, const QString& caption);
    // Moves to page `index` through the page control's changing (may veto) and changed
    // events; false when it is the active page or the move was vetoed.
    bool GoToPage(int index);
    // Enables the buttons by the page; a wizard may narrow it (for instance "Avanti >" only
    // once the page holds a choice).
    virtual void UpdateButtons();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
};
