/*
 * Builds tav's command module: five pages, then the commands that sit on them, each owned by the
 * module and given an object name equal to its field's name. Pages and commands take a caption and
 * an order; form commands also name the form class to open. The two shell commands built by
 * makeLup run lup from the application's folder. The constructor then wires xafParametri so that
 * it refuses to run while child windows are open and runs xafQuadro when its dialog closes.
 */
#include "tav/app/dmTavAttivazioni.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/fmKrMDIGen.h"

#include <QCoreApplication>

namespace {

// Sets the object name and hands the object back, so creating and naming fit in one expression.
template <class T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromUtf8(name));
    return object;
}

TKrApgPage* makePage(QObject* owner, const char* name, const char* caption, int order) {
    auto* page = named(new TKrApgPage(owner), name);
    page->SetCaption(QString::fromUtf8(caption));
    page->SetOrder(order);
    return page;
}

TKrAttForm* makeForm(QObject* owner, const char* name, TKrApgPage* page, const char* caption, int order, int image,
                     const char* form) {
    auto* command = named(new TKrAttForm(owner), name);
    command->SetCaption(QString::fromUtf8(caption));
    command->SetOrder(order);
    command->SetImageIndex(image);
    command->ClasseForm = QString::fromUtf8(form);
    command->SetParentPage(page);
    return command;
}

// Each shell command built here shares image 5, waits for lup to end, and starts disabled; nothing
// in this constructor enables it.
TKrAttShell* makeLup(QObject* owner, const char* name, TKrApgPage* page, const char* caption, int order) {
    auto* command = named(new TKrAttShell(owner), name);
    command->SetCaption(QString::fromUtf8(caption));
    command->SetOrder(order);
    command->SetImageIndex(5);
    command->SetDirectory(QCoreApplication::applicationDirPath());
    command->SetFileName(QStringLiteral("lup"));
    command->WaitEndOfProcess = true;
    command->SetParentPage(page);
    command->SetEnabled(false);
    return command;
}

} // namespace

TdmTavAttivazioni::TdmTavAttivazioni(QObject* owner) : TdmKrAttivazioni(owner) {
    setObjectName(QStringLiteral("dmTavAttivazioni"));
    xpgQuadroGen = makePage(this, "xpgQuadroGen", "Quadro generale", 1);
    xpgQuadriMat = makePage(this, "xpgQuadriMat", "Quadri Materie", 2);
    xpgQuadriDeb = makePage(this, "xpgQuadriDeb", "Quadri debiti", 3);
    xpgStampe = makePage(this, "xpgStampe", "Stampe", 4);
    xpgStrumenti = makePage(this, "xpgStrumenti", "Strumenti / Parametri", 5);

    xafQuadro = makeForm(this, "xafQuadro", xpgQuadroGen, "Quadro", 1, 0, "TfmTavQuadroGen");
    xafGrafici = makeForm(this, "xafGrafici", xpgQuadroGen, "Grafici", 2, 1, "TfmTavGraficiGen");
    xafQuadri = makeForm(this, "xafQuadri", xpgQuadriMat, "Quadri", 1, 0, "TfmTavQuadroMat");
    xafDebitiP = makeForm(this, "xafDebitiP", xpgQuadriDeb, "Debiti anno precendete", 1, 1, "TfmTavDebitiP");
    xafStampaDeb = makeForm(this, "xafStampaDeb", xpgQuadriDeb, "Stampa i debiti", 2, 2, "TfmTavStampaDeb");
    xacFascicolo = named(new TKrAttComponent(this), "xacFascicolo");
    xacFascicolo->SetCaption(QStringLiteral("Stampa Fascicolo"));
    xacFascicolo->SetOrder(1);
    xacFascicolo->SetImageIndex(2);
    xacFascicolo->SetParentPage(xpgStampe);
    xafParametri = makeForm(this, "xafParametri", xpgStrumenti, "Selezione cartella", 1, 3, "TfmTavParametri");
    xafParametri->ModalForm = true;
    xasEstrazione = makeLup(this, "xasEstrazione", xpgStrumenti, "Estrazione  nuovi dati", 2);
    xasAggiorna = makeLup(this, "xasAggiorna", xpgStrumenti, "Aggiorna dati", 3);

    // Refuses to run, with a warning, while any child window of the main form is open. With none,
    // canContinue is left as the caller set it.
    xafParametri->BeforeExecute = [](TKrCustomAtt*, bool& canContinue) {
        if (!AnyChildWindowOpen())
            return;
        KrMsgDlg(QStringLiteral("Chiudere tutte le finestre prima di continuare."), kmAvviso);
        canContinue = false;
    };
    // Whichever button closed the dialog, the general board opens on the folder in use.
    xafParametri->OnModalExit = [this](QWidget*, int) { xafQuadro->Execute(); };
}

// Returns false when the main form is missing or is not a TfmKrMDIGen, so in that case the check
// never blocks.
bool TdmTavAttivazioni::AnyChildWindowOpen() {
    const auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm());
    return main && !main->ChildWindows().isEmpty();
}
