/*
 * The survey window: the constructor fills the whole main panel with the survey frame and opens it
 * on the given folder, or on the program's work folder when that is empty. Creating maximises the
 * window, and CanClose refuses while the frame is building.
 */
#include "gev/survey/fmzorRicognizione.h"

#include "gev/app/gevUGlobals.h"
#include "gev/survey/frgevRicognizione.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

TfmzorRicognizione::TfmzorRicognizione(QWidget* owner, const QString& workFolder)
    : TfmKrChildDB(owner), frgevRicognizione(new TfrgevRicognizione(paMain)) {
    setObjectName(QStringLiteral("fmzorRicognizione"));
    setWindowTitle(QStringLiteral("Ricognizione"));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frgevRicognizione);
    // A failed open is reported and the frame is disabled, so nothing can act on a half-read
    // folder.
    try {
        frgevRicognizione->Open(workFolder.isEmpty() ? GevWorkFolder() : workFolder);
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        frgevRicognizione->setEnabled(false);
    }
}

void TfmzorRicognizione::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfmzorRicognizione::CanClose() { return !frgevRicognizione->Building() && TfmKrChildDB::CanClose(); }
