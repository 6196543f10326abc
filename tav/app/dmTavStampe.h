#pragma once

// tav's print module, created at start-up and alive until the program ends: "Stampa
// Fascicolo", the class booklet (cover, general board, a block per subject, debt table),
// built afresh from the current folder each time.

#include "platform/report/document.h"
#include "platform/report/engine.h"

#include <QObject>

#include <optional>

class TdmTavAttivazioni;

class TdmTavStampe : public QObject {
    Q_OBJECT
public:
    // Runs "Stampa Fascicolo" of `activations` (when given).
    explicit TdmTavStampe(TdmTavAttivazioni* activations = nullptr, QObject* owner = nullptr);

    // The booklet of the current folder; nothing (and the user told) without "generale.cds".
    // A subjects file that cannot be read throws its error.
    std::optional<rpt::Document> Fascicolo(const rpt::RenderOptions& options = {});

    // "Stampa Fascicolo": previews the booklet in the main window.
    void StampaFascicolo();
};
