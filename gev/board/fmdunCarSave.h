#pragma once

// The question asked when the class board closes with unsaved pages: one check box per page
// kind, ticked and enabled for the pages that changed, and "Salva", "Non salvare" (the
// default) and "Annulla" (also Escape).

#include "framework/forms/fmKrDialog.h"

#include <QList>

#include <functional>

class QCheckBox;
class QPushButton;

class TfmdunCarSave : public TfmKrDialog {
    Q_OBJECT
public:
    explicit TfmdunCarSave(QWidget* parent = nullptr);

    enum Risultato { Salva = 0, NonSalvare = 1, Annulla = 2 };

    // In the order of the pages: "Voti", "Voti proposti", "Tassonomie", "Assenze", "Aiuti",
    // "Note", "Debiti", "Esito finale", "Crediti", "Giudizi".
    QList<QCheckBox*> Caselle;
    QPushButton* bbSalva;
    QPushButton* bbNonSalvare;
    QPushButton* bbAnnulla;

    // Shows the dialog modally; the result is one of Risultato.
    int Esegui();

    // Answers in place of the user while set (for programs that drive the board themselves);
    // returns the previous one.
    using Responder = std::function<int(TfmdunCarSave& dialog)>;
    static Responder SetResponder(Responder responder);
};
