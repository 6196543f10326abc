#pragma once

// "Ricognizione": the survey window, maximised, filled by the survey frame. It shows the last
// survey stored in the work folder; the frame's action rebuilds it. While a survey is being
// built the window does not close.

#include "framework/forms/fmKrChildDoc.h"

class TfrgevRicognizione;

class TfmzorRicognizione : public TfmKrChildDB {
    Q_OBJECT
public:
    // The window over `workFolder` (empty: the program's work folder).
    explicit TfmzorRicognizione(QWidget* owner = nullptr, const QString& workFolder = QString());

    TfrgevRicognizione* frgevRicognizione;

protected:
    void Creating() override;
    bool CanClose() override;
};
