#pragma once

#include "framework/forms/fmKrDialog.h"

class QLabel;
class QProgressBar;

// The wait window: "Operazione in corso. Attendere...", a status line and a progress bar
// (0–100 unless SetRange says otherwise). Step lets pending events run, so the window
// repaints during long work.
class TfmKrWait : public TfmKrDialog {
    Q_OBJECT
public:
    explicit TfmKrWait(QWidget* parent = nullptr);

    QLabel* lbTitle;
    QLabel* lbStatus;
    QProgressBar* pbProgress;

    void SetRange(int min, int max);
    void Step(int delta = 1);
    void SetStatus(const QString& text);
};
