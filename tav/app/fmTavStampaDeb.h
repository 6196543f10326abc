#pragma once

// "Stampa debiti": lays out the debt table of the current folder, hands its preview to the
// main window and closes itself.

#include "framework/forms/fmKrChildGen.h"

#include "platform/report/document.h"

#include <optional>

class QLabel;
class QPushButton;

class TfmTavStampaDeb : public TfmKrChildGen {
    Q_OBJECT
public:
    explicit TfmTavStampaDeb(QWidget* owner = nullptr);

    QLabel* lbStato; // "Elaborazione delle stampe in corso...."
    QPushButton* sbChiudi;

    // The debt print of the current folder; nothing when either data file is missing.
    static std::optional<rpt::Document> DebtPrint();

    // Lays out the print, previews it and closes the window; with a file missing, says so
    // and stays open. Runs once, when the window is first shown.
    void Elabora();

protected:
    void Creating() override;

private:
    bool m_done = false;
};
