#pragma once

// "Debiti Anno Precedente": how many of last year's debts were cleared, overall (a pie) and
// per subject (bars).

#include "framework/forms/fmKrChildGen.h"

class TfrHlhCruChart;

class TfmTavDebitiP : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmTavDebitiP(QWidget* owner = nullptr);

    TfrHlhCruChart* frTorta;   // the overall pie, upper
    TfrHlhCruChart* frMaterie; // the per-subject bars, lower

protected:
    void Creating() override;

private:
    void DrawOverall();
    void DrawBySubject();
};
