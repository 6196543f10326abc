/*
 * A modal dialog that asks which changed pages to save, with one check box per page kind and three
 * answer buttons. A test or driver program can install a Responder, which answers in place of the
 * user. Esegui turns the dialog's result into a Risultato value.
 */
#include "gev/board/fmdunCarSave.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
// A function-local static, so the Responder exists before any dialog is built and is shared by
// every instance; it starts empty.
TfmdunCarSave::Responder& responder() {
    static TfmdunCarSave::Responder r;
    return r;
}
} // namespace

// Builds the boxes in page order, so that Caselle[p] lines up with TfmdunCarCls::Pagina p.
TfmdunCarSave::TfmdunCarSave(QWidget* parent) : TfmKrDialog(parent) {
    setObjectName(QStringLiteral("fmdunCarSave"));
    setWindowTitle(QStringLiteral("Salva"));
    SetFreeOnClose(false);
    auto* boxes = new QGridLayout(paMain);
    const char* const captions[] = {"Voti", "Voti proposti", "Tassonomie",   "Assenze", "Aiuti",
                                    "Note", "Debiti",        "Esito finale", "Crediti", "Giudizi"};
    int i = 0;
    for (const char* caption : captions) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), paMain);
        box->setObjectName(QStringLiteral("cb%1").arg(i));
        // Fills five rows per column: for example i = 7 ("Esito finale") goes to row 2, column 1,
        // so "Voti".."Aiuti" fill the left column and "Note".."Giudizi" the right one.
        boxes->addWidget(box, i % 5, i / 5);
        Caselle << box;
        ++i;
    }
    bbOk->hide();
    bbSalva = new QPushButton(QStringLiteral("Salva"), paBottom);
    bbNonSalvare = new QPushButton(QStringLiteral("Non salvare"), paBottom);
    bbAnnulla = new QPushButton(QStringLiteral("Annulla"), paBottom);
    bbSalva->setObjectName(QStringLiteral("bbSalva"));
    bbNonSalvare->setObjectName(QStringLiteral("bbNonSalvare"));
    bbAnnulla->setObjectName(QStringLiteral("bbAnnulla"));
    m_buttons->addWidget(bbSalva);
    m_buttons->addWidget(bbNonSalvare);
    m_buttons->addWidget(bbAnnulla);
    // Takes the default from the hidden OK button so that Enter presses "Non salvare".
    bbOk->setDefault(false);
    bbOk->setAutoDefault(false);
    bbNonSalvare->setDefault(true);
    // The dialog's own results are shifted by one: 0 is what Escape gives.
    connect(bbSalva, &QPushButton::clicked, this, [this] { done(Salva + 1); });
    connect(bbNonSalvare, &QPushButton::clicked, this, [this] { done(NonSalvare + 1); });
    connect(bbAnnulla, &QPushButton::clicked, this, [this] { done(Annulla + 1); });
}

// While a Responder is set, the dialog is never shown and whatever it returns is passed on
// unchanged.
int TfmdunCarSave::Esegui() {
    if (responder())
        return responder()(*this);
    const int r = exec();
    // Escape and the window's close button reject the dialog: that is "Annulla".
    return r == QDialog::Rejected ? Annulla : r - 1;
}

// Passing an empty Responder removes the current one; the caller can keep the returned one and
// restore it later.
TfmdunCarSave::Responder TfmdunCarSave::SetResponder(Responder r) {
    std::swap(r, responder());
    return r;
}
